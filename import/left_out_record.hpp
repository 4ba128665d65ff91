// A row the import left out, taken as a record all the same ("Añadir
// igualmente"): its cells read through the columns the report found.
#pragma once

#include "core/plate_row.hpp"
#include "import/import_report.hpp"

namespace lpr {

// The record of a left-out row: each field the trimmed cell of its column
// (empty without one), the owner joined with the surname column, the start
// and end in the stored form where they read as dates, and the status word
// read as Active or Inactive.
PlateRow recordOfLeftOutRow(const ImportReport& report, const LeftOutRow& row);

}  // namespace lpr
