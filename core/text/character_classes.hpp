// Unicode general categories that the text rules test characters against,
// as range tables generated into character_classes.cpp by
// tools/gen_character_classes.py.
#pragma once

namespace lpr {

// A letter of any script (general category L).
bool isLetter(char32_t codePoint);

// An invisible format character (general category Cf), such as a zero-width
// space or a soft hyphen.
bool isFormatCharacter(char32_t codePoint);

}  // namespace lpr
