// The workbook part and the way from it to a sheet's parts. The chosen sheet
// and the shared strings are streamed: decoded in bounded chunks and scanned
// as they come, so a million-row sheet never sits in memory as XML.
#include "import/xlsx/xlsx_workbook.hpp"

#include <optional>
#include <string_view>

#include "import/name_index.hpp"
#include "import/reader_error.hpp"
#include "import/zip/zip_error.hpp"
#include "import/xlsx/worksheet.hpp"

namespace lpr::xlsx {
namespace {

// Opens a package, finds its workbook part and reads single sheets on demand. The constructor
// scans the workbook part once and keeps the sheet names, their relationship ids, the date system
// and the relationships. readSheet then goes from index to id to target to ZIP entry, and hands
// the entry to readWorksheet with the styles and shared strings. Names and ids are parallel
// vectors, so one index serves both. Styles and strings are not kept between calls: each readSheet
// reads them again.
constexpr std::string_view kDefaultWorkbookPart = "xl/workbook.xml";

bool isTrue(std::string_view value) { return value == "1" || value == "true"; }

struct WorkbookHandler {
  std::vector<std::string> names;
  std::vector<std::string> relationshipIds;
  bool date1904 = false;
  int sheetsDepth = 0;

  void startElement(std::string_view name, const XmlAttributes& attributes, bool /*selfClosing*/) {
    if (name == "workbookPr") {
      if (const auto value = attributes.get("date1904")) date1904 = isTrue(*value);
    } else if (name == "sheets") {
      ++sheetsDepth;
    } else if (name == "sheet" && sheetsDepth > 0) {
      // Name and id are pushed together, empty or not, so that the two vectors stay in step.
      names.push_back(decodedAttribute(attributes, "name"));
      relationshipIds.push_back(decodedAttribute(attributes, "id"));
    }
  }
  void endElement(std::string_view name) {
    if (name == "sheets" && sheetsDepth > 0) --sheetsDepth;
  }
  void text(std::string_view, bool) {}
};

// The ZIP layer's failure as the .xlsx reader says it.
[[noreturn]] void throwAsXlsx(const ZipError& error) {
  switch (error.failure()) {
    case ZipFailure::NoDirectory:
      throw ReaderError(ReaderErrorKind::NotAWorkbook);
    case ZipFailure::Damaged:
      throw ReaderError(ReaderErrorKind::DamagedPackage);
    case ZipFailure::Encrypted:
      throw ReaderError(ReaderErrorKind::Encrypted);
    case ZipFailure::UnsupportedMethod:
      throw ReaderError(ReaderErrorKind::CompressionUnsupported);
    case ZipFailure::ExpandsTooFar:
      throw ReaderError(ReaderErrorKind::ExpandsTooFar);
    case ZipFailure::PieceTooLong:
      throw ReaderError(ReaderErrorKind::SheetTooLarge);  // one text longer than any sheet may hold
  }
  throw ReaderError(ReaderErrorKind::DamagedPackage);
}

// Runs a step that reads the package, saying its ZIP failures as an .xlsx's.
template <class Step>
auto readingPackage(Step&& step) {
  try {
    return step();
  } catch (const ZipError& error) {
    throwAsXlsx(error);
  }
}

// The workbook part: the package's officeDocument relationship, or its usual name.
std::string findWorkbookPart(const ZipArchive& zip) {
  // The first officeDocument relationship whose target is in the archive wins; one that leads
  // nowhere is passed over. These targets start at the package root, hence the empty folder.
  for (const Relationship& r : readRelationships(zip, "_rels/.rels")) {
    if (r.type == "officeDocument" && zip.find(resolvePartName("", r.target))) return resolvePartName("", r.target);
  }
  return std::string(kDefaultWorkbookPart);
}

}  // namespace

ZipArchive openZipPackage(std::span<const std::uint8_t> bytes) {
  return readingPackage([&] { return ZipArchive(bytes); });
}

XlsxWorkbook::XlsxWorkbook(std::span<const std::uint8_t> bytes) : zip_(openZipPackage(bytes)) {
  readingPackage([&] { readWorkbook(); });
}

void XlsxWorkbook::readWorkbook() {
  const std::string workbookPart = findWorkbookPart(zip_);
  const ZipEntry* workbookEntry = zip_.find(workbookPart);
  if (workbookEntry == nullptr) throw ReaderError(ReaderErrorKind::NotAWorkbook);
  WorkbookHandler workbook;
  scanPart(zip_, *workbookEntry, workbook);
  names_ = std::move(workbook.names);
  date1904_ = workbook.date1904;

  workbookFolder_ = std::string(folderOf(workbookPart));
  relationshipsPart_ = workbookFolder_ + "_rels/" + workbookPart.substr(workbookFolder_.size()) + ".rels";
  relationships_ = readRelationships(zip_, relationshipsPart_);
  // Each sheet's relationship found once, by id: a workbook may have a sheet
  // and a relationship per few dozen bytes. Far fewer than 2^32 of them.
  const auto idOf = [this](std::size_t i) { return std::string_view(relationships_[i].id); };
  const NameIndex byId(relationships_.size(), idOf);
  sheetRelationships_.reserve(workbook.relationshipIds.size());
  for (const std::string& id : workbook.relationshipIds) {
    const std::optional<std::size_t> found = byId.find(id, idOf);
    sheetRelationships_.push_back(found ? static_cast<std::uint32_t>(*found) : kNoRelationship);
  }
}

CellRows XlsxWorkbook::readSheet(std::size_t index, const SheetSettings& settings) const {
  return readingPackage([&] { return readSheetParts(index, settings); });
}

CellRows XlsxWorkbook::readSheetParts(std::size_t index, const SheetSettings& settings) const {
  const std::uint32_t relationship = sheetRelationships_.at(index);
  const Relationship* sheetRelationship = relationship == kNoRelationship ? nullptr : &relationships_[relationship];
  if (sheetRelationship == nullptr) {
    throw ReaderError::incompletePackage(relationshipsPart_ + " (" + names_.at(index) + ")");
  }
  const std::string sheetPart = resolvePartName(workbookFolder_, sheetRelationship->target);
  const ZipEntry* sheetEntry = zip_.find(sheetPart);
  if (sheetEntry == nullptr) throw ReaderError::incompletePackage(sheetPart);

  if (!dateStyles_) {
    std::vector<DateDisplay> dateStyles;
    if (const ZipEntry* styles = findRelatedPart(zip_, relationships_, workbookFolder_, "styles", "xl/styles.xml")) {
      dateStyles = readDateStyles(zip_, *styles);
    }
    dateStyles_ = std::move(dateStyles);
  }
  if (!sharedStrings_ || sharedStringsBudget_ != settings.textBudget) {
    // Not kept from a read that failed: a later read fails the same way.
    sharedStrings_.reset();
    SharedStrings strings;
    if (const ZipEntry* stringsEntry =
            findRelatedPart(zip_, relationships_, workbookFolder_, "sharedStrings", "xl/sharedStrings.xml")) {
      strings = readSharedStrings(zip_, *stringsEntry, settings.textBudget);
    }
    sharedStrings_ = std::move(strings);
    sharedStringsBudget_ = settings.textBudget;
  }
  return readWorksheet(zip_, *sheetEntry, *sharedStrings_, *dateStyles_, settings);
}

}  // namespace lpr::xlsx
