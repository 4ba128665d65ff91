// The incremental validation against the full one: after every field edit
// of a random sequence, the tracked issues and missing count must be those
// that validating the whole list gives.
#include "core/issue_tracker.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace lpr {
namespace {

TEST(IssueTracker, RandomEditsMatchAFullValidation) {
  // Plates that share keys in other spellings (case, ends trimmed, full
  // upper-casing, no-break spaces) or are missing; cards and dates that
  // switch their own messages on and off.
  const char* const plates[] = {"AB1", "ab1", " AB1 ", "\u00A0ab1", "ß", "SS", "ss", "", "  ", "CD2", "cd2", "EF3"};
  const char* const cards[] = {"", "7", "007", "1.5", "x", " 12 "};
  const char* const dates[] = {"", "-", "2024-01-01", "2024-01-01 00:00:00", "2030-01-01 00:00:00", "02/01/2024"};
  const PlateField fields[] = {PlateField::Plate, PlateField::Plate, PlateField::Card,
                               PlateField::Start, PlateField::End,   PlateField::Owner};
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    std::mt19937 random(seed);
    const auto pick = [&random](const auto& options) { return std::string(options[random() % std::size(options)]); };
    std::vector<PlateRow> rows;
    const std::size_t count = 3 + random() % 12;
    for (std::size_t index = 0; index < count; ++index) {
      PlateFields values;
      values.plate = pick(plates);
      values.card = pick(cards);
      rows.push_back(newPlateRow(std::move(values)));
    }
    IssueTracker tracker;
    tracker.rebuild(rows);
    for (int step = 0; step < 400; ++step) {
      const std::size_t position = random() % rows.size();
      const PlateField field = fields[random() % std::size(fields)];
      std::string text = field == PlateField::Plate  ? pick(plates)
                         : field == PlateField::Card ? pick(cards)
                                                     : pick(dates);
      std::swap(fieldOf(rows[position], field), text);
      tracker.fieldChanged(rows, position, field, text);
      const IssuesMap expected = validateRows(rows);
      ASSERT_EQ(tracker.issues(), expected) << "seed " << seed << " step " << step;
      ASSERT_EQ(tracker.missingCount(), countMissingPlates(expected)) << "seed " << seed << " step " << step;
    }
  }
}

}  // namespace
}  // namespace lpr
