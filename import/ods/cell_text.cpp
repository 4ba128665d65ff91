// Paragraph text of OpenDocument cells (OpenDocument 1.2 Part 1, 6.1: white
// space, text:s, text:tab, text:line-break). Literal white space is not
// collapsed (6.1.2 describes collapsing for laid-out paragraphs): a cell
// shows "Ana  García" with both spaces, as spreadsheet programs do.
#include "import/ods/cell_text.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

namespace lpr::ods {
namespace {

// Elements inside a paragraph whose character data is the paragraph's own:
// spans, links, metadata and ruby bases, and the fields a cell can show.
bool holdsParagraphText(std::string_view name) {
  return name == "span" || name == "a" || name == "meta" || name == "ruby" || name == "ruby-base" || name == "date" ||
         name == "time" || name == "sheet-name" || name == "title" || name == "file-name" || name == "page-number" ||
         name == "page-count" || name == "soft-page-break" || name == "bookmark" || name == "bookmark-start" ||
         name == "bookmark-end";
}

// Texts up to this size grow as strings do.
constexpr std::size_t kLargeText = std::size_t{1} << 20;

}  // namespace

void CellText::clear() {
  text_.clear();
  spent_ = 0;
  pendingSpaces_ = 0;
  paragraphs_ = 0;
  skipDepth_ = 0;
  inParagraph_ = false;
}

void CellText::startParagraph() {
  if (paragraphs_++ > 0) append("\n");
  inParagraph_ = true;
  skipDepth_ = 0;
}

void CellText::startElement(std::string_view name, const XmlAttributes& attributes) {
  if (skipDepth_ > 0) {
    ++skipDepth_;
    return;
  }
  if (name == "s") {
    std::uint64_t count = 1;
    if (const auto raw = attributes.get("c")) {
      const auto [end, error] = std::from_chars(raw->data(), raw->data() + raw->size(), count);
      if (error == std::errc::result_out_of_range) count = std::numeric_limits<std::uint64_t>::max();
      if (error == std::errc::invalid_argument || end != raw->data() + raw->size()) count = 1;
    }
    // Spent now, written out only when text follows them.
    budget_->spend(count, 0);
    spent_ += count;
    pendingSpaces_ += count;
  } else if (name == "tab" || name == "line-break") {
    append(name == "tab" ? "\t" : "\n");
  } else if (!holdsParagraphText(name)) {
    skipDepth_ = 1;
  }
}

void CellText::endElement() {
  if (skipDepth_ > 0) --skipDepth_;
}

void CellText::text(std::string_view raw, bool isCdata) {
  if (!inParagraph_ || skipDepth_ > 0) return;
  // Most text holds no reference and no carriage return: it is its own
  // decoding, read in place.
  if (!isCdata && std::any_of(raw.begin(), raw.end(), [](char c) { return c == '&' || c == '\r'; })) {
    decoded_.clear();
    appendXmlText(decoded_, raw);
    append(decoded_);
  } else {
    append(raw);
  }
}

void CellText::append(std::string_view text) {
  if (text.empty()) return;
  budget_->spend(text.size(), 0);
  spent_ += text.size();
  const std::size_t spaces = text_.empty() ? 0 : static_cast<std::size_t>(pendingSpaces_);
  pendingSpaces_ = 0;
  // A long text grows by an eighth, not by doubling: a cell of 256 MiB must
  // not hold 512 MiB for the byte that follows its spaces.
  const std::size_t needed = text_.size() + spaces + text.size();
  if (needed > text_.capacity() && needed > kLargeText)
    text_.reserve(std::max(needed, text_.size() + text_.size() / 8));
  text_.append(spaces, ' ');
  text_.append(text);
}

}  // namespace lpr::ods
