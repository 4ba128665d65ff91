// The .xls reader: finds the workbook stream in the compound file, reads the
// workbook globals and then the one sheet the import wants.
#include "import/xls_reader.hpp"

#include <string_view>

#include "import/biff8_sheet.hpp"
#include "import/biff8_workbook.hpp"
#include "import/compound_file.hpp"
#include "import/reader_error.hpp"

namespace lpr {
namespace {

constexpr std::string_view kPreferredSheet = "Matriculas";

// Stream names in the root storage: BIFF8 keeps its records in "Workbook",
// BIFF5 in "Book"; an encrypted .xlsx package sits in "EncryptedPackage".
constexpr std::string_view kWorkbookStream = "Workbook";
constexpr std::string_view kBiff5Stream = "Book";
constexpr std::string_view kEncryptedPackage = "EncryptedPackage";

}  // namespace

CellRows readXlsRows(std::span<const std::uint8_t> bytes) {
  const CompoundFile file(bytes);
  if (file.hasEntry(kEncryptedPackage)) throw ReaderError(kWorkbookEncrypted);
  const std::optional<StreamBytes> workbook = file.readStream(kWorkbookStream);
  if (!workbook) {
    if (file.hasEntry(kBiff5Stream)) throw ReaderError(biff8::kXlsTooOld);
    throw ReaderError(kNotAWorkbook);
  }

  const std::span<const std::uint8_t> stream = workbook->bytes();
  const biff8::WorkbookGlobals globals = biff8::readWorkbookGlobals(stream);
  if (globals.sheets.empty()) {
    CellRows empty;
    empty.setDate1904(globals.date1904);
    return empty;
  }
  const biff8::SheetEntry* chosen = &globals.sheets.front();
  for (const biff8::SheetEntry& sheet : globals.sheets) {
    if (sheet.name == kPreferredSheet) {
      chosen = &sheet;
      break;
    }
  }
  return biff8::readSheet(stream, globals, *chosen);
}

}  // namespace lpr
