// Title normal form: only the letters that Spanish and English titles use
// survive, so that "Nº", "Núm." and "Num" all read alike.
#include "import/header_titles.hpp"

#include "core/text/text.hpp"
#include "core/text/utf8.hpp"

namespace lpr {
namespace {

// The plain letter of a lower-case accented one that titles keep; 0 for a
// character that is removed.
char plainLetter(char32_t codePoint) {
  switch (codePoint) {
    case U'á':
    case U'à':
    case U'â':
    case U'ä':
      return 'a';
    case U'é':
    case U'è':
    case U'ê':
    case U'ë':
      return 'e';
    case U'í':
    case U'ì':
    case U'î':
    case U'ï':
      return 'i';
    case U'ó':
    case U'ò':
    case U'ô':
    case U'ö':
      return 'o';
    case U'ú':
    case U'ù':
    case U'û':
    case U'ü':
      return 'u';
    case U'ñ':
      return 'n';
    case U'ç':
      return 'c';
    default:
      return 0;
  }
}

// Appends a kept character; a space only after a kept non-space, so runs
// become one and none leads.
void keep(std::string& out, char c) {
  if (c == ' ' && (out.empty() || out.back() == ' ')) return;
  out.push_back(c);
}

}  // namespace

void normalizeTitleInto(std::string_view text, std::string& out) {
  out.clear();
  const std::string_view trimmed = trim(text);
  bool ascii = true;
  for (const char c : trimmed) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    // Default lower-casing of ASCII text is ASCII lower-casing.
    for (char c : trimmed) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ') keep(out, c);
    }
  } else {
    const std::string lowered = toLowerFull(trimmed);
    const auto* at = reinterpret_cast<const std::uint8_t*>(lowered.data());
    const auto* end = at + lowered.size();
    while (at < end) {
      const DecodedUtf8 decoded = decodeUtf8(at, end);
      at += decoded.length;
      if (!decoded.wellFormed) continue;
      const char32_t c = decoded.codePoint;
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ') {
        keep(out, static_cast<char>(c));
      } else if (const char plain = plainLetter(c); plain != 0) {
        keep(out, plain);
      }
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
}

std::string normalizeTitle(std::string_view text) {
  std::string out;
  normalizeTitleInto(text, out);
  return out;
}

std::optional<PlateField> fieldOfTitle(std::string_view normalTitle) {
  if (normalTitle.empty()) return std::nullopt;
  for (const PlateFieldInfo& info : kPlateFields) {
    for (const std::string_view title : info.headerTitles) {
      if (title == normalTitle) return info.field;
    }
  }
  return std::nullopt;
}

}  // namespace lpr
