// Shared strings: each <si> item's text, rich or plain, appended to the arena.
#include "import/xlsx/shared_strings.hpp"

#include "import/reader_error.hpp"
#include "import/xlsx/package.hpp"
#include "import/xlsx/rich_text.hpp"

namespace lpr::xlsx {
namespace {

// Shared strings beyond this count cannot all be referenced by a sheet the
// reader accepts (see SheetBuilder's cell budget).
constexpr std::size_t kMaxSharedStrings = std::size_t{1} << 24;

struct SharedStringsHandler {
  explicit SharedStringsHandler(SharedStrings& table) : strings(table) {}

  SharedStrings& strings;
  RichTextCollector item;

  void startElement(std::string_view name, const XmlAttributes&, bool selfClosing) {
    if (name == "si") {
      item.open();
      item.clear();
    } else {
      item.startElement(name, selfClosing);
    }
  }
  void endElement(std::string_view name) {
    if (name == "si") {
      if (!item.isOpen()) return;
      item.close();
      if (strings.size() >= kMaxSharedStrings) throw ReaderError(ReaderErrorKind::ExpandsTooFar);
      strings.text += item.finish();
      strings.offsets.push_back(strings.text.size());
    } else {
      item.endElement(name);
    }
  }
  void text(std::string_view raw, bool isCdata) { item.text(raw, isCdata); }
};

}  // namespace

SharedStrings readSharedStrings(const ZipArchive& zip, const ZipEntry& part) {
  SharedStrings strings;
  SharedStringsHandler handler(strings);
  scanPart(zip, part, handler);
  return strings;
}

}  // namespace lpr::xlsx
