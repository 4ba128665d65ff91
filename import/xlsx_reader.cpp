// The .xlsx reader. The package's relationships lead from the root to the
// workbook part and from it to the sheets, shared strings and styles; the
// workbook gives the sheet names in tab order and the date system; the
// styles say which cell formats show dates. The chosen sheet and the shared
// strings are streamed: decoded in bounded chunks and scanned as they come,
// so a million-row sheet never sits in memory as XML.
#include "import/xlsx_reader.hpp"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/plate_row.hpp"
#include "import/number_format.hpp"
#include "import/reader_error.hpp"
#include "import/sheet_builder.hpp"
#include "import/xml_scanner.hpp"
#include "import/zip.hpp"

namespace lpr {
namespace {

// Reads one sheet from the raw bytes of a package into CellRows. readXlsxRows opens the archive,
// finds the workbook part and picks the sheet, then scans styles and shared strings before the
// worksheet, because cells hold indexes into both. scanPart drives each scan and calls
// startElement, endElement and text on a handler struct, which gathers its state from those
// events. SheetHandler passes finished cells to a SheetBuilder, whose finish() gives the result.
// Missing styles or strings leave their table empty, while a missing workbook or sheet part
// throws.
constexpr std::string_view kPreferredSheet = "Matriculas";
constexpr std::string_view kDefaultWorkbookPart = "xl/workbook.xml";
// Sheet limits of the format (ECMA-376 Part 1, 18.3.1.73 and 18.3.1.4 ref).
constexpr std::uint32_t kMaxRows = 1048576;
constexpr std::uint32_t kMaxColumns = 16384;
// Shared strings beyond this count cannot all be referenced by a sheet the
// reader accepts (see SheetBuilder's cell budget).
constexpr std::size_t kMaxSharedStrings = std::size_t{1} << 24;
// Cell formats beyond this count are ignored (the format allows 64,000).
constexpr std::size_t kMaxCellFormats = std::size_t{1} << 20;

// Ends the read with a message in Spanish that names the part. It is noreturn, so a caller can use
// the pointer it has just tested without an else branch.
[[noreturn]] void missingPart(std::string_view part) {
  throw ReaderError("El libro de Excel está incompleto: falta la parte " + std::string(part) + ".");
}

// Runs the raw attribute value through appendXmlText. An absent attribute gives the same empty
// string as an empty one.
std::string decodedAttribute(const XmlAttributes& attributes, std::string_view name) {
  std::string out;
  if (const auto raw = attributes.get(name)) appendXmlText(out, *raw);
  return out;
}

// Accepts digits alone, with no sign, space or point. Eighteen digits reach at most
// 999,999,999,999,999,999, which fits in 64 bits, so the multiplication cannot overflow. A failure
// can still have changed value: "12a" returns false and leaves 12.
bool parseUnsigned(std::string_view text, std::uint64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

// Accepts the two XML Schema spellings of true. Anything else, "TRUE" included, counts as false.
bool isTrue(std::string_view value) { return value == "1" || value == "true"; }

// Feeds a part to the handler in pieces. What scanXml returns is the number of bytes to consume,
// so a tail it did not use stays in the stream and is seen again with the next piece.
template <class Handler>
void scanPart(const ZipArchive& zip, const ZipEntry& entry, Handler& handler) {
  ZipEntryStream stream(zip, entry);
  for (;;) {
    const bool more = stream.fill();
    const std::span<const std::uint8_t> bytes = stream.available();
    // This view holds for the current round only: a handler must copy whatever it keeps beyond a
    // call.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    stream.consume(scanXml(text, !more, handler));
    // The last piece also has to be scanned, with the final flag set, so the loop ends after the
    // scan and not as soon as fill() returns false.
    if (!more) break;
  }
}

// Part names: "/xl/a.xml" is absolute; anything else is relative to the
// folder of the part that refers to it; "." and ".." segments resolved.
std::string resolvePartName(std::string_view folder, std::string_view target) {
  // The emptiness test comes first because front() on an empty view is undefined.
  std::string joined = !target.empty() && target.front() == '/' ? std::string(target.substr(1))
                                                                 : std::string(folder) + std::string(target);
  // Views into joined, so joined must not change below. Folder "xl/worksheets/" with target
  // "../media//a.png" pushes xl and worksheets, pops worksheets, pushes media, skips the empty
  // segment and gives "xl/media/a.png".
  std::vector<std::string_view> segments;
  std::string_view rest = joined;
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment == "..") {
      // At the root there is nothing to pop, so "../../a.xml" from "xl/" gives "a.xml".
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    // No slash means that segment was the whole rest, so this was the last one.
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  std::string out;
  for (const std::string_view segment : segments) {
    if (!out.empty()) out += '/';
    out += segment;
  }
  return out;
}

// Keeps the trailing slash, which resolvePartName needs because it joins folder and target with
// nothing in between. The result is a view into part and lives no longer than it.
std::string_view folderOf(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
}

struct Relationship {
  std::string id;
  std::string type;  // the last segment of the type URI: "worksheet", "styles"...
  std::string target;
};

// Collects relationships in file order. External ones are skipped, because their target lies
// outside the archive and could not be found as a part.
struct RelationshipsHandler {
  std::vector<Relationship> relationships;

  void startElement(std::string_view name, const XmlAttributes& attributes, bool /*selfClosing*/) {
    if (name != "Relationship") return;
    if (decodedAttribute(attributes, "TargetMode") == "External") return;
    std::string type = decodedAttribute(attributes, "Type");
    const std::size_t slash = type.rfind('/');
    // ".../relationships/worksheet" becomes "worksheet", so lookups by type do not depend on the
    // URI in front.
    if (slash != std::string::npos) type.erase(0, slash + 1);
    relationships.push_back({decodedAttribute(attributes, "Id"), type, decodedAttribute(attributes, "Target")});
  }
  void endElement(std::string_view) {}
  void text(std::string_view, bool) {}
};

// A part that is not in the archive gives an empty list, not an error. The callers then use a
// conventional name or, for the sheet itself, report what is missing.
std::vector<Relationship> readRelationships(const ZipArchive& zip, std::string_view part) {
  RelationshipsHandler handler;
  if (const ZipEntry* entry = zip.find(part)) scanPart(zip, *entry, handler);
  // The explicit move is needed: a member of a local object is not moved implicitly on return, and
  // the list would be copied.
  return std::move(handler.relationships);
}

struct SheetEntry {
  std::string name;
  std::string relationshipId;
};

// Keeps the sheets in document order, which readXlsxRows relies on when it falls back to the first
// one.
struct WorkbookHandler {
  std::vector<SheetEntry> sheets;
  bool date1904 = false;
  // Counts open <sheets> elements, so that a <sheet> elsewhere in the part is not taken for a
  // worksheet.
  int sheetsDepth = 0;

  void startElement(std::string_view name, const XmlAttributes& attributes, bool /*selfClosing*/) {
    if (name == "workbookPr") {
      if (const auto value = attributes.get("date1904")) date1904 = isTrue(*value);
    } else if (name == "sheets") {
      ++sheetsDepth;
    } else if (name == "sheet" && sheetsDepth > 0) {
      sheets.push_back({decodedAttribute(attributes, "name"), decodedAttribute(attributes, "id")});
    }
  }
  void endElement(std::string_view name) {
    if (name == "sheets" && sheetsDepth > 0) --sheetsDepth;
  }
  void text(std::string_view, bool) {}
};

// Which cell formats (cellXfs, by index) show dates.
struct StylesHandler {
  // Keyed by numFmtId. If an id is defined twice, the later definition wins.
  std::unordered_map<std::uint64_t, bool> customFormatIsDate;
  // The number format id of each <xf> taken. Its position is the style index that cells refer to.
  std::vector<std::uint64_t> cellFormatIds;
  int numFmtsDepth = 0;
  // Needed because <cellStyleXfs> holds <xf> elements as well; taking those would shift the
  // indexes.
  int cellXfsDepth = 0;

  void startElement(std::string_view name, const XmlAttributes& attributes, bool /*selfClosing*/) {
    if (name == "numFmts") {
      ++numFmtsDepth;
    } else if (name == "numFmt" && numFmtsDepth > 0) {  // not the numFmt of a differential format (dxf)
      std::uint64_t id = 0;
      if (const auto raw = attributes.get("numFmtId"); raw && parseUnsigned(*raw, id)) {
        customFormatIsDate[id] = isDateFormatCode(decodedAttribute(attributes, "formatCode"));
      }
    } else if (name == "cellXfs") {
      ++cellXfsDepth;
    } else if (name == "xf" && cellXfsDepth > 0 && cellFormatIds.size() < kMaxCellFormats) {
      // An <xf> without numFmtId counts as format 0. It is still pushed, since skipping it would
      // move the formats after it.
      std::uint64_t id = 0;
      if (const auto raw = attributes.get("numFmtId")) parseUnsigned(*raw, id);
      cellFormatIds.push_back(id);
    }
  }
  void endElement(std::string_view name) {
    if (name == "numFmts" && numFmtsDepth > 0) --numFmtsDepth;
    if (name == "cellXfs" && cellXfsDepth > 0) --cellXfsDepth;
  }
  void text(std::string_view, bool) {}

  // Call this after the scan has ended: it joins both tables, so the order of <numFmts> and
  // <cellXfs> in the part does not matter. Format ids 0, 14 and 164, with 164 defined as
  // "yyyy-mm-dd", give false, true, true.
  std::vector<bool> dateStyles() const {
    std::vector<bool> out(cellFormatIds.size());
    for (std::size_t i = 0; i < cellFormatIds.size(); ++i) {
      const std::uint64_t id = cellFormatIds[i];
      const auto custom = customFormatIsDate.find(id);
      // A custom definition outranks the built-in meaning of the same id. The test against 1000
      // comes before the cast, because an id can have 18 digits and would not fit in an int.
      out[i] = custom != customFormatIsDate.end() ? custom->second : (id < 1000 && isBuiltinDateFormat(static_cast<int>(id)));
    }
    return out;
  }
};

// The shared string table in one arena: string i is text[offsets[i], offsets[i+1]).
struct SharedStrings {
  std::string text;
  // Starts with one 0, so a new string only adds its end. "ab" and "cde" give 0, 2, 5, and at(1)
  // is the three bytes from 2. With that first entry size() cannot fall below zero.
  std::vector<std::size_t> offsets{0};

  std::size_t size() const { return offsets.size() - 1; }
  // The index must be below size(), as the offsets are read unchecked. The view may dangle once
  // text grows, so take it only when the table is complete.
  std::string_view at(std::size_t i) const {
    return std::string_view(text).substr(offsets[i], offsets[i + 1] - offsets[i]);
  }
};

// Rich text: the runs' <t> texts joined; phonetic runs (<rPh>) left out.
struct SharedStringsHandler {
  explicit SharedStringsHandler(SharedStrings& table) : strings(table) {}

  SharedStrings& strings;
  // The text of the open item, held apart from the arena until </si>, when its escapes are
  // decoded.
  std::string current;
  bool inItem = false;
  bool inText = false;
  // A depth rather than a flag, so that leaving a nested <rPh> does not end the outer one.
  int phoneticDepth = 0;

  void startElement(std::string_view name, const XmlAttributes&, bool selfClosing) {
    if (name == "si") {
      inItem = true;
      current.clear();
    } else if (name == "t") {
      // A self-closing <t/> has no content, so it must not switch collecting on for text that
      // follows it.
      inText = inItem && phoneticDepth == 0 && !selfClosing;
    } else if (name == "rPh") {
      ++phoneticDepth;
    }
  }
  void endElement(std::string_view name) {
    if (name == "t") {
      inText = false;
    } else if (name == "rPh") {
      if (phoneticDepth > 0) --phoneticDepth;
    } else if (name == "si" && inItem) {
      inItem = false;
      // Tested before the append, so the table never holds more than 16,777,216 strings.
      if (strings.size() >= kMaxSharedStrings) throw ReaderError(kWorkbookTooLarge);
      // Decoding waits until the runs are joined, and it has to come before the append, because
      // the offset pushed below is the end of the decoded text.
      decodeXstringEscapes(current);
      strings.text += current;
      // Pushed for an empty item too: cells count every <si>, and leaving one out would give later
      // cells the wrong string.
      strings.offsets.push_back(strings.text.size());
    }
  }
  void text(std::string_view raw, bool isCdata) {
    if (!inText) return;
    // CDATA is literal, so "&amp;" in it stays five characters. Other text goes through
    // appendXmlText.
    if (isCdata) {
      current.append(raw);
    } else {
      appendXmlText(current, raw);
    }
  }
};

// "B3" -> zero-based row 2, column 1. False for anything else or a position
// outside the sheet limits.
bool parseCellReference(std::string_view ref, std::uint32_t& row, std::uint32_t& column) {
  std::size_t i = 0;
  std::uint32_t col = 0;
  // Letters are base-26 digits from 1 to 26. "XFD" gives 24 * 676 + 6 * 26 + 4 = 16384, the last
  // column allowed; a fourth letter always exceeds it. Reading at most four keeps col small
  // whatever the input.
  while (i < ref.size() && i < 4) {
    char c = ref[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    col = col * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
    ++i;
  }
  // Without a leading letter there is no column, which also rejects "$B$3" and "12".
  if (i == 0 || col > kMaxColumns) return false;
  std::uint64_t r = 0;
  // Row 0 is refused before the subtraction below, which would otherwise wrap around. Both outputs
  // stay unchanged on failure.
  if (!parseUnsigned(ref.substr(i), r) || r == 0 || r > kMaxRows) return false;
  row = static_cast<std::uint32_t>(r - 1);
  column = col - 1;
  return true;
}

// Without a colon the whole text is one cell, and the range covers that cell alone. One unreadable
// corner discards the range, and the builder then starts without a declared one.
std::optional<CellRange> parseRange(std::string_view ref) {
  const std::size_t colon = ref.find(':');
  CellRange range;
  if (!parseCellReference(ref.substr(0, colon), range.firstRow, range.firstColumn)) return std::nullopt;
  range.lastRow = range.firstRow;
  range.lastColumn = range.firstColumn;
  if (colon != std::string_view::npos &&
      !parseCellReference(ref.substr(colon + 1), range.lastRow, range.lastColumn)) {
    return std::nullopt;
  }
  // Puts the corners in order, row and column separately: "A5:C1" becomes rows 0 to 4, columns 0
  // to 2.
  if (range.lastRow < range.firstRow) std::swap(range.lastRow, range.firstRow);
  if (range.lastColumn < range.firstColumn) std::swap(range.lastColumn, range.firstColumn);
  return range;
}

// An ISO 8601 date-time cell value (t="d"): "2024-01-05T07:08:09[.fff][Z]".
std::optional<DateTimeFields> parseIsoDateTime(std::string_view text) {
  // Reads a fixed count of digits at a fixed place, so "2024-1-05" fails. The length test comes
  // first and keeps text[at + k] in range.
  auto number = [&](std::size_t at, std::size_t digits, int& out) {
    if (at + digits > text.size()) return false;
    out = 0;
    for (std::size_t k = 0; k < digits; ++k) {
      const char c = text[at + k];
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    return true;
  };
  DateTimeFields f;
  // The order of these tests matters: the size must be known to be at least 10 before text[7] is
  // read. The first call has by then covered text up to index 3.
  if (!number(0, 4, f.year) || text.size() < 10 || text[4] != '-' || !number(5, 2, f.month) || text[7] != '-' ||
      !number(8, 2, f.day)) {
    return std::nullopt;
  }
  // Exactly ten characters are a date alone, and the time fields keep their initial values.
  // Anything longer must have at least hours and minutes.
  if (text.size() > 10) {
    if ((text[10] != 'T' && text[10] != ' ') || !number(11, 2, f.hour) || text.size() < 16 || text[13] != ':' ||
        !number(14, 2, f.minute)) {
      return std::nullopt;
    }
    // Seconds are optional. What follows them is not read, so "2024-01-05T07:08:09.5Z" gives
    // 07:08:09 with no shift for a time zone.
    if (text.size() > 16 && text[16] == ':' && !number(17, 2, f.second)) return std::nullopt;
  }
  if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31 || f.hour > 23 || f.minute > 59 || f.second > 59) {
    return std::nullopt;
  }
  return f;
}

enum class CellType { Number, SharedString, FormulaString, InlineString, Boolean, Error, Date };

// Maps the t attribute. A cell without one is a number, as the format defines, and an unknown type
// is tried as a number and otherwise kept as text by finishCell.
CellType cellTypeOf(std::string_view t) {
  if (t.empty() || t == "n") return CellType::Number;
  if (t == "s") return CellType::SharedString;
  if (t == "str") return CellType::FormulaString;
  if (t == "inlineStr") return CellType::InlineString;
  if (t == "b") return CellType::Boolean;
  if (t == "e") return CellType::Error;
  if (t == "d") return CellType::Date;
  return CellType::Number;
}

// The worksheet: <dimension ref>, then <sheetData> with <row r> and
// <c r t s> holding <v> (value or cached formula result) or <is> (inline
// rich text). Cells without r follow their left neighbour; rows without r
// follow the row before.
struct SheetHandler {
  SheetHandler(const SharedStrings& sharedStrings, const std::vector<bool>& dateStyleFlags, bool uses1904)
      : strings(sharedStrings), dateStyles(dateStyleFlags), date1904(uses1904) {}

  // The tables are referenced, not copied, so they must be complete before the scan and outlive
  // it.
  const SharedStrings& strings;
  const std::vector<bool>& dateStyles;
  bool date1904;
  std::size_t cellBound = 0;  // the most cells the sheet's XML can hold

  // Set only from a readable <dimension> that comes before <sheetData>; otherwise it stays empty.
  std::optional<CellRange> declared;
  std::optional<SheetBuilder> builder;
  bool inSheetData = false;
  bool finished = false;

  // Wider than the 32-bit cell row and signed: -1 stands for no row yet, so the first <row>
  // without r becomes 0.
  std::int64_t row = -1;
  // Where a cell without r goes. It returns to 0 at each <row>.
  std::uint32_t nextColumn = 0;
  bool inCell = false;
  bool cellValid = false;
  std::uint32_t cellRow = 0;
  std::uint32_t cellColumn = 0;
  CellType cellType = CellType::Number;
  bool cellIsDate = false;
  // These record that a <v> or <is> was present, which the text alone cannot tell, since it may be
  // empty.
  bool hasValue = false;
  bool hasInline = false;
  std::string value;   // <v> text
  std::string inline_;  // <is> text
  bool inValue = false;
  bool inInline = false;
  bool inInlineText = false;
  int phoneticDepth = 0;

  void startElement(std::string_view name, const XmlAttributes& attributes, bool selfClosing) {
    if (finished) return;
    if (!inSheetData) {
      if (name == "dimension") {
        if (const auto ref = attributes.get("ref")) declared = parseRange(*ref);
      } else if (name == "sheetData") {
        inSheetData = true;
        // The builder takes the declared range here, once, so a <dimension> inside or after
        // <sheetData> has no effect.
        builder.emplace(declared, date1904);
        builder->expectAtMostCells(cellBound);
      }
      return;
    }
    if (name == "c") {
      startCell(attributes);
    } else if (name == "v") {
      // An empty <v/> leaves hasValue unset, and the cell is then skipped unless it has inline
      // text.
      inValue = inCell && !selfClosing;
      if (inValue) hasValue = true;
    } else if (name == "row") {
      std::uint64_t r = 0;
      const auto raw = attributes.get("r");
      if (raw && parseUnsigned(*raw, r) && r >= 1 && r <= kMaxRows) {
        row = static_cast<std::int64_t>(r - 1);
      } else {
        // Also taken when r is present but unusable. After row 5, a <row r="0"> is row 6.
        ++row;
      }
      nextColumn = 0;
    } else if (name == "is") {
      if (inCell) {
        inInline = true;
        hasInline = true;
      }
    } else if (name == "t") {
      // Needs an open <is> in a cell and no open phonetic run, the same rule as for shared
      // strings.
      inInlineText = inInline && phoneticDepth == 0 && !selfClosing;
    } else if (name == "rPh") {
      ++phoneticDepth;
    }
  }

  void startCell(const XmlAttributes& attributes) {
    // Everything belonging to the previous cell is reset here. The strings are cleared rather than
    // replaced, which usually keeps their capacity for the next cell.
    inCell = true;
    hasValue = false;
    hasInline = false;
    value.clear();
    inline_.clear();
    cellType = CellType::Number;
    cellIsDate = false;
    // Covers a cell that appears before any <row>, and keeps the cast of row below from turning -1
    // into a huge number.
    if (row < 0) row = 0;
    cellValid = true;
    std::optional<std::string_view> ref;
    std::string_view type;
    std::optional<std::string_view> style;
    attributes.forEach([&](std::string_view name, std::string_view raw) {
      if (name.size() != 1) return;
      if (name[0] == 'r') ref = raw;
      if (name[0] == 't') type = raw;
      if (name[0] == 's') style = raw;
    });
    if (ref) {
      // An unreadable reference makes the cell invalid; it is not placed by counting, which could
      // put its value in the wrong column.
      cellValid = parseCellReference(*ref, cellRow, cellColumn);
    } else {
      cellValid = row < kMaxRows && nextColumn < kMaxColumns;
      cellRow = static_cast<std::uint32_t>(row);
      cellColumn = nextColumn;
    }
    // Counting goes on from the last valid cell: after "B3" the next cell without r is C3, even
    // when a cell with a bad reference lies between them.
    if (cellValid) {
      nextColumn = cellColumn + 1;
      row = cellRow;
    }
    cellType = cellTypeOf(type);
    std::uint64_t styleIndex = 0;
    // The bound test guards the lookup, because the index comes from the file and the table may be
    // shorter or empty.
    if (style && parseUnsigned(*style, styleIndex) && styleIndex < dateStyles.size()) {
      cellIsDate = dateStyles[static_cast<std::size_t>(styleIndex)];
    }
  }

  void endElement(std::string_view name) {
    if (finished || !inSheetData) return;
    if (name == "v") {
      inValue = false;
    } else if (name == "t") {
      inInlineText = false;
    } else if (name == "rPh") {
      if (phoneticDepth > 0) --phoneticDepth;
    } else if (name == "is") {
      inInline = false;
    } else if (name == "c") {
      // Only now are the type, the value and the inline text all known. A cell with an invalid
      // position is dropped without stopping the sheet.
      if (inCell && cellValid) finishCell();
      inCell = false;
      // Also closes a <v> or <is> still open, so that text between cells is not collected.
      inValue = false;
      inInline = false;
    } else if (name == "sheetData") {
      // From here on the handler ignores further elements, and the builder keeps what it has.
      finished = true;
    }
  }

  void text(std::string_view raw, bool isCdata) {
    // While a <v> is open its text goes to value; other text is kept only inside an accepted <t>.
    // Whitespace between elements is thus dropped.
    if (inValue) {
      if (isCdata) {
        value.append(raw);
      } else {
        appendXmlText(value, raw);
      }
    } else if (inInlineText) {
      if (isCdata) {
        inline_.append(raw);
      } else {
        appendXmlText(inline_, raw);
      }
    }
  }

  void finishCell() {
    SheetBuilder& sheet = *builder;
    // The second test covers a cell that has an <is> but lacks the inlineStr type. With both
    // elements and another type, <v> wins.
    if (cellType == CellType::InlineString || (!hasValue && hasInline)) {
      decodeXstringEscapes(inline_);
      sheet.setText(cellRow, cellColumn, inline_);
      return;
    }
    if (!hasValue) return;
    switch (cellType) {
      case CellType::SharedString: {
        std::uint64_t index = 0;
        // "0" is the first string. A malformed index or one past the table leaves the cell unset
        // instead of failing the whole sheet.
        if (parseUnsigned(trimAscii(value), index) && index < strings.size()) {
          sheet.setText(cellRow, cellColumn, strings.at(static_cast<std::size_t>(index)));
        }
        return;
      }
      case CellType::FormulaString:
      case CellType::InlineString:
        decodeXstringEscapes(value);
        sheet.setText(cellRow, cellColumn, value);
        return;
      case CellType::Boolean: {
        const std::string_view v = trimAscii(value);
        // Text other than these four spellings sets nothing.
        if (v == "1" || v == "true") sheet.setBoolean(cellRow, cellColumn, true);
        if (v == "0" || v == "false") sheet.setBoolean(cellRow, cellColumn, false);
        return;
      }
      case CellType::Error:
        return;
      case CellType::Date: {
        // A readable date is stored in the form formatDateTime gives it; anything else is stored
        // as it came, untrimmed.
        if (const auto fields = parseIsoDateTime(trimAscii(value))) {
          sheet.setText(cellRow, cellColumn, formatDateTime(*fields));
        } else {
          sheet.setText(cellRow, cellColumn, value);
        }
        return;
      }
      case CellType::Number: {
        const std::string_view v = trimAscii(value);
        if (v.empty()) return;
        double number = 0;
        const auto result = fast_float::from_chars(v.data(), v.data() + v.size(), number);
        // Checking that parsing reached the end rejects "12 kg", which would otherwise pass as 12.
        // Overflow, as in "1e999", and the parsable words "inf" and "nan" are kept as text as
        // well.
        if (result.ec != std::errc() || result.ptr != v.data() + v.size() || !std::isfinite(number)) {
          sheet.setText(cellRow, cellColumn, v);  // not a number after all: kept as written
        } else if (cellIsDate) {
          sheet.setDate(cellRow, cellColumn, number);
        } else {
          sheet.setNumber(cellRow, cellColumn, number);
        }
        return;
      }
    }
  }

  // Returns a view into its argument, so the result must be used before value is changed or
  // cleared.
  static std::string_view trimAscii(std::string_view text) {
    while (!text.empty() && XmlAttributes::isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && XmlAttributes::isSpace(text.back())) text.remove_suffix(1);
    return text;
  }
};

// Returns the first match, or null. The pointer leads into the vector and is valid only while that
// stays unchanged.
const Relationship* findRelationshipById(const std::vector<Relationship>& relationships, std::string_view id) {
  for (const Relationship& r : relationships) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

const Relationship* findRelationshipByType(const std::vector<Relationship>& relationships, std::string_view type) {
  for (const Relationship& r : relationships) {
    if (r.type == type) return &r;
  }
  return nullptr;
}

// The part a workbook relationship of this type points at, else the
// conventional name when the package holds it.
const ZipEntry* findRelatedPart(const ZipArchive& zip, const std::vector<Relationship>& relationships,
                                std::string_view workbookFolder, std::string_view type, std::string_view fallback) {
  // The fallback is tried in two cases: no relationship of this type, or one whose target the
  // archive does not hold. The result is null when the fallback is missing too.
  if (const Relationship* r = findRelationshipByType(relationships, type)) {
    if (const ZipEntry* entry = zip.find(resolvePartName(workbookFolder, r->target))) return entry;
  }
  return zip.find(fallback);
}

}  // namespace

CellRows readXlsxRows(std::span<const std::uint8_t> bytes) {
  // The entry pointers used below come from this archive, so it has to live until the last scan is
  // done.
  const ZipArchive zip(bytes);

  // The workbook part: the package's officeDocument relationship, or its usual name.
  std::string workbookPart(kDefaultWorkbookPart);
  for (const Relationship& r : readRelationships(zip, "_rels/.rels")) {
    // A relationship to a part that is not in the archive is passed over, and the usual name stays
    // in place if no other fits.
    if (r.type == "officeDocument" && zip.find(resolvePartName("", r.target))) {
      workbookPart = resolvePartName("", r.target);
      break;
    }
  }
  const ZipEntry* workbookEntry = zip.find(workbookPart);
  if (workbookEntry == nullptr) throw ReaderError(kNotAWorkbook);
  WorkbookHandler workbook;
  scanPart(zip, *workbookEntry, workbook);

  // A view into workbookPart, which must not be changed from here on.
  const std::string_view folder = folderOf(workbookPart);
  // For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels"; for a workbook at the root,
  // "_rels/workbook.xml.rels".
  const std::string relationshipsPart =
      std::string(folder) + "_rels/" + std::string(workbookPart.substr(folder.size())) + ".rels";
  const std::vector<Relationship> relationships = readRelationships(zip, relationshipsPart);

  // A workbook without sheets is not an error. The empty result still carries the date system, and
  // returning here keeps front() below from being called on an empty vector.
  if (workbook.sheets.empty()) {
    CellRows none;
    none.setDate1904(workbook.date1904);
    return none;
  }
  const SheetEntry* chosen = &workbook.sheets.front();
  for (const SheetEntry& sheet : workbook.sheets) {
    // The name must match exactly, including case, and the first match wins.
    if (sheet.name == kPreferredSheet) {
      chosen = &sheet;
      break;
    }
  }
  const Relationship* sheetRelationship = findRelationshipById(relationships, chosen->relationshipId);
  // The message gives the sheet name as well, because the relationships part may exist and merely
  // lack this id.
  if (sheetRelationship == nullptr) missingPart(relationshipsPart + " (" + chosen->name + ")");
  const std::string sheetPart = resolvePartName(folder, sheetRelationship->target);
  const ZipEntry* sheetEntry = zip.find(sheetPart);
  if (sheetEntry == nullptr) missingPart(sheetPart);

  std::vector<bool> dateStyles;
  if (const ZipEntry* stylesEntry = findRelatedPart(zip, relationships, folder, "styles", "xl/styles.xml")) {
    StylesHandler styles;
    scanPart(zip, *stylesEntry, styles);
    // Taken after the scan, when the custom formats and the cell formats have both been read.
    dateStyles = styles.dateStyles();
  }

  SharedStrings strings;
  if (const ZipEntry* stringsEntry =
          findRelatedPart(zip, relationships, folder, "sharedStrings", "xl/sharedStrings.xml")) {
    SharedStringsHandler handler(strings);
    // The handler writes straight into strings, which must be filled before the sheet scan starts
    // to look cells up in it.
    scanPart(zip, *stringsEntry, handler);
  }

  SheetHandler sheet(strings, dateStyles, workbook.date1904);
  // The shortest cell with a value, <c><v>1</v></c>, takes 15 bytes.
  sheet.cellBound = static_cast<std::size_t>(std::min<std::uint64_t>(sheetEntry->uncompressedSize / 15, SIZE_MAX));
  scanPart(zip, *sheetEntry, sheet);
  // No <sheetData> was found, so there are no cells, but the caller still gets the date system.
  if (!sheet.builder) {
    CellRows none;
    none.setDate1904(workbook.date1904);
    return none;
  }
  return sheet.builder->finish();
}

}  // namespace lpr
