// Sort keys per column, computed once per row as byte strings whose plain
// byte order is the column's order; then the rows are sorted by the first
// eight bytes of their keys, and only rows that tie there are sorted again
// by the next eight, and so on. Long texts that share their beginnings (an
// owner column of "Propietario ...", equal dates) cost a few passes of
// integer comparisons rather than text comparisons at every step.
#include "core/list_sorting.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/text/text.hpp"
#include "core/user_texts.hpp"
#include "core/text/utf8.hpp"

namespace lpr {
namespace {

// A row's value is a number (a card of digits), a text, or empty.
constexpr std::uint8_t kNumberRank = 0;
constexpr std::uint8_t kTextRank = 1;
constexpr std::uint8_t kEmptyRank = 2;

// "-" means no limit in a date, so it sorts with the empty dates.
bool isEmptyValue(std::string_view trimmed, const PlateFieldInfo& column) {
  if (trimmed.empty()) return true;
  return column.kind == PlateFieldKind::DateTime && trimmed == "-";
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// Rewrites the UTF-8 text appended from `from` on so that its bytes order as
// its UTF-16 code units do (see compareUtf16): the leads of U+E000..U+FFFF
// (EE, EF) move above those of the characters past U+FFFF (F0..F4), whose
// first unit is a surrogate; each byte of an invalid sequence, which orders
// as the lone unit 0xDC00 + byte, becomes F5 and the byte, in between.
void orderBytesAsUtf16(std::string& buffer, std::size_t from) {
  if (isAscii(std::string_view(buffer).substr(from))) return;
  const std::string text = buffer.substr(from);
  buffer.resize(from);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* const end = bytes + text.size();
  while (bytes != end) {
    const std::uint8_t lead = *bytes;
    const Utf8Sequence sequence = measureUtf8Sequence(bytes, end);
    if (!sequence.wellFormed) {
      buffer.push_back(static_cast<char>(0xF5));
      buffer.push_back(static_cast<char>(lead));
      ++bytes;
      continue;
    }
    buffer.push_back(static_cast<char>(lead == 0xEE ? 0xF6 : (lead == 0xEF ? 0xF7 : lead)));
    buffer.append(reinterpret_cast<const char*>(bytes + 1), sequence.length - 1);
    bytes += sequence.length;
  }
}

// Appends the text lower-cased, its bytes in UTF-16 order.
void appendLowerKey(std::string& buffer, std::string_view text) {
  const std::size_t from = buffer.size();
  if (isAscii(text)) {
    // The full lower-case mapping of ASCII is the ASCII one.
    buffer.resize(from + text.size());
    std::transform(text.begin(), text.end(), buffer.begin() + static_cast<std::ptrdiff_t>(from),
                   [](char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : byte; });
    return;
  }
  appendLowerFull(buffer, text);
  orderBytesAsUtf16(buffer, from);
}

// Appends the key of a non-empty trimmed value and returns its rank.
std::uint8_t appendKey(std::string& buffer, std::string_view trimmed, const PlateFieldInfo& column) {
  if (column.orderedAsNumber && isAsciiDigits(trimmed)) {
    // Without leading zeros, a longer number is a larger one: the digit
    // count first (one byte below 255, else 255 and four bytes), then the
    // digits.
    const std::string_view digits = trimmed.substr(std::min(trimmed.find_first_not_of('0'), trimmed.size() - 1));
    if (digits.size() < 0xFF) {
      buffer.push_back(static_cast<char>(digits.size()));
    } else {
      buffer.push_back(static_cast<char>(0xFF));
      for (int shift = 24; shift >= 0; shift -= 8) buffer.push_back(static_cast<char>(digits.size() >> shift));
    }
    buffer += digits;
    return kNumberRank;
  }
  switch (column.kind) {
    case PlateFieldKind::DateTime: {
      // Date-time texts in their own form order by date as texts; others
      // (kept from an import) follow them, by text.
      const std::size_t from = buffer.size();
      buffer += trimmed;
      orderBytesAsUtf16(buffer, from);
      return kTextRank;
    }
    case PlateFieldKind::Status:
      appendLowerKey(buffer, statusLabel(trimmed));
      return kTextRank;
    case PlateFieldKind::Text:
      break;
  }
  appendLowerKey(buffer, trimmed);
  return kTextRank;
}

// Where a row's key lies in the buffer of all keys.
struct KeySpan {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// A row being sorted, with the part of its key compared at the current depth.
struct Item {
  std::uint64_t chunk = 0;  // eight key bytes from the depth on, big-endian, zero-padded
  std::uint32_t row = 0;
  std::uint8_t group = 0;  // the rank, in the direction's order; empty values last
  std::uint8_t tail = 0;   // key bytes from the depth on, 9 standing for more than 8
};

void readChunk(Item& item, const KeySpan& key, std::string_view keys, std::uint32_t depth) {
  const std::uint32_t left = key.length > depth ? key.length - depth : 0;
  std::uint64_t chunk = 0;
  for (std::uint32_t at = 0; at < 8; ++at) {
    const auto byte = at < left ? static_cast<unsigned char>(keys[key.offset + depth + at]) : 0u;
    chunk = (chunk << 8) | byte;
  }
  item.chunk = chunk;
  item.tail = static_cast<std::uint8_t>(std::min<std::uint32_t>(left, 9));
}

bool sameKeyPart(const Item& left, const Item& right) {
  return left.group == right.group && left.chunk == right.chunk && left.tail == right.tail;
}

}  // namespace

std::vector<std::uint32_t> sortOrder(const std::vector<PlateRow>& rows, PlateField field, bool descending) {
  const PlateFieldInfo& column = infoOf(field);
  std::string buffer;
  buffer.reserve(rows.size() * 12);
  std::vector<KeySpan> keys(rows.size());
  std::vector<Item> items(rows.size());
  for (std::size_t index = 0; index < rows.size(); ++index) {
    Item& item = items[index];
    item.row = static_cast<std::uint32_t>(index);
    const std::string_view trimmed = trim(fieldOf(rows[index], field));
    if (isEmptyValue(trimmed, column)) {
      item.group = kEmptyRank;
      continue;
    }
    keys[index].offset = static_cast<std::uint32_t>(buffer.size());
    const std::uint8_t rank = appendKey(buffer, trimmed, column);
    keys[index].length = static_cast<std::uint32_t>(buffer.size() - keys[index].offset);
    // Numbers before texts ascending, after them descending.
    item.group = descending ? static_cast<std::uint8_t>(kTextRank - rank) : rank;
  }
  const std::string_view keyBytes = buffer;
  for (Item& item : items) readChunk(item, keys[item.row], keyBytes, 0);

  // Equal keys keep their order: the row index decides last, in either direction.
  const auto before = [descending](const Item& left, const Item& right) {
    if (left.group != right.group) return left.group < right.group;
    if (left.chunk != right.chunk) return (left.chunk < right.chunk) != descending;
    if (left.tail != right.tail) return (left.tail < right.tail) != descending;
    return left.row < right.row;
  };
  const auto sortRange = [&](std::size_t begin, std::size_t end) {
    // Rows that tie are in row order already; often the whole range does.
    const auto first = items.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = items.begin() + static_cast<std::ptrdiff_t>(end);
    if (!std::is_sorted(first, last, before)) std::sort(first, last, before);
  };

  // Ranges of rows whose keys tied in every byte read so far and go on.
  struct Tie {
    std::size_t begin, end;
    std::uint32_t depth;
  };
  std::vector<Tie> ties;
  const auto findTies = [&](std::size_t begin, std::size_t end, std::uint32_t depth) {
    for (std::size_t at = begin; at < end;) {
      std::size_t next = at + 1;
      while (next < end && sameKeyPart(items[at], items[next])) ++next;
      if (next - at > 1 && items[at].tail > 8) ties.push_back({at, next, depth + 8});
      at = next;
    }
  };
  sortRange(0, items.size());
  findTies(0, items.size(), 0);
  while (!ties.empty()) {
    const Tie tie = ties.back();
    ties.pop_back();
    for (std::size_t at = tie.begin; at < tie.end; ++at) readChunk(items[at], keys[items[at].row], keyBytes, tie.depth);
    sortRange(tie.begin, tie.end);
    findTies(tie.begin, tie.end, tie.depth);
  }

  std::vector<std::uint32_t> order;
  order.reserve(items.size());
  for (const Item& item : items) order.push_back(item.row);
  return order;
}

}  // namespace lpr
