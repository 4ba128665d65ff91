// The file commands over the file layer, the read off the main loop, and
// their failure texts.
#include "host/file_commands.hpp"

#include <memory>
#include <system_error>
#include <thread>

namespace lpr::host {

platform::Result<platform::FileBytes> readFileBytes(const std::string& path) {
  return platform::readWholeFile(path, platform::ReadableKinds::regularFilesOnly);
}

void readFileBytesInBackground(std::string path, const PostToMainLoop& post, ReadDone done) {
  using Read = platform::Result<platform::FileBytes>;
  try {
    std::thread([path = std::move(path), post, done] {
      // A task must be copyable; the bytes are not, so they are shared.
      auto read = std::make_shared<Read>(readFileBytes(path));
      post([read, done] { done(std::move(*read)); });
    }).detach();
  } catch (const std::system_error& failure) {
    done(Read(platform::FileError{failure.code().value(), failure.code().message()}));
  }
}

platform::Status writeFileText(const std::string& path, std::string_view contents) {
  return platform::saveFile(path, contents, platform::PipeWithoutReader::refuse);
}

std::string readFailureText(const platform::FileError& error) {
  return std::string(readFailurePrefix) + error.describe();
}

std::string saveFailureText(const platform::FileError& error) {
  return std::string(saveFailurePrefix) + error.describe();
}

}  // namespace lpr::host
