// Sort keys per column, computed once per row, then one stable sort of the
// row positions.
#include "core/list_sorting.hpp"

#include <algorithm>
#include <numeric>
#include <string>

#include "core/text.hpp"
#include "core/user_texts.hpp"

namespace lpr {
namespace {

// A row's key: its rank class first (0 numbers, 1 texts, 2 empty), then
// the number's digits or the text.
struct SortKey {
  std::uint8_t rank = 2;
  std::string text;
};

constexpr std::uint8_t kNumberRank = 0;
constexpr std::uint8_t kTextRank = 1;
constexpr std::uint8_t kEmptyRank = 2;

// "-" means no limit in a date, so it sorts with the empty dates.
bool isEmptyValue(std::string_view trimmed, PlateField column) {
  if (trimmed.empty()) return true;
  return (column == PlateField::Start || column == PlateField::End) && trimmed == "-";
}

SortKey keyOf(const PlateRow& row, PlateField column) {
  SortKey key;
  const std::string_view trimmed = trim(fieldOf(row, column));
  if (isEmptyValue(trimmed, column)) return key;
  switch (column) {
    case PlateField::Card:
      if (isAsciiDigits(trimmed)) {
        // Without leading zeros, a longer number is a larger one.
        const std::size_t first = std::min(trimmed.find_first_not_of('0'), trimmed.size() - 1);
        key.rank = kNumberRank;
        key.text = trimmed.substr(first);
        return key;
      }
      break;
    case PlateField::Start:
    case PlateField::End:
      // Date-time texts in their own form order by date as texts; others
      // (kept from an import) follow them, by text.
      key.rank = kTextRank;
      key.text = trimmed;
      return key;
    case PlateField::Status:
      key.rank = kTextRank;
      key.text = toLowerFull(statusLabel(trimmed));
      return key;
    default:
      break;
  }
  key.rank = kTextRank;
  key.text = toLowerFull(trimmed);
  return key;
}

int compareNumbers(const std::string& left, const std::string& right) {
  if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
  return left.compare(right) < 0 ? -1 : (left == right ? 0 : 1);
}

}  // namespace

std::optional<PlateField> plateFieldNamed(std::string_view name) {
  if (name == "plate") return PlateField::Plate;
  if (name == "card") return PlateField::Card;
  if (name == "owner") return PlateField::Owner;
  if (name == "start") return PlateField::Start;
  if (name == "end") return PlateField::End;
  if (name == "status") return PlateField::Status;
  return std::nullopt;
}

std::vector<std::uint32_t> sortOrder(const std::vector<PlateRow>& rows, PlateField column, bool descending) {
  std::vector<SortKey> keys;
  keys.reserve(rows.size());
  for (const PlateRow& row : rows) keys.push_back(keyOf(row, column));
  std::vector<std::uint32_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t leftIndex, std::uint32_t rightIndex) {
    const SortKey& left = keys[leftIndex];
    const SortKey& right = keys[rightIndex];
    // Empty values last whatever the direction.
    if ((left.rank == kEmptyRank) != (right.rank == kEmptyRank)) return right.rank == kEmptyRank;
    if (left.rank == kEmptyRank) return false;
    int comparison = 0;
    if (left.rank != right.rank) {
      comparison = left.rank < right.rank ? -1 : 1;
    } else if (left.rank == kNumberRank) {
      comparison = compareNumbers(left.text, right.text);
    } else {
      comparison = compareUtf16(left.text, right.text);
    }
    return descending ? comparison > 0 : comparison < 0;
  });
  return order;
}

}  // namespace lpr
