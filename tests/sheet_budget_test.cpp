// SheetBudget: the one guard every reader spends a sheet's text and cells through.
#include "import/sheet_budget.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace lpr {
namespace {

std::optional<ReaderErrorKind> spendFailure(SheetBudget& budget, std::uint64_t text, std::uint64_t cells,
                                            std::uint64_t times) {
  try {
    budget.spend(text, cells, times);
  } catch (const ReaderError& e) {
    return e.kind();
  }
  return std::nullopt;
}

TEST(SheetBudget, SpendsUpToItsLimitsAndRefusesPastThemTakingNothing) {
  constexpr std::uint64_t kMax = SheetBudget::kUnlimited;
  struct Case {
    std::uint64_t text, cells, times;
    std::optional<ReaderErrorKind> failure;
  };
  // A budget of 100 bytes and 10 cells, 40 bytes and 4 cells already spent.
  const std::vector<Case> cases = {
      {60, 6, 1, std::nullopt},                              // exactly to both limits
      {20, 2, 3, std::nullopt},                              // a repeat, exactly
      {61, 0, 1, ReaderErrorKind::SheetTooLarge},            // one byte past
      {0, 7, 1, ReaderErrorKind::TooManyCells},              // one cell past
      {1, 1, 7, ReaderErrorKind::TooManyCells},              // cells are weighed first
      {2, 0, kMax / 2 + 1, ReaderErrorKind::SheetTooLarge},  // the product would overflow
      {0, kMax, 2, ReaderErrorKind::TooManyCells},
      {kMax, kMax, 0, std::nullopt},  // nothing times anything
  };
  for (const Case& c : cases) {
    SheetBudget budget(100, 10, ReaderErrorKind::TooManyCells);
    budget.spend(40, 4);
    EXPECT_EQ(spendFailure(budget, c.text, c.cells, c.times), c.failure) << c.text << " " << c.cells << " " << c.times;
    if (c.failure) {
      EXPECT_EQ(budget.textSpent(), 40u);
      EXPECT_EQ(budget.cellsSpent(), 4u);
    }
  }
}

TEST(SheetBudget, GivesBackWhatDroppedRowsHeldAndDefaultsToTheCsvError) {
  SheetBudget budget(10, 2);
  budget.spend(10, 2);
  EXPECT_EQ(spendFailure(budget, 0, 1, 1), ReaderErrorKind::SheetTooLarge);
  budget.giveBack(4, 1);
  EXPECT_EQ(budget.textSpent(), 6u);
  budget.spend(4, 1);
  budget.giveBack(100, 100);  // never below nothing
  EXPECT_EQ(budget.textSpent(), 0u);
  EXPECT_EQ(budget.cellsSpent(), 0u);
}

}  // namespace
}  // namespace lpr
