// The lookup by name of ZIP entries and relationships: the first of equal
// names, names absent, and an empty list.
#include "import/name_index.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lpr {
namespace {

// Builds an index over a list of names and compares each lookup with the position expected. The
// index gets a count and a callback from position to name, and find is handed the callback again,
// so the vector behind it must stay alive and unchanged throughout.
TEST(NameIndex, FindsTheFirstOfEqualNames) {
  const std::vector<std::string> names = {"xl/workbook.xml", "a", "", "xl/workbook.xml", "b", "a"};
  const auto nameOf = [&](std::size_t i) { return std::string_view(names[i]); };
  const NameIndex index(names.size(), nameOf);
  const struct {
    const char* name;
    std::optional<std::size_t> found;
  } cases[] = {{"xl/workbook.xml", 0},           {"a", 1}, {"", 2}, {"b", 4}, {"c", std::nullopt},
               {"XL/workbook.xml", std::nullopt}};
  // Matching is exact: "a" stands at 1 and 5 and gives 1, the empty string is an ordinary name,
  // and a different case is absent.
  for (const auto& c : cases) EXPECT_EQ(index.find(c.name, nameOf), c.found) << c.name;
}

TEST(NameIndex, ManyNamesAndNone) {
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) names.push_back("xl/worksheets/sheet" + std::to_string(i) + ".xml");
  const auto nameOf = [&](std::size_t i) { return std::string_view(names[i]); };
  const NameIndex index(names.size(), nameOf);
  // These names are all different, so each must return its own position.
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(index.find(names[i], nameOf), i);
  EXPECT_EQ(index.find("xl/worksheets/sheet5000.xml", nameOf), std::nullopt);
  EXPECT_EQ(NameIndex().find("a", nameOf), std::nullopt);
  EXPECT_EQ(NameIndex(0, nameOf).find("a", nameOf), std::nullopt);
}

}  // namespace
}  // namespace lpr
