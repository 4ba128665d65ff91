#include "core/camera_plate.hpp"

#include <cstdint>

#include "core/text/text.hpp"
#include "core/text/utf8.hpp"

namespace lpr {
namespace {

// Characters a plate is written with that the camera does not read.
bool isPlateSeparator(char32_t codePoint) {
  return codePoint == '-' || codePoint == '.' || codePoint == 0x00B7  // middle dot
         || (codePoint >= 0x2010 && codePoint <= 0x2015)              // hyphen .. horizontal bar
         || codePoint == 0x2212                                       // minus sign
         || isWhiteSpace(codePoint);
}

}  // namespace

void appendCameraPlate(std::string& out, std::string_view plate) {
  const auto* at = reinterpret_cast<const std::uint8_t*>(plate.data());
  const auto* const end = at + plate.size();
  while (at != end) {
    // Plain ASCII, the usual plate, goes byte by byte.
    if (*at < 0x80) {
      const char byte = static_cast<char>(*at++);
      if (isPlateSeparator(static_cast<char32_t>(byte))) continue;
      out += byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - ('a' - 'A')) : byte;
      continue;
    }
    const DecodedUtf8 decoded = decodeUtf8(at, end);
    const std::string_view character(reinterpret_cast<const char*>(at), decoded.length);
    at += decoded.length;
    if (decoded.wellFormed && isPlateSeparator(decoded.codePoint)) continue;
    appendUpperFull(out, character);
  }
}

std::string cameraPlate(std::string_view plate) {
  std::string key;
  appendCameraPlate(key, plate);
  return key;
}

}  // namespace lpr
