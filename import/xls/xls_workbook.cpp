// The .xls reader: finds the workbook stream in the compound file and reads
// the workbook globals; a sheet is read when it is asked for.
#include "import/xls/xls_workbook.hpp"

#include <optional>
#include <string_view>
#include <utility>

#include "import/reader_error.hpp"
#include "import/xls/biff8_sheet.hpp"

namespace lpr::biff8 {
namespace {

// Stream names in the root storage: BIFF8 keeps its records in "Workbook",
// BIFF5 in "Book"; an encrypted .xlsx package sits in "EncryptedPackage".
constexpr std::string_view kWorkbookStream = "Workbook";
constexpr std::string_view kBiff5Stream = "Book";
constexpr std::string_view kEncryptedPackage = "EncryptedPackage";

StreamBytes workbookStream(std::span<const std::uint8_t> bytes) {
  const CompoundFile file(bytes);
  if (file.hasEntry(kEncryptedPackage)) throw ReaderError(ReaderErrorKind::Encrypted);
  std::optional<StreamBytes> workbook = file.readStream(kWorkbookStream);
  if (!workbook) {
    if (file.hasEntry(kBiff5Stream)) throw ReaderError(ReaderErrorKind::TooOld);
    throw ReaderError(ReaderErrorKind::NotAWorkbook);
  }
  return std::move(*workbook);
}

}  // namespace

XlsWorkbook::XlsWorkbook(std::span<const std::uint8_t> bytes)
    : stream_(workbookStream(bytes)), globals_(readWorkbookGlobals(stream_.bytes())) {
  names_.reserve(globals_.sheets.size());
  for (const SheetEntry& sheet : globals_.sheets) names_.push_back(sheet.name);
}

CellRows XlsWorkbook::readSheet(std::size_t index, const SheetSettings& settings) const {
  return biff8::readSheet(stream_.bytes(), globals_, globals_.sheets.at(index), settings);
}

}  // namespace lpr::biff8
