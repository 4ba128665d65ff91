// Fuzz target for pasted text: any text is read as tab-separated or CSV
// cells and recognised; the rows found are copied back as tab-separated
// text, which reads back into no more rows than were copied.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "import/clipboard_rows.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto rows = lpr::readClipboardRows(text);
  std::vector<const lpr::PlateRow*> pointers;
  for (const auto& row : rows) pointers.push_back(&row);
  const auto back = lpr::readClipboardRows(lpr::writeClipboardRows(pointers));
  if (back.size() > rows.size()) std::abort();
  return 0;
}
