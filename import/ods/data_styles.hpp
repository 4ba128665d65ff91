// Which cell styles of an .ods show the time of day: the data styles
// (number:date-style, number:time-style; OpenDocument 1.2 Part 1, 16.27)
// and the cell styles that name them (style:style of the table-cell family,
// style:data-style-name, inherited through style:parent-style-name). A date
// cell's style decides whether it is a date without time, as a cell format
// does in the other workbook formats.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "import/xml/xml_scanner.hpp"

namespace lpr::ods {

class DataStyles {
 public:
  // The elements of styles.xml, and of content.xml before its body, in
  // document order. Style names are compared as written (raw).
  void startElement(std::string_view name, const XmlAttributes& attributes);
  void endElement(std::string_view name);

  // Whether the cell style's data style shows hours, minutes or seconds;
  // nothing when the style, or a date or time data style for it, is unknown.
  std::optional<bool> showsTime(std::string_view cellStyle) const;

 private:
  struct CellStyle {
    std::string dataStyle;
    std::string parent;
  };
  std::unordered_map<std::string, CellStyle> cellStyles_;
  std::unordered_map<std::string, bool> showsTime_;  // by date or time data style name
  std::optional<std::string> open_;                  // the date style being read
  bool openShowsTime_ = false;
};

}  // namespace lpr::ods
