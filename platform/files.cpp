// The system-independent part of the file layer: error texts, producers of
// content held in memory, and base names.
#include "platform/files.hpp"

namespace lpr::platform {

std::string FileError::describe() const {
  std::string out = text;
  if (!keptIn.empty()) out += "; the complete text is kept in " + keptIn;
  if (code == 0) return out;
  return out + " (os error " + std::to_string(code) + ")";
}

FileError tooLargeError(std::uint64_t largest) {
  // In whole MiB where it is one, as the limits are.
  const std::string most = largest % (std::uint64_t{1} << 20) == 0 ? std::to_string(largest >> 20) + " MiB"
                                                                   : std::to_string(largest) + " bytes";
  return FileError{0, "the file is larger than the " + most + " a file may have to be read"};
}

ContentProducer wholeContent(std::string_view contents) {
  return [contents](const ContentWriter& write) { return write(contents); };
}

std::string_view baseName(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace lpr::platform
