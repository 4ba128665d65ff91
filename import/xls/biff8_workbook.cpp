// Reads the workbook globals substream: BOF, FILEPASS, BOUNDSHEET8, SST with
// its CONTINUE records, FORMAT, XF and DATEMODE, up to the globals' EOF.
#include "import/xls/biff8_workbook.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "import/byte_readers.hpp"
#include "import/xls/biff8_records.hpp"
#include "import/number_format.hpp"
#include "import/reader_error.hpp"

namespace lpr::biff8 {
namespace {

constexpr std::uint8_t kSheetStateMask = 0x03;    // hsState: 0 visible, 1 hidden, 2 very hidden
constexpr std::size_t kXfFormatOffset = 2;        // XF: ifnt (2), ifmt (2), ...
constexpr std::size_t kSmallestSharedString = 3;  // cch (2) and option byte (1)

void readSharedStrings(RecordReader& reader, WorkbookGlobals& globals) {
  std::vector<std::span<const std::uint8_t>> fragments = reader.takeContinued();
  std::size_t bytes = 0;
  for (std::span<const std::uint8_t> fragment : fragments) bytes += fragment.size();
  ContinuedReader in(std::move(fragments));
  // A workbook holds one table; should a damaged one hold two, the last
  // replaces the first whole, so no entry points into a text it replaced.
  globals.sharedStrings.clear();
  in.u32();  // cstTotal: references to the table from the whole workbook
  const std::uint32_t uniqueCount = in.u32();
  // The count is only a claim; the strings that follow are what exists.
  globals.sharedStrings.reserve(std::min<std::size_t>(uniqueCount, bytes / kSmallestSharedString));
  std::string text;
  text.reserve(bytes);
  for (std::uint32_t i = 0; i < uniqueCount && !in.atEnd(); ++i) {
    const std::size_t offset = text.size();
    in.appendUnicodeString(false, text);
    globals.sharedStrings.emplace_back(offset, text.size() - offset);
  }
  globals.sharedText = std::make_shared<const std::string>(std::move(text));
}

void readSheetEntry(std::span<const std::uint8_t> data, WorkbookGlobals& globals) {
  ContinuedReader in({data});
  SheetEntry sheet;
  sheet.streamOffset = in.u32();
  sheet.hidden = (in.u8() & kSheetStateMask) != 0;
  in.u8();  // dt: worksheet, macro sheet, chart or VBA module
  sheet.name = in.readUnicodeString(true);
  globals.sheets.push_back(std::move(sheet));
}

}  // namespace

WorkbookGlobals readWorkbookGlobals(std::span<const std::uint8_t> stream) {
  RecordReader reader(stream, 0);
  if (!reader.next() || !isBof(reader.id())) throw ReaderError(ReaderErrorKind::NotAWorkbook);
  // BOF: vers (2), dt (2), ... BIFF5 and older keep 0x0500 or less in vers,
  // BIFF2 to BIFF4 have BOF records of their own ids.
  if (reader.id() != kBof || reader.data().size() < 4 || readLittle16(reader.data(), 0) < kBiff8Version) {
    throw ReaderError(ReaderErrorKind::TooOld);
  }

  WorkbookGlobals globals;
  std::vector<std::uint16_t> styleFormats;  // by XF index
  // By FORMAT id: what its code shows, for the ids a FORMAT record defines.
  std::vector<std::optional<DateDisplay>> formats(std::size_t{1} << 16);
  while (reader.next() && reader.id() != kEof) {
    const std::span<const std::uint8_t> data = reader.data();
    switch (reader.id()) {
      case kFilePass:
        throw ReaderError(ReaderErrorKind::Encrypted);
      case kBoundSheet:
        readSheetEntry(data, globals);
        break;
      case kSst:
        readSharedStrings(reader, globals);
        break;
      case kFormat: {
        ContinuedReader in(reader.takeContinued());
        const std::uint16_t id = in.u16();
        formats[id] = formatCodeDateDisplay(in.readUnicodeString(false));
        break;
      }
      case kXf:
        if (data.size() < kXfFormatOffset + 2) throw ReaderError(XlsDamage::CellStyleCutShort);
        styleFormats.push_back(readLittle16(data, kXfFormatOffset));
        break;
      case kDateMode:
        if (data.size() < 2) throw ReaderError(XlsDamage::RecordCutShort);
        globals.date1904 = readLittle16(data, 0) == 1;
        break;
      default:
        break;
    }
  }

  // A style shows dates when its number format is a built-in date format or
  // a format code with date or time parts; a built-in date format written
  // out as a FORMAT record shows the time as its code says. A later FORMAT
  // of the same id wins.
  globals.dateStyles.reserve(styleFormats.size());
  for (std::uint16_t format : styleFormats) {
    const DateDisplay builtin = builtinDateDisplay(format);
    const std::optional<DateDisplay>& code = formats[format];
    DateDisplay display = code.value_or(builtin);
    if (display == DateDisplay::NotADate) display = builtin;
    globals.dateStyles.push_back(display);
  }
  return globals;
}

}  // namespace lpr::biff8
