// Sort keys per column, computed once per row, then one stable sort of the
// row positions.
#include "core/list_sorting.hpp"

#include <algorithm>
#include <string>

#include "core/text.hpp"
#include "core/user_texts.hpp"

namespace lpr {
namespace {

// A row's key: its rank class (0 numbers, 1 texts, 2 empty), its text (the
// number's digits without leading zeros, or the lower-cased text) in one
// buffer for all rows, and the first eight bytes of that text as a number
// that orders most pairs without reading the texts.
struct SortKey {
  std::uint64_t prefix = 0;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  std::uint32_t index = 0;
  std::uint8_t rank = 2;
  // The prefix orders as the text does: UTF-8 bytes below 0xEE order as
  // UTF-16 code units; a number's prefix holds its length and first digits.
  bool prefixOrders = true;
};

constexpr std::uint8_t kNumberRank = 0;
constexpr std::uint8_t kTextRank = 1;
constexpr std::uint8_t kEmptyRank = 2;

// "-" means no limit in a date, so it sorts with the empty dates.
bool isEmptyValue(std::string_view trimmed, PlateField column) {
  if (trimmed.empty()) return true;
  return (column == PlateField::Start || column == PlateField::End) && trimmed == "-";
}

void appendKeyText(std::string& buffer, std::string_view trimmed, PlateField column, std::uint8_t& rank) {
  rank = kTextRank;
  switch (column) {
    case PlateField::Card:
      if (isAsciiDigits(trimmed)) {
        // Without leading zeros, a longer number is a larger one.
        rank = kNumberRank;
        buffer += trimmed.substr(std::min(trimmed.find_first_not_of('0'), trimmed.size() - 1));
        return;
      }
      break;
    case PlateField::Start:
    case PlateField::End:
      // Date-time texts in their own form order by date as texts; others
      // (kept from an import) follow them, by text.
      buffer += trimmed;
      return;
    case PlateField::Status:
      appendLowerFull(buffer, statusLabel(trimmed));
      return;
    default:
      break;
  }
  appendLowerFull(buffer, trimmed);
}

SortKey keyOf(const PlateRow& row, PlateField column, std::uint32_t index, std::string& buffer) {
  SortKey key;
  key.index = index;
  const std::string_view trimmed = trim(fieldOf(row, column));
  if (isEmptyValue(trimmed, column)) return key;
  key.offset = static_cast<std::uint32_t>(buffer.size());
  appendKeyText(buffer, trimmed, column, key.rank);
  key.length = static_cast<std::uint32_t>(buffer.size() - key.offset);
  const std::string_view text = std::string_view(buffer).substr(key.offset, key.length);
  std::size_t byteCount = 8;
  if (key.rank == kNumberRank) {
    // The digit count first, so that longer numbers come after.
    key.prefix = static_cast<std::uint64_t>(std::min<std::size_t>(text.size(), 255));
    byteCount = 7;
  }
  for (std::size_t at = 0; at < byteCount; ++at) {
    const auto byte = at < text.size() ? static_cast<unsigned char>(text[at]) : 0u;
    if (byte >= 0xEE) key.prefixOrders = false;
    key.prefix = (key.prefix << 8) | byte;
  }
  return key;
}

int compareNumbers(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
  const int comparison = left.compare(right);
  return comparison < 0 ? -1 : (comparison == 0 ? 0 : 1);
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
  std::string buffer;
  buffer.reserve(rows.size() * 12);
  for (std::size_t index = 0; index < rows.size(); ++index) {
    keys.push_back(keyOf(rows[index], column, static_cast<std::uint32_t>(index), buffer));
  }
  const std::string_view texts = buffer;
  // Equal keys keep their order: the row index decides last, in either direction.
  std::sort(keys.begin(), keys.end(), [texts, descending](const SortKey& left, const SortKey& right) {
    // Empty values last whatever the direction.
    if ((left.rank == kEmptyRank) != (right.rank == kEmptyRank)) return right.rank == kEmptyRank;
    int comparison = 0;
    if (left.rank == kEmptyRank) {
      comparison = 0;
    } else if (left.rank != right.rank) {
      comparison = left.rank < right.rank ? -1 : 1;
    } else if (left.prefix != right.prefix && left.prefixOrders && right.prefixOrders) {
      comparison = left.prefix < right.prefix ? -1 : 1;
    } else {
      const std::string_view leftText = texts.substr(left.offset, left.length);
      const std::string_view rightText = texts.substr(right.offset, right.length);
      comparison = left.rank == kNumberRank ? compareNumbers(leftText, rightText) : compareUtf16(leftText, rightText);
    }
    if (comparison != 0) return descending ? comparison > 0 : comparison < 0;
    return left.index < right.index;
  });
  std::vector<std::uint32_t> order;
  order.reserve(keys.size());
  for (const SortKey& key : keys) order.push_back(key.index);
  return order;
}

}  // namespace lpr
