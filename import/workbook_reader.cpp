// Chooses the workbook format by content, not by name: a ZIP package whose
// mimetype entry says so is read as .ods, any other as .xlsx, an OLE compound
// file as .xls; anything else is not a workbook (a flat .fods is named as
// such). The choice of sheet and of date system is made here for every format.
#include "import/workbook_reader.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "import/header_titles.hpp"
#include "import/ods/ods_workbook.hpp"
#include "import/reader_error.hpp"
#include "import/xls/xls_workbook.hpp"
#include "import/xlsx/xlsx_workbook.hpp"

namespace lpr {
namespace {

// Local file header signature "PK\3\4" (APPNOTE 4.3.7).
constexpr std::array<std::uint8_t, 4> kZipSignature{0x50, 0x4B, 0x03, 0x04};
// Compound file header signature (MS-CFB 2.2).
constexpr std::array<std::uint8_t, 8> kCompoundFileSignature{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// The sheet the installation's template keeps its plates in: plain ASCII;
// and the same name as a title, as users retype it.
constexpr std::string_view kPreferredSheet = "Matriculas";
constexpr std::string_view kPreferredSheetTitle = "matriculas";

template <std::size_t N>
bool startsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& signature) {
  return bytes.size() >= N && std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace

std::unique_ptr<Workbook> openWorkbook(std::span<const std::uint8_t> bytes) {
  if (startsWith(bytes, kZipSignature)) {
    ZipArchive zip = xlsx::openZipPackage(bytes);
    if (ods::isOpenDocumentSpreadsheet(zip)) return std::make_unique<ods::OdsWorkbook>(std::move(zip));
    return std::make_unique<xlsx::XlsxWorkbook>(bytes);
  }
  if (startsWith(bytes, kCompoundFileSignature)) return std::make_unique<biff8::XlsWorkbook>(bytes);
  if (ods::isFlatOpenDocumentSpreadsheet(bytes)) throw ReaderError(ReaderErrorKind::FlatOpenDocument);
  throw ReaderError(ReaderErrorKind::NotAWorkbook);
}

std::size_t chooseSheet(const std::vector<std::string>& sheetNames) {
  std::optional<std::size_t> alike;
  std::string normal;
  for (std::size_t index = 0; index < sheetNames.size(); ++index) {
    if (sheetNames[index] == kPreferredSheet) return index;
    if (alike) continue;
    normalizeTitleInto(sheetNames[index], normal);
    if (normal == kPreferredSheetTitle) alike = index;
  }
  return alike.value_or(0);
}

namespace {

SheetSettings workbookSettings(const Workbook& workbook) {
  SheetSettings settings;
  settings.date1904 = workbook.date1904();
  return settings;
}

}  // namespace

CellRows readWorkbookSheet(const Workbook& workbook, std::size_t index) {
  const SheetSettings settings = workbookSettings(workbook);
  CellRows rows = workbook.readSheet(index, settings);
  rows.setDate1904(settings.date1904);
  return rows;
}

void readOtherWorkbookSheets(const Workbook& workbook, std::size_t skipped, const Workbook::SheetTaker& take) {
  const SheetSettings settings = workbookSettings(workbook);
  workbook.readSheetsInOrder(skipped, settings, [&](std::size_t index, CellRows rows) {
    rows.setDate1904(settings.date1904);
    return take(index, std::move(rows));
  });
}

CellRows readWorkbookRows(std::span<const std::uint8_t> bytes) {
  const std::unique_ptr<Workbook> workbook = openWorkbook(bytes);
  if (workbook->sheetNames().empty()) {
    CellRows rows;
    rows.setDate1904(workbook->date1904());
    return rows;
  }
  return readWorkbookSheet(*workbook, chooseSheet(workbook->sheetNames()));
}

}  // namespace lpr
