// The CSV file's encoding: one scan tells well-formed UTF-8 (taken without a
// copy) from Windows-1252 (no multi-byte sequence at all) and from a mix of
// the two, which is then decoded line by line; a UTF-16 byte-order mark
// decides by itself.
#include "import/csv_encoding.hpp"

#include <array>
#include <cstring>

#include "core/text/utf16.hpp"
#include "core/text/utf8.hpp"

namespace lpr {
namespace {

constexpr std::uint8_t kUtf8ByteOrderMark[3] = {0xEF, 0xBB, 0xBF};
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // for UTF-16 cut short

bool startsWithUtf8ByteOrderMark(const std::uint8_t* begin, const std::uint8_t* end) {
  return end - begin >= 3 && std::memcmp(begin, kUtf8ByteOrderMark, 3) == 0;
}

// Skips ASCII eight bytes at a time; stops at the first byte of 80 or more.
const std::uint8_t* skipAscii(const std::uint8_t* p, const std::uint8_t* end) {
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & 0x8080808080808080ULL) break;
    p += 8;
  }
  while (p != end && *p < 0x80) ++p;
  return p;
}

// What one scan of the bytes found.
struct Utf8Scan {
  bool wellFormed = true;
  bool multiByte = false;  // some well-formed sequence of two bytes or more
};

Utf8Scan scanUtf8(const std::uint8_t* p, const std::uint8_t* const end) {
  Utf8Scan scan;
  while ((p = skipAscii(p, end)) != end) {
    const Utf8Sequence sequence = measureUtf8Sequence(p, end);
    if (sequence.wellFormed) {
      scan.multiByte = true;
    } else {
      scan.wellFormed = false;
    }
    if (scan.multiByte && !scan.wellFormed) break;  // nothing more to learn
    p += sequence.length;
  }
  return scan;
}

// Bytes 80 to 9F of Windows-1252 (WHATWG index-windows-1252.txt); A0 to FF
// are U+00A0 to U+00FF.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// The UTF-8 form of each byte from 80 to FF: two or three bytes.
struct Utf8Form {
  char bytes[3];
  std::uint8_t length;
};

constexpr std::array<Utf8Form, 128> makeWindows1252Forms() {
  std::array<Utf8Form, 128> forms{};
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    const char32_t codePoint = byte < 0xA0 ? kWindows1252High[byte - 0x80] : char32_t{byte};
    Utf8Form& form = forms[byte - 0x80];
    if (codePoint < 0x800) {
      form = {{static_cast<char>(0xC0 | (codePoint >> 6)), static_cast<char>(0x80 | (codePoint & 0x3F)), 0}, 2};
    } else {
      form = {{static_cast<char>(0xE0 | (codePoint >> 12)), static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)),
               static_cast<char>(0x80 | (codePoint & 0x3F))},
              3};
    }
  }
  return forms;
}
constexpr std::array<Utf8Form, 128> kWindows1252Forms = makeWindows1252Forms();

std::size_t windows1252Size(const std::uint8_t* const begin, const std::uint8_t* const end) {
  std::size_t size = static_cast<std::size_t>(end - begin);
  for (const std::uint8_t* p = skipAscii(begin, end); p != end; p = skipAscii(p + 1, end)) {
    size += kWindows1252Forms[*p - 0x80].length - 1;
  }
  return size;
}

// Writes the bytes' text at `out`, which has room for windows1252Size, and
// returns the end of what it wrote.
char* writeWindows1252(char* out, const std::uint8_t* p, const std::uint8_t* const end) {
  while (p != end) {
    const std::uint8_t* ascii = skipAscii(p, end);
    std::memcpy(out, p, static_cast<std::size_t>(ascii - p));
    out += ascii - p;
    p = ascii;
    if (p == end) break;
    const Utf8Form& form = kWindows1252Forms[*p++ - 0x80];
    std::memcpy(out, form.bytes, form.length);
    out += form.length;
  }
  return out;
}

// Two passes: the decoded size, then the text written into it.
std::string decodeWindows1252(const std::uint8_t* const begin, const std::uint8_t* const end) {
  std::string text(windows1252Size(begin, end), '\0');
  writeWindows1252(text.data(), begin, end);
  return text;
}

// One line of a text read line by line: up to and including its LF.
struct JudgedLine {
  const std::uint8_t* end;
  Utf8Scan scan;
};

JudgedLine judgeLine(const std::uint8_t* p, const std::uint8_t* const end) {
  const void* lineFeed = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
  const std::uint8_t* const lineEnd = lineFeed != nullptr ? static_cast<const std::uint8_t*>(lineFeed) + 1 : end;
  return {lineEnd, scanUtf8(p, lineEnd)};
}

// Each line as UTF-8 where it is well-formed UTF-8, else as Windows-1252;
// two passes, as for Windows-1252 alone. The encoding says which kinds of
// line there were: only a line that holds a multi-byte sequence is UTF-8
// as opposed to Windows-1252.
CsvText decodeLineByLine(const std::uint8_t* const begin, const std::uint8_t* const end) {
  std::size_t size = 0;
  bool utf8Lines = false;
  bool windows1252Lines = false;
  for (const std::uint8_t* p = begin; p != end;) {
    const JudgedLine line = judgeLine(p, end);
    if (line.scan.wellFormed) {
      size += static_cast<std::size_t>(line.end - p);
      utf8Lines = utf8Lines || line.scan.multiByte;
    } else {
      size += windows1252Size(p, line.end);
      windows1252Lines = true;
    }
    p = line.end;
  }
  std::string text(size, '\0');
  char* out = text.data();
  for (const std::uint8_t* p = begin; p != end;) {
    const JudgedLine line = judgeLine(p, end);
    if (line.scan.wellFormed) {
      std::memcpy(out, p, static_cast<std::size_t>(line.end - p));
      out += line.end - p;
    } else {
      out = writeWindows1252(out, p, line.end);
    }
    p = line.end;
  }
  const CsvEncoding encoding = !windows1252Lines ? CsvEncoding::Utf8
                               : utf8Lines       ? CsvEncoding::Utf8AndWindows1252
                                                 : CsvEncoding::Windows1252;
  return CsvText(std::move(text), encoding);
}

std::string decodeUtf16(const std::uint8_t* p, const std::uint8_t* const end, bool bigEndian) {
  std::string text;
  text.reserve(static_cast<std::size_t>(end - p) / 2 + 16);
  {
    Utf8Appender appender(text);
    for (; end - p >= 2; p += 2) {
      appender.append(bigEndian ? static_cast<char16_t>((p[0] << 8) | p[1])
                                : static_cast<char16_t>(p[0] | (p[1] << 8)));
    }
  }
  if (p != end) text.append(kReplacementCharacter);  // half a code unit
  return text;
}

}  // namespace

CsvText decodeCsvText(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* const end = p + bytes.size();
  if (end - p >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    return CsvText(decodeUtf16(p + 2, end, false), CsvEncoding::Utf16LittleEndian);
  }
  if (end - p >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    return CsvText(decodeUtf16(p + 2, end, true), CsvEncoding::Utf16BigEndian);
  }

  // Up to two marks are dropped (as a reader and then its UTF-8 decoder
  // would), before any line is judged: a mark says nothing of the lines.
  for (int mark = 0; mark < 2 && startsWithUtf8ByteOrderMark(p, end); ++mark) p += 3;
  const Utf8Scan scan = scanUtf8(p, end);
  if (scan.wellFormed) {
    return CsvText(std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)),
                   CsvEncoding::Utf8);
  }
  // Without a multi-byte sequence every line would be read as Windows-1252.
  if (!scan.multiByte) return CsvText(decodeWindows1252(p, end), CsvEncoding::Windows1252);
  return decodeLineByLine(p, end);
}

}  // namespace lpr
