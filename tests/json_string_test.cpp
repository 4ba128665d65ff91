// The one JSON string writer: escapes, UTF-8 passed through or replaced, and
// the forms that keep a literal safe inside script text.
#include "core/text/json_string.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace lpr {
namespace {

TEST(JsonString, WritesEscapesAndUtf8) {
  // text                                literal
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"a\"b\\c\r\n\t\b\f\x01\x1f", R"("a\"b\\c\r\n\t\b\f\u0001\u001f")"},
      {std::string("nul\0in", 6), R"("nul\u0000in")"},
      {"ñ € 🚗", "\"ñ € 🚗\""},
      {"bad \xff byte", "\"bad \xEF\xBF\xBD byte\""},
      {"\xC3", "\"\xEF\xBF\xBD\""},                                  // cut-off sequence
      {"\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // one U+FFFD per byte
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // surrogate
      {"line\u2028para\u2029", R"("line\u2028para\u2029")"},         // script line ends
      {"</script><!-- a/b", R"("<\/script><!-- a/b")"},              // no closing tag
      {"/ </ <", R"("/ <\/ <")"},
  };
  for (const auto& [text, literal] : cases) {
    EXPECT_EQ(jsonString(text), literal) << text;
  }
  std::string out = "x=";
  appendJsonString(out, "1");
  EXPECT_EQ(out, "x=\"1\"");
}

}  // namespace
}  // namespace lpr
