/*
 * Fills two maps as style elements stream past, one from cell style to data style and parent, the
 * other from data style to whether it shows the time. They are joined only at lookup, so a cell
 * style may come before the data style or parent it names. Start and end calls must keep document
 * order, because an hours element counts towards whichever date style is still open.
 */
#include "import/ods/data_styles.hpp"

namespace lpr::ods {
namespace {

// A hostile styles part may name millions of styles; no real one comes near.
constexpr std::size_t kMaxStyles = std::size_t{1} << 16;
// Parent chains longer than this (or circular) are not followed further.
constexpr int kMaxInheritance = 16;

std::string rawAttribute(const XmlAttributes& attributes, std::string_view name) {
  const auto raw = attributes.get(name);
  return raw ? std::string(*raw) : std::string();
}

}  // namespace

void DataStyles::startElement(std::string_view name, const XmlAttributes& attributes) {
  if (name == "date-style" || name == "time-style") {
    open_ = rawAttribute(attributes, "name");
    openShowsTime_ = name == "time-style";
  } else if (open_ && (name == "hours" || name == "minutes" || name == "seconds")) {
    openShowsTime_ = true;
  } else if (name == "style" && cellStyles_.size() < kMaxStyles) {
    if (const auto family = attributes.get("family"); !family || *family != "table-cell") return;
    CellStyle style{rawAttribute(attributes, "data-style-name"), rawAttribute(attributes, "parent-style-name")};
    // A later style of the same name replaces the earlier one.
    cellStyles_.insert_or_assign(rawAttribute(attributes, "name"), std::move(style));
  }
}

void DataStyles::endElement(std::string_view name) {
  if (!open_ || (name != "date-style" && name != "time-style")) return;
  if (showsTime_.size() < kMaxStyles) showsTime_.insert_or_assign(std::move(*open_), openShowsTime_);
  open_.reset();
}

std::optional<bool> DataStyles::showsTime(std::string_view cellStyle) const {
  std::string name(cellStyle);
  // Two styles naming each other as parent end here after 16 lookups, with no answer.
  for (int depth = 0; depth < kMaxInheritance && !name.empty(); ++depth) {
    const auto style = cellStyles_.find(name);
    if (style == cellStyles_.end()) return std::nullopt;
    if (!style->second.dataStyle.empty()) {
      const auto data = showsTime_.find(style->second.dataStyle);
      // A data style that is named but not recorded ends the search; the parent's is not tried.
      if (data == showsTime_.end()) return std::nullopt;
      return data->second;
    }
    name = style->second.parent;
  }
  return std::nullopt;
}

}  // namespace lpr::ods
