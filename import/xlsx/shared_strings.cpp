// Shared strings: each <si> item's text, rich or plain, appended to the arena.
#include "import/xlsx/shared_strings.hpp"

#include <utility>

#include "import/reader_error.hpp"
#include "import/xlsx/package.hpp"
#include "import/xlsx/rich_text.hpp"

namespace lpr::xlsx {
namespace {

// Shared strings beyond this count cannot all be referenced by a sheet the
// reader accepts (see SheetBuilder's cell budget).
constexpr std::size_t kMaxSharedStrings = std::size_t{1} << 24;

struct SharedStringsHandler {
  SharedStringsHandler(std::vector<std::size_t>& tableOffsets, std::uint64_t textBudget)
      : offsets(tableOffsets), budget(textBudget, kMaxSharedStrings, ReaderErrorKind::ExpandsTooFar), item(&budget) {}

  std::string arena;
  std::vector<std::size_t>& offsets;
  SheetBudget budget;  // the table's text, spent as it is read, and its strings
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
      budget.spend(0, 1);
      arena += item.finish();
      offsets.push_back(arena.size());
    } else {
      item.endElement(name);
    }
  }
  void text(std::string_view raw, bool isCdata) { item.text(raw, isCdata); }
};

}  // namespace

SharedStrings readSharedStrings(const ZipArchive& zip, const ZipEntry& part, std::uint64_t textBudget) {
  SharedStrings strings;
  SharedStringsHandler handler(strings.offsets, textBudget);
  scanPart(zip, part, handler);
  strings.text = std::make_shared<const std::string>(std::move(handler.arena));
  return strings;
}

}  // namespace lpr::xlsx
