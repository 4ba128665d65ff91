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

#include "import/sheet_budget.hpp"
#include "import/xml/xml_scanner.hpp"

namespace lpr::ods {

class CellText {
 public:
  // Every byte of text read, counted spaces included, is spent from the
  // budget as it is read (ReaderError SheetTooLarge beyond it): spaces
  // written as a count cost nothing in the file.
  explicit CellText(SheetBudget& budget) : budget_(&budget) {}

  void clear();
  // The cell's text, less the counted spaces at its start and end, which
  // the cell's trimming drops anyway and which are never written out.
  const std::string& text() const { return text_; }
  // The bytes this cell's text has spent, those counted spaces included.
  std::uint64_t spent() const { return spent_; }

  // A paragraph of the cell opens or closes.
  void startParagraph();
  void endParagraph() { inParagraph_ = false; }
  bool inParagraph() const { return inParagraph_; }

  // Elements and character data inside an open paragraph.
  void startElement(std::string_view name, const XmlAttributes& attributes);
  void endElement();
  void text(std::string_view raw, bool isCdata);

 private:
  // Spends the bytes, then writes out the counted spaces waiting before them.
  void spend(std::uint64_t bytes);
  void append(std::string_view text);

  std::string text_;
  std::string decoded_;
  SheetBudget* budget_;
  std::uint64_t spent_ = 0;
  std::uint64_t pendingSpaces_ = 0;  // counted spaces not yet written out
  int paragraphs_ = 0;
  int skipDepth_ = 0;  // inside an element whose content is not cell text
  bool inParagraph_ = false;
};

}  // namespace lpr::ods
