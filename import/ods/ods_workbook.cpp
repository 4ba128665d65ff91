// The .ods package: the mimetype entry that names the format, the manifest
// that says whether the content is encrypted, and content.xml with the
// sheets. The ZIP layer's failures inside the package are said as an .ods's.
#include "import/ods/ods_workbook.hpp"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "import/ods/spreadsheet_content.hpp"
#include "import/reader_error.hpp"
#include "import/workbook_reader.hpp"
#include "import/xml/zip_part_scan.hpp"
#include "import/zip/zip_error.hpp"

namespace lpr::ods {
namespace {

// OpenDocument 1.2 Part 3, 3.3: the first entry, stored, holds the media type.
constexpr std::string_view kMimetypeEntry = "mimetype";
constexpr std::string_view kSpreadsheetType = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::string_view kSpreadsheetTemplateType = "application/vnd.oasis.opendocument.spreadsheet-template";
constexpr std::string_view kManifestEntry = "META-INF/manifest.xml";
constexpr std::string_view kContentEntry = "content.xml";
constexpr std::string_view kStylesEntry = "styles.xml";
// A flat document names its media type on the root element, after the
// namespace declarations: a few kilobytes in.
constexpr std::size_t kFlatHeadLength = 64 * 1024;

// The manifest (Part 3, 4): an entry encrypted with a password carries
// <manifest:encryption-data>.
struct ManifestHandler {
  bool encrypted = false;
  void startElement(std::string_view name, const XmlAttributes&, bool) {
    if (name == "encryption-data") encrypted = true;
  }
  void endElement(std::string_view) {}
  void text(std::string_view, bool) {}
};

// The ZIP layer's failure as the .ods reader says it.
[[noreturn]] void throwAsOds(const ZipError& error) {
  switch (error.failure()) {
    case ZipFailure::Encrypted:
      throw ReaderError(ReaderErrorKind::Encrypted);
    case ZipFailure::UnsupportedMethod:
      throw ReaderError(ReaderErrorKind::OdsCompressionUnsupported);
    case ZipFailure::ExpandsTooFar:
      throw ReaderError(ReaderErrorKind::OdsExpandsTooFar);
    case ZipFailure::PieceTooLong:
      throw ReaderError(ReaderErrorKind::SheetTooLarge);  // one text longer than any sheet may hold
    case ZipFailure::NoDirectory:
    case ZipFailure::Damaged:
      break;
  }
  throw ReaderError(ReaderErrorKind::DamagedOds);
}

// Reading the package's entries, saying its ZIP failures as an .ods's.
template <class Read>
auto readingPackage(Read&& read) {
  try {
    return read();
  } catch (const ZipError& error) {
    throwAsOds(error);
  }
}

}  // namespace

bool isOpenDocumentSpreadsheet(const ZipArchive& zip) {
  const ZipEntry* entry = zip.find(kMimetypeEntry);
  if (entry == nullptr || entry->uncompressedSize > kSpreadsheetTemplateType.size() + 2) return false;
  try {
    const std::vector<std::uint8_t> bytes = zip.read(*entry, kSpreadsheetTemplateType.size() + 2);
    const std::string_view type(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return type == kSpreadsheetType || type == kSpreadsheetTemplateType;
  } catch (const ZipError&) {
    return false;
  }
}

bool isFlatOpenDocumentSpreadsheet(std::span<const std::uint8_t> bytes) {
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), kFlatHeadLength));
  const std::size_t start = head.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  if (start == std::string_view::npos || head[start] != '<') return false;
  return head.find("office:document") != std::string_view::npos &&
         head.find(kSpreadsheetType) != std::string_view::npos;
}

OdsWorkbook::OdsWorkbook(ZipArchive zip, const SheetSettings& expected) : zip_(std::move(zip)) {
  if (const ZipEntry* manifest = zip_.find(kManifestEntry)) {
    ManifestHandler handler;
    readingPackage([&] { scanPart(zip_, *manifest, handler); });
    if (handler.encrypted) throw ReaderError(ReaderErrorKind::Encrypted);
  }
  content_ = zip_.find(kContentEntry);
  if (content_ == nullptr) throw ReaderError(ReaderErrorKind::DamagedOds);
  if (const ZipEntry* styles = zip_.find(kStylesEntry)) {
    styles_ = readingPackage([&] { return scanStyles(zip_, *styles); });
  }
  // The sheet being started is read when chooseSheet prefers it to the one
  // it prefers among the sheets before it (the first best-ranked name wins),
  // unless a later one displaces it. Weighing the two alone keeps the scan
  // linear in the number of sheets.
  std::size_t preferred = 0;
  std::vector<std::string> pair;
  const SheetWanted wanted = [&](const std::vector<std::string>& names) {
    if (names.size() == 1) return true;
    pair = {names[preferred], names.back()};
    if (chooseSheet(pair) != 1) return false;
    preferred = names.size() - 1;
    return true;
  };
  SpreadsheetContent content =
      readingPackage([&] { return scanSpreadsheetContent(zip_, *content_, wanted, expected, styles_); });
  names_ = std::move(content.sheetNames);
  date1904_ = content.date1904;
  if (content.readIndex) {
    readAhead_ = std::move(content.rows);
    readAheadIndex_ = *content.readIndex;
    readAheadBudget_ = expected.textBudget;
    readAheadFailure_ = content.readFailure;
  }
}

CellRows OdsWorkbook::readSheet(std::size_t index, const SheetSettings& settings) const {
  if (readAhead_ && index == readAheadIndex_ && settings.textBudget == readAheadBudget_) {
    if (readAheadFailure_) std::rethrow_exception(readAheadFailure_);
    CellRows rows = std::move(*readAhead_);
    readAhead_.reset();
    return rows;
  }
  if (index >= names_.size()) throw std::out_of_range("no such sheet");
  const SheetWanted wanted = [&](const std::vector<std::string>& names) { return names.size() - 1 == index; };
  SpreadsheetContent content =
      readingPackage([&] { return scanSpreadsheetContent(zip_, *content_, wanted, settings, styles_); });
  if (content.readFailure) std::rethrow_exception(content.readFailure);
  return std::move(content.rows);
}

void OdsWorkbook::readSheetsInOrder(std::size_t skipped, const SheetSettings& settings, const SheetTaker& take) const {
  bool taken = false;
  // A failure is thrown from the scan only once the sheets before it were
  // handed over, as reading them one by one would.
  std::exception_ptr failure;
  const SheetWanted wanted = [&](const std::vector<std::string>& names) {
    return !taken && !failure && names.size() - 1 != skipped;
  };
  const SheetRead read = [&](std::size_t index, CellRows rows, std::exception_ptr sheetFailure) {
    if (sheetFailure) {
      failure = sheetFailure;
      return;
    }
    taken = take(index, std::move(rows));
  };
  readingPackage([&] { scanSpreadsheetContent(zip_, *content_, wanted, settings, styles_, read); });
  if (failure) std::rethrow_exception(failure);
}

}  // namespace lpr::ods
