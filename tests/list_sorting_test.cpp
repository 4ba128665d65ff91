// Sorting by a column: text order by UTF-16 code units after trimming and
// lower-casing, cards by number, dates by date, empty values last in both
// directions, equal keys in their earlier order.
#include "core/list_sorting.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/text/text.hpp"

namespace lpr {
namespace {

std::vector<std::string> sorted(const std::vector<std::string>& texts, PlateField column, bool descending) {
  std::vector<PlateRow> rows;
  for (const std::string& text : texts) {
    PlateRow plateRow;
    fieldOf(plateRow, column) = text;
    rows.push_back(plateRow);
  }
  std::vector<std::string> result;
  for (const std::uint32_t index : sortOrder(rows, column, descending)) result.push_back(texts[index]);
  return result;
}

TEST(ListSorting, OrdersEachColumnByItsKind) {
  struct Case {
    PlateField column;
    bool descending;
    std::vector<std::string> input, expected;
  };
  const Case cases[] = {
      // Text: trimmed, lower-cased, UTF-16 code units ("\U0001F600" sorts
      // before "\uFF21" in UTF-16, after it by code point); empty last.
      {PlateField::Owner,
       false,
       {"beta", "", " Alfa", "alfa2", "\uFF21", "\U0001F600", "Ñu", "zeta"},
       {" Alfa", "alfa2", "beta", "zeta", "Ñu", "\U0001F600", "\uFF21", ""}},
      {PlateField::Owner, true, {"b", " ", "a", "c"}, {"c", "b", "a", " "}},
      {PlateField::Plate, false, {"1234abc", "1234ABC", "0999ZZZ"}, {"0999ZZZ", "1234abc", "1234ABC"}},
      // Cards: numbers by value (leading zeros and length), then texts, then empty.
      {PlateField::Card,
       false,
       {"10", "9", "", "x1", "007", "100000000000000000000", "2"},
       {"2", "007", "9", "10", "100000000000000000000", "x1", ""}},
      {PlateField::Card, true, {"10", "9", "", "x1", "2"}, {"x1", "10", "9", "2", ""}},
      // Dates: the date-time form orders by date; "-" is no limit, last.
      {PlateField::End,
       false,
       {"-", "2025-01-01 00:00:00", "", "2024-12-31 23:59:59", "31/12/2023"},
       {"2024-12-31 23:59:59", "2025-01-01 00:00:00", "31/12/2023", "-", ""}},
      {PlateField::Start,
       true,
       {"2024-01-01 00:00:00", "-", "2026-01-01 00:00:00"},
       {"2026-01-01 00:00:00", "2024-01-01 00:00:00", "-"}},
      // Status by its shown label: "Activa" before "Inactiva".
      {PlateField::Status, false, {"Inactive", "Active", "Inactive"}, {"Active", "Inactive", "Inactive"}},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(sorted(testCase.input, testCase.column, testCase.descending), testCase.expected);
  }
}

TEST(ListSorting, EqualKeysKeepTheirOrderInBothDirections) {
  std::vector<PlateRow> rows;
  for (const char* owner : {"b", "A", "a", "B", "a "}) {
    PlateRow plateRow;
    plateRow.owner = owner;
    rows.push_back(plateRow);
  }
  EXPECT_EQ(sortOrder(rows, PlateField::Owner, false), (std::vector<std::uint32_t>{1, 2, 4, 0, 3}));
  EXPECT_EQ(sortOrder(rows, PlateField::Owner, true), (std::vector<std::uint32_t>{0, 3, 1, 2, 4}));
}

// The order one comparison at a time, as the rules read: empty last, then
// (cards) numbers by value before texts, texts by compareUtf16 of their
// trimmed, lower-cased form; equal keys in their earlier order.
std::vector<std::uint32_t> referenceOrder(const std::vector<std::string>& texts, bool cards, bool descending) {
  struct Key {
    int rank;  // 0 number, 1 text, 2 empty
    std::string text;
  };
  std::vector<Key> keys;
  for (const std::string& text : texts) {
    const std::string_view trimmed = trim(text);
    if (trimmed.empty()) {
      keys.push_back({2, ""});
    } else if (cards && isAsciiDigits(trimmed)) {
      keys.push_back({0, std::string(trimmed.substr(std::min(trimmed.find_first_not_of('0'), trimmed.size() - 1)))});
    } else {
      keys.push_back({1, toLowerFull(trimmed)});
    }
  }
  std::vector<std::uint32_t> order(texts.size());
  for (std::uint32_t index = 0; index < order.size(); ++index) order[index] = index;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t leftIndex, std::uint32_t rightIndex) {
    const Key& left = keys[leftIndex];
    const Key& right = keys[rightIndex];
    if ((left.rank == 2) != (right.rank == 2)) return right.rank == 2;
    if (left.rank == 2) return false;
    int comparison = 0;
    if (left.rank != right.rank) {
      comparison = left.rank < right.rank ? -1 : 1;
    } else if (left.rank == 0 && left.text.size() != right.text.size()) {
      comparison = left.text.size() < right.text.size() ? -1 : 1;
    } else {
      comparison = compareUtf16(left.text, right.text);
    }
    return descending ? comparison > 0 : comparison < 0;
  });
  return order;
}

TEST(ListSorting, MatchesOneComparisonAtATimeOnAwkwardTexts) {
  // Pieces whose UTF-8 byte order is not their UTF-16 order (U+E000 and up
  // against characters past U+FFFF, broken sequences ordering as lone
  // 0xDC00 + byte), case pairs, white space, and long shared beginnings
  // that reach past eight and sixteen bytes.
  const std::vector<std::string> pieces = {
      "a",
      "A",
      "b",
      "z",
      "0",
      "9",
      " ",
      "\t",
      "\xC2\xA0",
      "\xC3\xB1",
      "\xC3\x91",
      "\xCE\xA3",
      "\xCF\x82",
      "\xEE\x80\x80",
      "\xEF\xBC\xA1",
      "\xF0\x9F\x98\x80",
      "\xED\x9F\xBF",
      "\xE2\x82",
      "\xFF",
      "\x80",
      "\xC3",
      "\xF5",
      "\xED\xA0\x80",
      std::string(1, '\0'),
      "propietario ",
      "2024-01-01 00:00:00",
  };
  const std::vector<std::string> digitPieces = {"0", "1", "5", "9", "00", "123", std::string(250, '7')};
  std::mt19937 random(20240611);
  const auto pick = [&random](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  std::vector<std::string> texts, cards;
  for (int index = 0; index < 3000; ++index) {
    std::string text, card;
    const int length = std::uniform_int_distribution<int>(0, 7)(random);
    for (int piece = 0; piece < length; ++piece) text += pick(pieces);
    texts.push_back(text);
    for (int piece = 0; piece < length; ++piece) card += pick(index % 3 == 0 ? pieces : digitPieces);
    cards.push_back(card);
  }
  for (const bool descending : {false, true}) {
    std::vector<PlateRow> rows(texts.size());
    for (std::size_t index = 0; index < texts.size(); ++index) {
      rows[index].owner = texts[index];
      rows[index].card = cards[index];
    }
    EXPECT_EQ(sortOrder(rows, PlateField::Owner, descending), referenceOrder(texts, false, descending));
    EXPECT_EQ(sortOrder(rows, PlateField::Card, descending), referenceOrder(cards, true, descending));
  }
}

TEST(ListSorting, ColumnNames) {
  EXPECT_EQ(plateFieldNamed("plate"), PlateField::Plate);
  EXPECT_EQ(plateFieldNamed("status"), PlateField::Status);
  EXPECT_FALSE(plateFieldNamed("number").has_value());
}

}  // namespace
}  // namespace lpr
