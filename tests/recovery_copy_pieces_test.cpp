// The recovery copy written in pieces: joined, the pieces are the copy of the
// list as it was at the start, whatever the budget; a list changed between
// pieces ends the writing without a copy.
#include "core/recovery_copy_pieces.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace lpr {
namespace {

PlateListState listOf(std::size_t count, std::string fileName = "lista.xlsx") {
  std::vector<PlateRow> rows;
  for (std::size_t index = 0; index < count; ++index) {
    PlateFields fields;
    fields.plate = "P" + std::to_string(index);
    fields.owner = index % 3 == 0 ? "línea\npartida\t" : "Ana";
    rows.push_back(newPlateRow(std::move(fields)));
  }
  PlateListState list;
  list.loadRows(std::move(rows), std::move(fileName));
  return list;
}

// Every piece taken until the writing gives 0, joined; none when it gave up.
std::optional<std::string> writeAll(RecoveryCopyPieces& pieces, const PlateListState& list, std::size_t budget,
                                    std::size_t* calls = nullptr) {
  std::string joined;
  for (std::size_t call = 1;; ++call) {
    const auto left = pieces.writeRows(list, budget);
    joined += pieces.takePiece();
    if (!left) return std::nullopt;
    if (*left == 0) {
      if (calls) *calls = call;
      return joined;
    }
  }
}

TEST(RecoveryCopyPieces, JoinedAreTheWholeCopyAtEveryBudget) {
  // rows, byte budget
  const std::pair<std::size_t, std::size_t> cases[] = {
      {0, 1}, {1, 1}, {5, 1}, {5, 20}, {50, 64}, {50, 1 << 20}, {1000, 0}, {1000, 4096},
  };
  for (const auto& [rowCount, budget] : cases) {
    SCOPED_TRACE(std::to_string(rowCount) + " rows, budget " + std::to_string(budget));
    const PlateListState list = listOf(rowCount);
    RecoveryCopyPieces pieces;
    pieces.begin(list, 77);
    std::size_t calls = 0;
    const auto joined = writeAll(pieces, list, budget, &calls);
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(*joined, writeRecoveryCopy({list.fileName(), 77, list.rows()}));
    // A budget is met by whole rows, at least one a call: a tiny one writes a row a call, a large one all at once.
    if (budget <= 1) {
      EXPECT_EQ(calls, std::max<std::size_t>(rowCount, 1));
    }
    if (budget >= 1 << 20) {
      EXPECT_EQ(calls, 1u);
    }
  }
}

TEST(RecoveryCopyPieces, APieceNotYetTakenGrowsUntilItIs) {
  const PlateListState list = listOf(4);
  RecoveryCopyPieces pieces;
  pieces.begin(list, 1);
  EXPECT_EQ(pieces.writeRows(list, 1), std::optional<std::size_t>(3));
  // Not taken: the next row joins the same piece.
  EXPECT_EQ(pieces.writeRows(list, 1), std::optional<std::size_t>(2));
  const std::string first(pieces.takePiece());
  const auto rest = writeAll(pieces, list, 1);
  ASSERT_TRUE(rest.has_value());
  EXPECT_EQ(first + *rest, writeRecoveryCopy({list.fileName(), 1, list.rows()}));
}

TEST(RecoveryCopyPieces, ARowsChangeBetweenPiecesGivesNoCopyUntilBegunAgain) {
  PlateListState list = listOf(10);
  RecoveryCopyPieces pieces;
  pieces.begin(list, 1);
  ASSERT_GT(pieces.writeRows(list, 1).value_or(0), 0u);
  (void)pieces.takePiece();
  list.addRow();
  EXPECT_FALSE(pieces.writeRows(list, 1).has_value());
  EXPECT_TRUE(pieces.takePiece().empty());
  EXPECT_FALSE(pieces.writeRows(list, 1 << 20).has_value()) << "the writing stays given up";

  pieces.begin(list, 2);
  const auto joined = writeAll(pieces, list, 1 << 20);
  ASSERT_TRUE(joined.has_value());
  EXPECT_EQ(*joined, writeRecoveryCopy({list.fileName(), 2, list.rows()}));
  const auto copy = readRecoveryCopy(*joined);
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(copy->rows.size(), 11u);
}

TEST(RecoveryCopyPieces, NothingBegunWritesNothing) {
  const PlateListState list = listOf(3);
  RecoveryCopyPieces pieces;
  EXPECT_FALSE(pieces.writeRows(list, 100).has_value());
  EXPECT_TRUE(pieces.takePiece().empty());
}

}  // namespace
}  // namespace lpr
