// Paragraph text of OpenDocument cells (OpenDocument 1.2 Part 1, 6.1: white
// space, text:s, text:tab, text:line-break). Literal white space is not
// collapsed (6.1.2 describes collapsing for laid-out paragraphs): a cell
// shows "Ana  García" with both spaces, as spreadsheet programs do.
#include "import/ods/cell_text.hpp"

#include <algorithm>
#include <charconv>

#include "import/reader_error.hpp"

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

}  // namespace

void CellText::clear() {
  text_.clear();
  paragraphs_ = 0;
  skipDepth_ = 0;
  inParagraph_ = false;
}

void CellText::startParagraph() {
  if (paragraphs_++ > 0) {
    reserveFor(1);
    text_.push_back('\n');
  }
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
      // Past what the budget allows: as many as the budget takes, then refused.
      if (error == std::errc::result_out_of_range) count = limit_ + 1;
      if (error == std::errc::invalid_argument || end != raw->data() + raw->size()) count = 1;
    }
    appendSpaces(count);
  } else if (name == "tab" || name == "line-break") {
    reserveFor(1);
    text_.push_back(name == "tab" ? '\t' : '\n');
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
  std::string_view decoded = raw;
  if (!isCdata && std::any_of(raw.begin(), raw.end(), [](char c) { return c == '&' || c == '\r'; })) {
    decoded_.clear();
    appendXmlText(decoded_, raw);
    decoded = decoded_;
  }
  reserveFor(decoded.size());
  text_.append(decoded);
}

void CellText::appendSpaces(std::uint64_t count) {
  reserveFor(count);
  text_.append(static_cast<std::size_t>(count), ' ');
}

void CellText::reserveFor(std::uint64_t more) {
  if (more > limit_ || text_.size() > limit_ - more) throw ReaderError(ReaderErrorKind::SheetTooLarge);
}

}  // namespace lpr::ods
