// The file commands over the file layer, the read off the main loop, and
// their failure texts.
#include "host/bridge/file_commands.hpp"

#include "import/largest_import_file.hpp"
#include "platform/failure_reason.hpp"

namespace lpr::host {

// Carries out the page's file reads and saves on worker threads and turns the outcomes into
// replies. addFileCommands checks the arguments, then gives the blocking work to runInBackground,
// so a handler normally returns before its reply is made. A read goes through the OfferFile it was
// given; the one offerFileBytes builds reads the whole file and parks the content in the hand-off,
// so the reply carries an address and a size.
platform::Result<platform::FileBytes> readFileBytes(const std::string& path) {
  return platform::readWholeFile(path, platform::ReadableKinds::regularFilesOnly, kLargestPageImportFile);
}

void readFileBytesInBackground(std::string path, const PostToMainLoop& post, ReadDone done) {
  // The value type is spelled out because it cannot be deduced from a lambda passed as a
  // std::function.
  runInBackground<platform::FileBytes>([path = std::move(path)] { return readFileBytes(path); }, post, std::move(done));
}

platform::Status writeFileText(const std::string& path, std::string_view contents) {
  return platform::saveFile(path, contents, platform::PipeWithoutReader::refuse);
}

OfferFile offerFileBytes(ByteHandOff& handOff) {
  // Holds the hand-off by reference, so handOff must outlive every copy of the returned function.
  return [&handOff](const std::string& path) -> platform::Result<OfferedFile> {
    auto read = readFileBytes(path);
    if (!read) return read.error();
    // Taken before the move below, which may leave the content empty.
    const std::size_t size = read.value().size();
    return OfferedFile{handOff.offer(std::move(read.value())), size};
  };
}

void addFileCommands(CommandTable& commands, OfferFile offer, PostToMainLoop post) {
  commands.add("read_file_bytes", [offer = std::move(offer), post](const JsonValue& arguments, const Reply& reply) {
    std::string error;
    auto path = stringArgument(arguments, "path", "read_file_bytes", error);
    if (!path) return reply(CallResult::failure(error));
    // The worker gets its own copies of offer and path, since the handler's locals are gone once
    // it returns.
    runInBackground<OfferedFile>([offer, path = *path] { return offer(path); }, post,
                                 [reply](platform::Result<OfferedFile> offered) {
                                   // reply is captured by copy because the handler's reference may
                                   // not last until this runs.
                                   if (!offered) return reply(CallResult::failure(readFailureText(offered.error())));
                                   reply(CallResult::bytesAt(std::move(offered.value().address), offered.value().size));
                                 });
  });
  commands.add("write_file_text", [post](const JsonValue& arguments, const Reply& reply) {
    std::string error;
    auto path = stringArgument(arguments, "path", "write_file_text", error);
    if (!path) return reply(CallResult::failure(error));
    // Checked after path, so a call lacking both is told only about path.
    auto contents = stringArgument(arguments, "contents", "write_file_text", error);
    if (!contents) return reply(CallResult::failure(error));
    // A slow disk or a large list never holds the window.
    runInBackground<platform::Done>(
        [path = std::move(*path), contents = std::move(*contents)] { return writeFileText(path, contents); }, post,
        [reply](platform::Status saved) {
          if (!saved) return reply(CallResult::failure(saveFailureText(saved.error())));
          reply(CallResult::success("null"));
        });
  });
}

std::string readFailureText(const platform::FileError& error) {
  return std::string(readFailurePrefix) + error.describe();
}

std::string saveFailureText(const platform::FileError& error) {
  return std::string(saveFailurePrefix) + platform::saveFailureReason(error);
}

}  // namespace lpr::host
