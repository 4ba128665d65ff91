// Control characters from a file written out in messages, and nothing else
// touched.
#include "core/text/control_characters.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lpr {
namespace {

TEST(EscapeControlCharacters, C0DelAndC1BecomeHexEscapes) {
  using std::string_literals::operator""s;
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      // text                                   shown
      {"", ""},
      {"Matrícula 1234ABC \\ ñ €", "Matrícula 1234ABC \\ ñ €"},   // nothing to escape
      {"\x1B]0;title\x07\x1B[2J", "\\x1B]0;title\\x07\\x1B[2J"},  // a terminal title, then a clear
      {"a\tb\r\nc\0d"s, "a\\x09b\\x0D\\x0Ac\\x00d"},
      {"\x7F", "\\x7F"},
      {"\xC2\x80 \xC2\x85 \xC2\x9B", "\\x80 \\x85 \\x9B"},  // C1 controls, U+009B is a CSI
      {"\xC2\xA0\xC2\x9F", "\xC2\xA0\\x9F"},                // U+00A0 is no control
      {"\x85\xC2", "\x85\xC2"},                             // bytes that are no character stay
  };
  for (const auto& c : cases) EXPECT_EQ(escapeControlCharacters(c.text), c.shown) << testing::PrintToString(c.text);
}

}  // namespace
}  // namespace lpr
