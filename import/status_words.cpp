/*
 * Turns a status cell's text into one of two constants, with a flag saying whether the text was
 * recognised. The stored forms are compared first, short ASCII words are then lower-cased in a
 * stack buffer, and the rest are normalised as titles. Both paths look through the inactive words
 * before the active ones, and an unrecognised word still comes out as active.
 */
#include "import/status_words.hpp"

#include <algorithm>
#include <span>
#include <string>

#include "core/plate_row.hpp"
#include "core/text/text.hpp"
#include "import/header_titles.hpp"

namespace lpr {
namespace {

// Entries must be in lower case, because the comparison is exact and the text is lower-cased
// before it. Entries with a space, such as "de baja", can match only after title normalisation.
constexpr std::string_view kInactiveWords[] = {
    "inactive",      "inactiva",  "inactivo",  "0",           "no",          "false",
    "falso",         "baja",      "de baja",   "desactivada", "desactivado", "deshabilitada",
    "deshabilitado", "bloqueada", "bloqueado", "disabled",    "blocked",     "off"};
constexpr std::string_view kActiveWords[] = {"active",     "activa",     "activo",    "1",    "si",
                                             "yes",        "true",       "verdadero", "alta", "de alta",
                                             "habilitada", "habilitado", "enabled",   "on"};

// Also the size of the stack buffer in readStatusWord, so the length test there must come before
// the copy. The longest listed word, "deshabilitada", has 13 letters and fits.
constexpr std::size_t kShortWord = 16;

bool isAsciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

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
  // The usual cell, a short ASCII word, lower-cased in place: no normal
  // form to build.
  const std::string_view trimmedText = trim(text);
  if (trimmedText.size() <= kShortWord && std::all_of(trimmedText.begin(), trimmedText.end(), isAsciiLetterOrDigit)) {
    char lowered[kShortWord];
    for (std::size_t i = 0; i < trimmedText.size(); ++i) {
      const char c = trimmedText[i];
      lowered[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::string_view word(lowered, trimmedText.size());
    if (word.empty()) return {kStatusActive, true};
    // The usual words first.
    if (word == "activo" || word == "activa") return {kStatusActive, true};
    if (word == "inactivo" || word == "inactiva" || word == "baja") return {kStatusInactive, true};
    if (isOneOf(word, kInactiveWords)) return {kStatusInactive, true};
    return {kStatusActive, isOneOf(word, kActiveWords)};
  }
  std::string word;
  normalizeTitleInto(text, word);
  // Text that normalises to nothing counts as active, but as known only if it was blank.
  if (word.empty()) return {kStatusActive, trim(text).empty()};
  if (isOneOf(word, kInactiveWords)) return {kStatusInactive, true};
  return {kStatusActive, isOneOf(word, kActiveWords)};
}

}  // namespace lpr
