// UTF-16 code units into UTF-8 text, shared by the .xls reader (BIFF8
// strings) and the CSV reader (files saved as UTF-16). An unpaired surrogate
// becomes U+FFFD, as the WHATWG decoders do.
#pragma once

#include <cstdint>
#include <string>

#include "core/text/utf8.hpp"

namespace lpr {

// Appends a UTF-16 code unit sequence to UTF-8. Pairs may arrive in
// separate calls; a high surrogate still waiting at the end (finish or the
// destructor) becomes U+FFFD.
class Utf8Appender {
 public:
  explicit Utf8Appender(std::string& out) : out_(out) {}
  ~Utf8Appender() { finish(); }
  Utf8Appender(const Utf8Appender&) = delete;
  Utf8Appender& operator=(const Utf8Appender&) = delete;

  void append(char16_t unit) {
    if (pendingHigh_ != 0) {
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        appendUtf8(out_, 0x10000 + ((static_cast<char32_t>(pendingHigh_) - 0xD800) << 10) + (unit - 0xDC00u));
        pendingHigh_ = 0;
        return;
      }
      pendingHigh_ = 0;
      appendUtf8(out_, kReplacement);
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      pendingHigh_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      appendUtf8(out_, kReplacement);
    } else {
      appendUtf8(out_, unit);
    }
  }

  void finish() {
    if (pendingHigh_ == 0) return;
    pendingHigh_ = 0;
    appendUtf8(out_, kReplacement);
  }

 private:
  static constexpr char32_t kReplacement = 0xFFFD;

  std::string& out_;
  char16_t pendingHigh_ = 0;
};

}  // namespace lpr
