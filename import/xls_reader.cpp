#include "import/xls_reader.hpp"

#include "import/reader_error.hpp"

namespace lpr {

CellRows readXlsRows(std::span<const std::uint8_t> /*bytes*/) { throw ReaderError(kNotAWorkbook); }

}  // namespace lpr
