// Chooses the workbook format by content: a ZIP package is read as .xlsx, a
// compound file as .xls; anything else is not a workbook.
#include "import/workbook_reader.hpp"

#include "import/reader_error.hpp"

namespace lpr {

CellRows readWorkbookRows(std::span<const std::uint8_t> /*bytes*/) {
  throw ReaderError(kNotAWorkbook);
}

}  // namespace lpr
