// How the bytes of a CSV file become text. UTF-8 as a rule; besides it, the
// two encodings spreadsheet programs also save CSV in: UTF-16 with its
// byte-order mark, and Windows-1252, the code page of Spanish Windows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lpr {

enum class CsvEncoding {
  Utf8,
  Utf16LittleEndian,
  Utf16BigEndian,
  Windows1252,
  // Some lines in each: a UTF-8 file with lines added by a program that
  // saves Windows-1252, or the other way round.
  Utf8AndWindows1252,
};

// A file's text, as UTF-8, and the encoding it was read in. Well-formed
// UTF-8 is not copied: the text is then a view into the bytes it came from.
class CsvText {
 public:
  CsvText(std::string_view borrowed, CsvEncoding encoding) : borrowed_(borrowed), encoding_(encoding) {}
  CsvText(std::string decoded, CsvEncoding encoding)
      : decoded_(std::move(decoded)), owned_(true), encoding_(encoding) {}

  std::string_view text() const { return owned_ ? std::string_view(decoded_) : borrowed_; }
  CsvEncoding encoding() const { return encoding_; }

 private:
  std::string_view borrowed_;
  std::string decoded_;
  bool owned_ = false;
  CsvEncoding encoding_;
};

// Decodes a file's bytes, which must outlive the result:
// - bytes that begin with a UTF-16 byte-order mark (FF FE or FE FF) are
//   UTF-16 in that byte order; an unpaired surrogate or a final odd byte
//   gives U+FFFD;
// - otherwise up to two leading UTF-8 byte-order marks are dropped, and
//   well-formed UTF-8 is the text as it stands;
// - bytes that hold no well-formed multi-byte sequence are Windows-1252, by
//   the WHATWG index: 80 is U+20AC, and the five bytes without a character
//   there (81, 8D, 8F, 90, 9D) are U+0081 and so on;
// - anything else is read line by line, a line ending at LF only and
//   holding it: each is UTF-8 where it is well-formed UTF-8, else
//   Windows-1252. No byte becomes U+FFFD.
CsvText decodeCsvText(std::span<const std::uint8_t> bytes);

}  // namespace lpr
