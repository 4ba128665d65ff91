// The read_file_bytes that offers open files at one-time addresses.
#include "host/web_process/file_hand_off.hpp"

namespace lpr::host {

void addOpenFileCommand(CommandTable& commands, FileHandOff& handOff, PostToMainLoop post) {
  commands.add("read_file_bytes", [&handOff, post](const JsonValue& arguments, const Reply& reply) {
    std::string error;
    auto path = stringArgument(arguments, "path", "read_file_bytes", error);
    if (!path) return reply(CallResult::failure(error));
    runInBackground<platform::OpenFile>([path = *path] { return platform::openRegularFile(path); }, post,
                                        [&handOff, reply](platform::Result<platform::OpenFile> opened) {
                                          if (!opened)
                                            return reply(CallResult::failure(readFailureText(opened.error())));
                                          const auto size = static_cast<std::size_t>(opened.value().size());
                                          reply(CallResult::bytesAt(handOff.offer(std::move(opened.value())), size));
                                        });
  });
}

}  // namespace lpr::host
