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

ContentProducer wholeContent(std::string_view contents) {
  return [contents](const ContentWriter& write) { return write(contents); };
}

std::string_view baseName(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace lpr::platform
