// The incremental validation against the full one: after every field edit
// of a random sequence, the tracked issues, counts and the rows that
// duplicated plates name must be those that validating the whole list gives.
#include "core/issue_tracker.hpp"

#include "core/plate_row_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace lpr {
namespace {

TEST(IssueTracker, RandomEditsMatchAFullValidation) {
  // Plates that share keys in other spellings (case, ends trimmed, full
  // upper-casing, no-break spaces, hyphens and dots inside) or are missing,
  // without digits or unreadable; cards that repeat in other spellings, and
  // cards and dates that switch their own messages on and off.
  const char* const plates[] = {"AB1", "ab1", " AB1 ", "\u00A0ab1", "A-B.1", "ß",   "SS",       "ss",
                                "",    "  ",  "-",     "CD2",       "cd2",   "EF3", "E\uFFFD3", "sep=;"};
  const char* const cards[] = {"", "7", "007", "1.5", "x", " 12 ", "12", "7 "};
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
    RowHandles handles;
    handles.assign(rows);
    // Handles that are not the positions, as after a sort.
    std::vector<std::uint32_t> reversed(rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index)
      reversed[index] = static_cast<std::uint32_t>(rows.size() - 1 - index);
    std::reverse(rows.begin(), rows.end());
    handles.reorder(reversed);
    IssueTracker tracker;
    tracker.rebuild(rows, handles);
    for (int step = 0; step < 400; ++step) {
      const std::size_t position = random() % rows.size();
      const PlateField field = fields[random() % std::size(fields)];
      std::string text = field == PlateField::Plate  ? pick(plates)
                         : field == PlateField::Card ? pick(cards)
                                                     : pick(dates);
      std::swap(fieldOf(rows[position], field), text);
      tracker.fieldChanged(handles.handleAt(position), rows[position], field, text);
      const RowFindings expected = validatePlateRows(PlateRecordSource(rows));
      const auto twins = duplicateTwins(PlateRecordSource(rows), expected);
      const auto cardTwins = repeatedCardTwins(PlateRecordSource(rows), expected);
      std::size_t withIssues = 0;
      for (std::size_t at = 0; at < rows.size(); ++at) {
        const std::uint32_t handle = handles.handleAt(at);
        ASSERT_EQ(tracker.issuesOf(handle), expected.issues(at)) << "seed " << seed << " step " << step;
        ASSERT_EQ(tracker.hasIssues(handle), expected.any(at)) << "seed " << seed << " step " << step;
        const auto twin = twins.find(at);
        ASSERT_EQ(tracker.duplicateTwinOf(handle, handles),
                  twin == twins.end() ? std::nullopt : std::optional<std::size_t>(twin->second))
            << "seed " << seed << " step " << step;
        const auto cardTwin = cardTwins.find(at);
        ASSERT_EQ(tracker.cardTwinOf(handle, handles),
                  cardTwin == cardTwins.end() ? std::nullopt : std::optional<std::size_t>(cardTwin->second))
            << "seed " << seed << " step " << step;
        withIssues += expected.any(at) ? 1 : 0;
      }
      ASSERT_EQ(tracker.issueRowCount(), withIssues) << "seed " << seed << " step " << step;
      ASSERT_EQ(tracker.missingCount(), expected.missingPlates()) << "seed " << seed << " step " << step;
    }
  }
}

}  // namespace
}  // namespace lpr
