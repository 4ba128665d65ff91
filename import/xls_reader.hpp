// The .xls reader: a BIFF8 workbook inside an OLE compound file into CellRows.
#pragma once

#include <cstdint>
#include <span>

#include "import/cell_rows.hpp"

namespace lpr {

// Reads the sheet "Matriculas", else the first sheet. A compound file that
// holds an encrypted .xlsx package (EncryptedPackage) fails with the
// password message. Throws ReaderError.
CellRows readXlsRows(std::span<const std::uint8_t> bytes);

}  // namespace lpr
