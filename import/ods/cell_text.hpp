// The text of an OpenDocument table cell: its paragraphs (<text:p>, <text:h>)
// joined by line breaks, with <text:s text:c="N"/> as N spaces, <text:tab/>
// and <text:line-break/>, spans and links read through. Literal white space
// (spaces, tabs, line feeds) is kept as it stands, as LibreOffice shows it,
// rather than collapsed as a word processor lays paragraph text out.
// Anything else inside a paragraph (frames, notes, ruby annotations) is not
// cell text and is skipped whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "import/xml/xml_scanner.hpp"

namespace lpr::ods {

class CellText {
 public:
  // A text longer than `limit` bytes is refused (ReaderError SheetTooLarge):
  // spaces written as a count cost nothing in the file.
  explicit CellText(std::uint64_t limit) : limit_(limit) {}

  void clear();
  const std::string& text() const { return text_; }

  // A paragraph of the cell opens or closes.
  void startParagraph();
  void endParagraph() { inParagraph_ = false; }
  bool inParagraph() const { return inParagraph_; }

  // Elements and character data inside an open paragraph.
  void startElement(std::string_view name, const XmlAttributes& attributes);
  void endElement();
  void text(std::string_view raw, bool isCdata);

 private:
  void appendSpaces(std::uint64_t count);
  void reserveFor(std::uint64_t more);

  std::string text_;
  std::string decoded_;
  std::uint64_t limit_;
  int paragraphs_ = 0;
  int skipDepth_ = 0;  // inside an element whose content is not cell text
  bool inParagraph_ = false;
};

}  // namespace lpr::ods
