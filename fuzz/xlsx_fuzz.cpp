// Fuzzes the whole .xlsx path. Input starting with "PK" is a package as it
// stands; anything else is one part's XML (the first byte picks the sheet,
// shared strings, styles or workbook) put into an otherwise valid package,
// so the XML handling is reached without first guessing a ZIP. Reading may
// hold no more than a fixed multiple of what the package's parts decode to,
// plus the most a sheet's cell table may take.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "allocation_meter.hpp"
#include "stored_zip.hpp"
#include "import/reader_error.hpp"
#include "import/zip/zip_error.hpp"
#include "import/workbook_reader.hpp"
#include "import/zip/zip.hpp"

// The most a sheet's cell table may take whatever the input: 16 Mi cells
// (values and the empty cells between them) of 8 bytes, held twice while the
// cell list grows, and the row starts.
constexpr std::size_t kCellTableAllowance = std::size_t{320} << 20;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> package;
  std::span<const std::uint8_t> bytes(data, size);
  if (size >= 1 && !(size >= 2 && data[0] == 'P' && data[1] == 'K')) {
    const std::string xml(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string sheet =
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\" s=\"1\"><v>0</v></c><c r=\"B1\" "
        "s=\"1\"><v>45000.5</v></c></row></sheetData></worksheet>";
    std::string strings = "<sst><si><t>x</t></si></sst>";
    std::string styles =
        "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/></numFmts><cellXfs><xf "
        "numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";
    std::string workbook =
        "<workbook><workbookPr date1904=\"0\"/><sheets><sheet name=\"Matriculas\" r:id=\"rId1\"/></sheets></workbook>";
    switch (data[0] % 4) {
      case 0:
        sheet = xml;
        break;
      case 1:
        strings = xml;
        break;
      case 2:
        styles = xml;
        break;
      default:
        workbook = xml;
        break;
    }
    package = lpr::fuzz::storedZip({
        {"xl/workbook.xml", workbook},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"x/styles\" Target=\"/xl/styles.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet},
        {"xl/sharedStrings.xml", strings},
        {"xl/styles.xml", styles},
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
  const std::size_t peak = lpr::fuzz::peakAllocationOf([&] {
    try {
      const lpr::CellRows rows = lpr::readWorkbookRows(bytes);
      for (std::size_t r = 0; r < rows.rowCount(); ++r) {
        for (std::size_t c = 0; c < rows.storedCellCount(r); ++c) (void)rows.cell(r, c);
      }
    } catch (const lpr::ReaderError&) {
    }
  });
  lpr::fuzz::checkAmplification(peak, decoded, 32, kCellTableAllowance);
  return 0;
}
