// Chooses the workbook format by content, not by name: a ZIP package is read
// as .xlsx, an OLE compound file as .xls; anything else is not a workbook.
#include "import/workbook_reader.hpp"

#include <algorithm>
#include <array>

#include "import/reader_error.hpp"
#include "import/xls_reader.hpp"
#include "import/xlsx_reader.hpp"

namespace lpr {
namespace {

// Local file header signature "PK\3\4" (APPNOTE 4.3.7).
constexpr std::array<std::uint8_t, 4> kZipSignature{0x50, 0x4B, 0x03, 0x04};
// Compound file header signature (MS-CFB 2.2).
constexpr std::array<std::uint8_t, 8> kCompoundFileSignature{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

template <std::size_t N>
bool startsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& signature) {
  return bytes.size() >= N && std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace

CellRows readWorkbookRows(std::span<const std::uint8_t> bytes) {
  if (startsWith(bytes, kZipSignature)) return readXlsxRows(bytes);
  if (startsWith(bytes, kCompoundFileSignature)) return readXlsRows(bytes);
  throw ReaderError(kNotAWorkbook);
}

}  // namespace lpr
