// The file commands over the file layer, the read off the main loop, and
// their failure texts.
#include "host/bridge/file_commands.hpp"

namespace lpr::host {

platform::Result<platform::FileBytes> readFileBytes(const std::string& path) {
  return platform::readWholeFile(path, platform::ReadableKinds::regularFilesOnly);
}

void readFileBytesInBackground(std::string path, const PostToMainLoop& post, ReadDone done) {
  runInBackground<platform::FileBytes>([path = std::move(path)] { return readFileBytes(path); }, post, std::move(done));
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
