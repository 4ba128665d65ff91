#include "import/status_words.hpp"

#include <span>
#include <string>

#include "core/plate_row.hpp"
#include "core/text/text.hpp"
#include "import/header_titles.hpp"

namespace lpr {
namespace {

constexpr std::string_view kInactiveWords[] = {
    "inactive",      "inactiva",  "inactivo",  "0",           "no",          "false",
    "falso",         "baja",      "de baja",   "desactivada", "desactivado", "deshabilitada",
    "deshabilitado", "bloqueada", "bloqueado", "disabled",    "blocked",     "off"};
constexpr std::string_view kActiveWords[] = {"active",     "activa",     "activo",    "1",    "si",
                                             "yes",        "true",       "verdadero", "alta", "de alta",
                                             "habilitada", "habilitado", "enabled",   "on"};

bool isOneOf(std::string_view word, std::span<const std::string_view> words) {
  for (const std::string_view candidate : words) {
    if (candidate == word) return true;
  }
  return false;
}

}  // namespace

StatusReading readStatusWord(std::string_view text) {
  // The stored forms come back from every exported file: no normal form needed.
  if (text == kStatusActive) return {kStatusActive, true};
  if (text == kStatusInactive) return {kStatusInactive, true};
  std::string word;  // a status word fits the small-string buffer
  normalizeTitleInto(text, word);
  if (word.empty()) return {kStatusActive, trim(text).empty()};
  if (isOneOf(word, kInactiveWords)) return {kStatusInactive, true};
  return {kStatusActive, isOneOf(word, kActiveWords)};
}

}  // namespace lpr
