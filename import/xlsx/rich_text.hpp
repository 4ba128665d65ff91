// The text of a SpreadsheetML string item, as both a shared string (<si>)
// and an inline cell string (<is>) hold it: plain <t>, or rich text whose
// runs' <t> texts are joined; phonetic runs (<rPh>) are left out, CDATA is
// taken as it stands, and the _xHHHH_ escapes are decoded at the end.
#pragma once

#include <string>
#include <string_view>

#include "import/sheet_budget.hpp"
#include "import/xml/xml_scanner.hpp"

namespace lpr::xlsx {

class RichTextCollector {
 public:
  // The text taken is spent from the budget as it comes (ReaderError beyond it).
  explicit RichTextCollector(SheetBudget* budget) : budget_(budget) {}

  // Empties the text collected so far.
  void clear() { text_.clear(); }
  // The string item opens (<si>, <is>) or closes: only inside one is <t> text kept.
  void open() { inItem_ = true; }
  void close() { inItem_ = false; }
  bool isOpen() const { return inItem_; }

  // Element events inside the part, passed on by the part's handler.
  void startElement(std::string_view name, bool selfClosing) {
    if (name == "t") {
      inText_ = inItem_ && phoneticDepth_ == 0 && !selfClosing;
    } else if (name == "rPh") {
      ++phoneticDepth_;
    }
  }
  void endElement(std::string_view name) {
    if (name == "t") {
      inText_ = false;
    } else if (name == "rPh") {
      if (phoneticDepth_ > 0) --phoneticDepth_;
    }
  }
  // True when the text was taken (inside a <t> of an open item).
  bool text(std::string_view raw, bool isCdata) {
    if (!inText_) return false;
    budget_->spend(raw.size(), 0);
    appendCharacterData(text_, raw, isCdata);
    return true;
  }

  // The collected text with its _xHHHH_ escapes decoded.
  std::string& finish() {
    decodeXstringEscapes(text_);
    return text_;
  }

 private:
  std::string text_;
  SheetBudget* budget_;
  bool inItem_ = false;
  bool inText_ = false;
  int phoneticDepth_ = 0;
};

}  // namespace lpr::xlsx
