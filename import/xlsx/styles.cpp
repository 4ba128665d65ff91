// Date styles from numFmts and cellXfs only: the number formats of
// differential formats (dxf) and cell styles (cellStyleXfs) do not style cells.
#include "import/xlsx/styles.hpp"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "import/number_format.hpp"
#include "import/xlsx/package.hpp"

namespace lpr::xlsx {
namespace {

// Cell formats beyond this count are ignored (the format allows 64,000).
constexpr std::size_t kMaxCellFormats = std::size_t{1} << 20;

struct StylesHandler {
  std::unordered_map<std::uint64_t, DateDisplay> customFormats;
  std::vector<std::uint64_t> cellFormatIds;
  int numFmtsDepth = 0;
  int cellXfsDepth = 0;

  void startElement(std::string_view name, const XmlAttributes& attributes, bool /*selfClosing*/) {
    if (name == "numFmts") {
      ++numFmtsDepth;
    } else if (name == "numFmt" && numFmtsDepth > 0) {  // not the numFmt of a differential format (dxf)
      std::uint64_t id = 0;
      if (const auto raw = attributes.get("numFmtId"); raw && parseUnsigned(*raw, id)) {
        customFormats[id] = formatCodeDateDisplay(decodedAttribute(attributes, "formatCode"));
      }
    } else if (name == "cellXfs") {
      ++cellXfsDepth;
    } else if (name == "xf" && cellXfsDepth > 0 && cellFormatIds.size() < kMaxCellFormats) {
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

  std::vector<DateDisplay> dateStyles() const {
    std::vector<DateDisplay> out(cellFormatIds.size(), DateDisplay::NotADate);
    for (std::size_t i = 0; i < cellFormatIds.size(); ++i) {
      const std::uint64_t id = cellFormatIds[i];
      const auto custom = customFormats.find(id);
      if (custom != customFormats.end()) {
        out[i] = custom->second;
      } else if (id < 1000) {
        out[i] = builtinDateDisplay(static_cast<int>(id));
      }
    }
    return out;
  }
};

}  // namespace

std::vector<DateDisplay> readDateStyles(const ZipArchive& zip, const ZipEntry& stylesPart) {
  StylesHandler styles;
  scanPart(zip, stylesPart, styles);
  return styles.dateStyles();
}

}  // namespace lpr::xlsx
