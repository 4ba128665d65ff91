// A small streaming XML scanner for the XML parts of zipped workbooks (.xlsx
// and .ods): it reports start tags (local name and raw attributes), end tags and raw text
// to a handler, chunk by chunk, leaving an unfinished token for the next
// chunk. No DOM, no DTD processing (so no entity expansion attacks), and
// namespace prefixes are dropped from element and attribute names (writers
// differ: "c" and "x:c" are the same element to this reader).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace lpr {

// The name without its namespace prefix: "x:row" -> "row".
inline std::string_view xmlLocalName(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':') return name.substr(i + 1);
  }
  return name;
}

// Searches of the scanner that test eight bytes at a time (a little-endian
// word; elsewhere a byte at a time): a byte equal to c becomes a zero byte
// after an exclusive or with c in every byte, and the borrow of a
// subtraction flags the lowest byte below a bound exactly (higher flags may
// be false, so only the lowest is used).
namespace xml_words {
constexpr bool kEnabled = std::endian::native == std::endian::little;
constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;
inline std::uint64_t load(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  return word;
}
// The high bit of each byte below `bound` (at most 128).
inline std::uint64_t below(std::uint64_t word, unsigned char bound) { return (word - kOnes * bound) & ~word & kHighs; }
inline std::uint64_t equal(std::uint64_t word, char c) {
  return below(word ^ (kOnes * static_cast<unsigned char>(c)), 1);
}
inline std::size_t lowestByte(std::uint64_t flags) { return static_cast<std::size_t>(std::countr_zero(flags)) / 8; }
}  // namespace xml_words

inline bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The position of the first white space, Stop or OtherStop in data[from, n),
// or n: where a name ends. Control characters other than white space are
// part of a name, as the scanner has always read them. Short names are walked.
template <char Stop, char OtherStop>
[[gnu::always_inline]] inline std::size_t findNameEnd(const char* data, std::size_t from, std::size_t n) {
  const auto endsName = [](char c) {
    return static_cast<unsigned char>(c) <= ' ' ? isXmlSpace(c) : c == Stop || c == OtherStop;
  };
  std::size_t i = from;
  if (xml_words::kEnabled && i + 8 <= n) {
    for (const std::size_t walkEnd = i + 4; i < walkEnd; ++i) {
      if (endsName(data[i])) return i;
    }
    while (i + 8 <= n) {
      const std::uint64_t word = xml_words::load(data + i);
      const std::uint64_t found =
          xml_words::below(word, ' ' + 1) | xml_words::equal(word, Stop) | xml_words::equal(word, OtherStop);
      if (found == 0) {
        i += 8;
        continue;
      }
      i += xml_words::lowestByte(found);
      if (endsName(data[i])) return i;
      ++i;
    }
  }
  while (i < n && !endsName(data[i])) ++i;
  return i;
}

// The position of the first '>', '"' or '\'' in data[from, n), or n: where a
// start tag ends or a quoted attribute value begins. Short distances (short
// values) are walked.
inline std::size_t findTagByte(const char* data, std::size_t from, std::size_t n) {
  const auto isTagByte = [](char c) { return c == '>' || c == '"' || c == '\''; };
  const std::size_t walkEnd = from + 8 < n ? from + 8 : n;
  std::size_t i = from;
  for (; i < walkEnd; ++i) {
    if (isTagByte(data[i])) return i;
  }
  if constexpr (xml_words::kEnabled) {
    for (; i + 8 <= n; i += 8) {
      const std::uint64_t word = xml_words::load(data + i);
      const std::uint64_t found =
          xml_words::equal(word, '>') | xml_words::equal(word, '"') | xml_words::equal(word, '\'');
      if (found != 0) return i + xml_words::lowestByte(found);
    }
  }
  for (; i < n; ++i) {
    if (isTagByte(data[i])) return i;
  }
  return n;
}

// The raw attribute text of one start tag, read on demand.
class XmlAttributes {
 public:
  explicit XmlAttributes(std::string_view raw) : raw_(raw) {}

  // The raw (still entity-encoded) value of the first attribute whose local
  // name is `localName`.
  std::optional<std::string_view> get(std::string_view localName) const {
    std::optional<std::string_view> found;
    visitUntil([&](std::string_view name, std::string_view value) {
      if (name != localName) return false;
      found = value;
      return true;
    });
    return found;
  }

  // Calls visit(localName, rawValue) for each attribute in order.
  template <class Visit>
  void forEach(Visit&& visit) const {
    visitUntil([&](std::string_view name, std::string_view value) {
      visit(name, value);
      return false;
    });
  }

  static bool isSpace(char c) { return isXmlSpace(c); }

 private:
  // Calls visit(localName, rawValue) for each attribute in order until it
  // returns true. Stops at the first attribute that is not well formed.
  template <class Visit>
  void visitUntil(Visit&& visit) const {
    std::size_t i = 0;
    const std::size_t n = raw_.size();
    while (i < n) {
      while (i < n && isSpace(raw_[i])) ++i;
      const std::size_t nameStart = i;
      i = findNameEnd<'=', '='>(raw_.data(), i, n);
      const std::string_view name = raw_.substr(nameStart, i - nameStart);
      while (i < n && isSpace(raw_[i])) ++i;
      if (i >= n || raw_[i] != '=') return;
      ++i;
      while (i < n && isSpace(raw_[i])) ++i;
      if (i >= n || (raw_[i] != '"' && raw_[i] != '\'')) return;
      const char quote = raw_[i];
      // Values are short: a loop beats a call to memchr.
      std::size_t close = i + 1;
      while (close < n && raw_[close] != quote) ++close;
      if (close == n) return;
      if (visit(xmlLocalName(name), raw_.substr(i + 1, close - i - 1))) return;
      i = close + 1;
    }
  }

  std::string_view raw_;
};

// The position of the first c in data[from, n), or n. Short distances (the
// usual ones inside a sheet) are walked; long ones go to memchr.
inline std::size_t findByte(const char* data, std::size_t from, std::size_t n, char c) {
  const std::size_t walkEnd = from + 16 < n ? from + 16 : n;
  for (std::size_t i = from; i < walkEnd; ++i) {
    if (data[i] == c) return i;
  }
  if (walkEnd == n) return n;
  const void* found = std::memchr(data + walkEnd, c, n - walkEnd);
  return found == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(found) - data);
}

// Appends the text of raw character data: the five predefined entities and
// character references (&#N; &#xN;) decoded, line ends normalised to LF. A
// reference that is not well formed stays as it is written; one naming no
// valid character becomes U+FFFD.
void appendXmlText(std::string& out, std::string_view raw);

// Appends character data as the scanner reports it: CDATA as it stands,
// other text decoded by appendXmlText.
inline void appendCharacterData(std::string& out, std::string_view raw, bool isCdata) {
  if (isCdata) {
    out.append(raw);
  } else {
    appendXmlText(out, raw);
  }
}

// The decoded value of an attribute, or the empty text when it is absent.
inline std::string decodedAttribute(const XmlAttributes& attributes, std::string_view localName) {
  std::string out;
  if (const auto raw = attributes.get(localName)) appendXmlText(out, *raw);
  return out;
}

// Decodes the _xHHHH_ escapes of Office Open XML strings (ECMA-376 Part 1,
// 22.9.2.19 ST_Xstring) in place: "_x000D_" is a carriage return.
void decodeXstringEscapes(std::string& text);

// Scans data[0, n) and returns how many bytes were consumed: all of them when
// atEnd, else up to the end of the last complete token. The handler gets
//   startElement(localName, XmlAttributes, selfClosing)
//   endElement(localName)               (also right after a self-closing tag)
//   text(raw, isCdata)                  (raw is entity-encoded unless CDATA)
// Comments, processing instructions and DOCTYPE are skipped; a token left
// unfinished at the very end is dropped.
template <class Handler>
std::size_t scanXml(std::string_view data, bool atEnd, Handler& handler) {
  const char* const base = data.data();
  const std::size_t n = data.size();
  std::size_t pos = 0;
  const auto incomplete = [&](std::size_t at) { return atEnd ? n : at; };
  while (pos < n) {
    if (base[pos] != '<') {
      const std::size_t at = findByte(base, pos, n, '<');
      if (at == n) {
        if (!atEnd) return pos;
        handler.text(data.substr(pos), false);
        return n;
      }
      handler.text(data.substr(pos, at - pos), false);
      pos = at;
    }
    if (pos + 1 >= n) return incomplete(pos);
    const char kind = base[pos + 1];
    if (kind == '/') {
      const std::size_t nameEnd = findNameEnd<'>', '>'>(base, pos + 2, n);
      const std::size_t close = nameEnd < n && base[nameEnd] == '>' ? nameEnd : findByte(base, nameEnd, n, '>');
      if (close == n) return incomplete(pos);
      handler.endElement(xmlLocalName(data.substr(pos + 2, nameEnd - pos - 2)));
      pos = close + 1;
      continue;
    }
    if (kind == '?') {
      const std::size_t close = data.find("?>", pos + 2);
      if (close == std::string_view::npos) return incomplete(pos);
      pos = close + 2;
      continue;
    }
    if (kind == '!') {
      const std::string_view rest = data.substr(pos);
      if (rest.size() < 9 && !atEnd) return pos;  // cannot tell the kind yet
      if (rest.substr(0, 4) == "<!--") {
        const std::size_t close = data.find("-->", pos + 4);
        if (close == std::string_view::npos) return incomplete(pos);
        pos = close + 3;
      } else if (rest.substr(0, 9) == "<![CDATA[") {
        const std::size_t close = data.find("]]>", pos + 9);
        if (close == std::string_view::npos) return incomplete(pos);
        handler.text(data.substr(pos + 9, close - pos - 9), true);
        pos = close + 3;
      } else {
        // <!DOCTYPE ...> with an optional [internal subset]: skipped whole.
        std::size_t i = pos + 2;
        int depth = 0;
        while (i < n && !(base[i] == '>' && depth == 0)) {
          if (base[i] == '[') ++depth;
          if (base[i] == ']' && depth > 0) --depth;
          ++i;
        }
        if (i >= n) return incomplete(pos);
        pos = i + 1;
      }
      continue;
    }
    // A start tag: the name, then attributes up to a '>' outside quotes.
    std::size_t i = pos + 1;
    i = findNameEnd<'>', '/'>(base, i, n);
    const std::size_t nameEnd = i;
    for (;;) {
      i = findTagByte(base, i, n);
      if (i == n || base[i] == '>') break;
      i = findByte(base, i + 1, n, base[i]);  // the closing quote
      if (i == n) break;
      ++i;
    }
    if (i >= n) return incomplete(pos);
    const bool selfClosing = i > nameEnd && base[i - 1] == '/';
    const std::string_view name = xmlLocalName(data.substr(pos + 1, nameEnd - pos - 1));
    const std::size_t attributesEnd = selfClosing ? i - 1 : i;
    handler.startElement(name, XmlAttributes(data.substr(nameEnd, attributesEnd - nameEnd)), selfClosing);
    if (selfClosing) handler.endElement(name);
    pos = i + 1;
  }
  return pos;
}

}  // namespace lpr
