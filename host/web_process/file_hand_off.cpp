// The read_file_bytes offer that leaves open files at one-time addresses.
#include "host/web_process/file_hand_off.hpp"

#include "import/largest_import_file.hpp"

namespace lpr::host {

OfferFile offerOpenFile(FileHandOff& handOff) {
  return [&handOff](const std::string& path) -> platform::Result<OfferedFile> {
    auto opened = platform::openRegularFile(path, kLargestPageImportFile);
    if (!opened) return opened.error();
    const auto size = static_cast<std::size_t>(opened.value().size());
    return OfferedFile{handOff.offer(std::move(opened.value())), size};
  };
}

}  // namespace lpr::host
