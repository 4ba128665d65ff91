#include "import/xlsx_reader.hpp"

#include "import/reader_error.hpp"

namespace lpr {

CellRows readXlsxRows(std::span<const std::uint8_t> /*bytes*/) { throw ReaderError(kNotAWorkbook); }

}  // namespace lpr
