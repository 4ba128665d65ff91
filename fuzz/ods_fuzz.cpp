// Fuzzes the whole .ods path. Input starting with "PK" is a package as it
// stands; anything else is one part's XML (the first byte picks content.xml
// or the manifest) put into an otherwise valid package, so the XML handling
// is reached without first guessing a ZIP. Repeated rows and cells may
// expand a small file up to the sheet's text budget, so the sheet is read
// under a budget of 16 MiB; reading may hold no more than a fixed multiple
// of what the parts decode to, plus that budget and the most a sheet's cell
// table may take.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "allocation_meter.hpp"
#include "import/ods/ods_workbook.hpp"
#include "import/reader_error.hpp"
#include "import/zip/zip_error.hpp"
#include "import/workbook_reader.hpp"
#include "import/zip/zip.hpp"
#include "stored_zip.hpp"

// The most a sheet's cell table may take whatever the input: 16 Mi cells
// (values and the empty cells between them) of 8 bytes, held twice while the
// cell list grows, and the row starts.
constexpr std::size_t kCellTableAllowance = std::size_t{320} << 20;
constexpr std::uint64_t kFuzzTextBudget = std::uint64_t{16} << 20;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> package;
  std::span<const std::uint8_t> bytes(data, size);
  if (size >= 1 && !(size >= 2 && data[0] == 'P' && data[1] == 'K')) {
    const std::string xml(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string content =
        "<office:document-content><office:body><office:spreadsheet><table:table table:name=\"Matriculas\">"
        "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>x</text:p></table:table-cell>"
        "</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>";
    std::string manifest = "<manifest:manifest><manifest:file-entry manifest:full-path=\"/\"/></manifest:manifest>";
    if (data[0] % 4 == 3) {
      manifest = xml;
    } else {
      content = xml;
    }
    package = lpr::fuzz::storedZip({
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
        {"content.xml", content},
        {"META-INF/manifest.xml", manifest},
    });
    bytes = package;
  }
  // What the parts decode to, as the directory declares it (a part that
  // decodes to more or less is refused).
  std::uint64_t decoded = bytes.size();
  try {
    const lpr::ZipArchive zip(bytes);
    for (const lpr::ZipEntry& entry : zip.entries())
      decoded += std::min<std::uint64_t>(entry.uncompressedSize, 1u << 30);
  } catch (const lpr::ZipError&) {
  }
  const lpr::SheetSettings settings{.textBudget = kFuzzTextBudget};
  const std::size_t peak = lpr::fuzz::peakAllocationOf([&] {
    try {
      lpr::ZipArchive zip(bytes);
      if (!lpr::ods::isOpenDocumentSpreadsheet(zip)) return;
      const lpr::ods::OdsWorkbook workbook(std::move(zip), settings);
      if (workbook.sheetNames().empty()) return;
      {
        const lpr::CellRows rows = workbook.readSheet(lpr::chooseSheet(workbook.sheetNames()), settings);
        for (std::size_t r = 0; r < rows.rowCount(); ++r) {
          for (std::size_t c = 0; c < rows.storedCellCount(r); ++c) (void)rows.cell(r, c);
        }
      }  // released first: the allowance is for one sheet's table at a time
      // A sheet other than the one read ahead takes a second pass (the last
      // sheet, which may be the chosen one again).
      if (workbook.sheetNames().size() > 1) (void)workbook.readSheet(workbook.sheetNames().size() - 1, settings);
    } catch (const lpr::ReaderError&) {
    } catch (const lpr::ZipError&) {  // the directory, read here before the .ods reader
    }
  });
  lpr::fuzz::checkAmplification(peak, decoded, 32, kCellTableAllowance + kFuzzTextBudget);
  return 0;
}
