// Row validation in linear passes: read every row once for its plate key
// (the form the camera reads), card and dates, then find the keys that repeat.
// Findings are one byte a row; the map by id is built from them.
#include "core/validation.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/camera_plate.hpp"
#include "core/key_groups.hpp"
#include "core/text/utf8.hpp"
#include "core/text/text.hpp"

namespace lpr {
namespace {

bool isNoLimit(std::string_view date) { return date.empty() || date == "-"; }

// Marks every row whose key another row shares. Keys live in one buffer,
// row after row (`keyEnds` marks where each row's key ends), so plain ASCII
// plates cost no allocation each. The open-addressing table holds, per key,
// the first row that had it; its slots are fetched ahead of use, because on
// large lists nearly every probe would otherwise miss the cache. The hashes
// of the rows ahead wait in a small ring rather than in a list of all.
void markDuplicates(const std::string& keys, const std::vector<std::size_t>& keyEnds, std::uint8_t mark,
                    std::vector<std::uint8_t>& findings) {
  struct Slot {
    std::uint32_t shortHash;
    std::uint32_t rowPlusOne;  // 0: empty
  };
  const std::size_t rowCount = keyEnds.size();
  std::size_t capacity = 16;
  while (capacity - capacity / 4 < rowCount) capacity *= 2;  // load at most 3/4
  std::vector<Slot> slots(capacity, Slot{0, 0});
  const std::size_t mask = capacity - 1;
  const auto keyOf = [&](std::size_t row) {
    const std::size_t begin = row == 0 ? 0 : keyEnds[row - 1];
    return std::string_view(keys.data() + begin, keyEnds[row] - begin);
  };
  constexpr std::size_t kPrefetchDistance = 16;  // a power of two: the ring is indexed by row % distance
  std::uint64_t ahead[kPrefetchDistance] = {};
  const auto fetchAhead = [&](std::size_t row) {
    const std::uint64_t hash = hashKeyBytes(keyOf(row));
    ahead[row % kPrefetchDistance] = hash;
    __builtin_prefetch(&slots[static_cast<std::size_t>(hash) & mask]);
  };
  for (std::size_t row = 0; row < kPrefetchDistance && row < rowCount; ++row) fetchAhead(row);
  for (std::size_t row = 0; row < rowCount; ++row) {
    const std::uint64_t hash = ahead[row % kPrefetchDistance];
    if (row + kPrefetchDistance < rowCount) fetchAhead(row + kPrefetchDistance);
    const std::string_view key = keyOf(row);
    if (key.empty()) continue;
    const auto shortHash = static_cast<std::uint32_t>(hash >> 32);
    std::size_t index = static_cast<std::size_t>(hash) & mask;
    while (true) {
      Slot& slot = slots[index];
      if (slot.rowPlusOne == 0) {
        slot = Slot{shortHash, static_cast<std::uint32_t>(row + 1)};
        break;
      }
      if (slot.shortHash == shortHash && keyOf(slot.rowPlusOne - 1) == key) {
        findings[slot.rowPlusOne - 1] |= mark;
        findings[row] |= mark;
        break;
      }
      index = (index + 1) & mask;
    }
  }
}

// A character no camera reads: a control (NUL included), the replacement
// character a file's unreadable byte became, or a byte that is not UTF-8.
bool hasUnreadableCharacter(std::string_view plate) {
  const auto* at = reinterpret_cast<const std::uint8_t*>(plate.data());
  const auto* const end = at + plate.size();
  while (at != end) {
    if (*at < 0x80) {
      if (*at < 0x20 || *at == 0x7F) return true;
      ++at;
      continue;
    }
    const DecodedUtf8 decoded = decodeUtf8(at, end);
    if (!decoded.wellFormed || decoded.codePoint <= 0x9F || decoded.codePoint == 0xFFFD) return true;
    at += decoded.length;
  }
  return false;
}

// A spreadsheet's "sep=;" line, read as a row of the list.
bool isSeparatorLine(std::string_view plateKey) { return plateKey.starts_with("SEP="); }

bool hasDigit(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char byte) { return byte >= '0' && byte <= '9'; });
}

}  // namespace

std::uint8_t ownFindings(const PlateRowView& row, std::string_view plateKey) {
  std::uint8_t found = 0;
  // A plate of separators only ("-") is no missing plate: it does not stop
  // an export, but it reads as no digits.
  if (trimField(row.plate).empty()) {
    found |= kMissingPlate;
  } else if (hasUnreadableCharacter(row.plate) || isSeparatorLine(plateKey)) {
    found |= kUnreadablePlate;
  } else if (!hasDigit(plateKey)) {
    found |= kDigitlessPlate;
  } else if (trimField(row.plate) != plateKey) {
    found |= kPlateNotInCameraForm;
  }
  const std::string_view card = trimField(row.card);
  if (!card.empty() && !isAsciiDigits(card)) found |= kBadCard;
  const std::string_view start = trimField(row.start);
  const std::string_view end = trimField(row.end);
  if (!isNoLimit(start) && !isNoLimit(end) && compareUtf16(start, end) > 0) found |= kReversedDates;
  return found;
}

RowIssues issuesOf(std::uint8_t found) {
  RowIssues rowIssues;
  if (found & kMissingPlate) {
    rowIssues.plate = kPlateRequired;
  } else if (found & kDuplicatedPlate) {
    rowIssues.plate = kPlateDuplicated;
  } else if (found & kUnreadablePlate) {
    rowIssues.plate = kPlateUnreadable;
  } else if (found & kDigitlessPlate) {
    rowIssues.plate = kPlateWithoutDigits;
  } else if (found & kPlateNotInCameraForm) {
    rowIssues.plate = kPlateCameraForm;
  }
  if (found & kBadCard) {
    rowIssues.card = kCardNotInteger;
  } else if (found & kRepeatedCard) {
    rowIssues.card = kCardRepeated;
  }
  if (found & kReversedDates) rowIssues.end = kEndBeforeStart;
  return rowIssues;
}

void appendPlateKey(std::string& out, std::string_view plate) { appendCameraPlate(out, plate); }

std::string_view cardKey(std::string_view card) { return trimField(card); }

bool plateHasKey(std::string_view plate, std::string_view key, std::string& scratch) {
  scratch.clear();
  appendCameraPlate(scratch, plate);
  return scratch == key;
}

RowIssues ownIssues(const PlateRowView& row) {
  std::string key;
  appendPlateKey(key, row.plate);
  return issuesOf(ownFindings(row, key));
}

RowFindings validatePlateRows(const PlateRowSource& rows) {
  const std::size_t rowCount = rows.size();
  // First pass over the rows: each row's plate key (the camera form),
  // and the card and date checks, which need no other row.
  std::string keys;
  keys.reserve(rowCount * 8);  // typical plates; grows for longer ones
  std::vector<std::size_t> keyEnds(rowCount);
  std::string cards;
  cards.reserve(rowCount * 4);
  std::vector<std::size_t> cardEnds(rowCount);
  RowFindings result;
  std::vector<std::uint8_t>& findings = result.flags_;
  findings.assign(rowCount, 0);
  for (std::size_t index = 0; index < rowCount; ++index) {
    const PlateRowView row = rows.row(index);
    const std::size_t keyBegin = keys.size();
    appendPlateKey(keys, row.plate);
    keyEnds[index] = keys.size();
    findings[index] = ownFindings(row, std::string_view(keys).substr(keyBegin));
    cards += cardKey(row.card);
    cardEnds[index] = cards.size();
  }

  // Counting: every row of a group of equal keys is a duplicate.
  markDuplicates(keys, keyEnds, kDuplicatedPlate, findings);
  markDuplicates(cards, cardEnds, kRepeatedCard, findings);
  return result;
}

RowIssues RowFindings::issues(std::size_t index) const { return issuesOf(flags_[index]); }

std::size_t RowFindings::missingPlates() const {
  std::size_t missing = 0;
  for (const std::uint8_t found : flags_) {
    if (found & kMissingPlate) ++missing;
  }
  return missing;
}

IssuesMap validateRows(const std::vector<PlateRow>& rows) {
  const RowFindings findings = validatePlateRows(PlateRecordSource(rows));
  // The map, in list order; only rows with findings are read again.
  IssuesMap issues;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    if (findings.any(index)) issues.emplace(rows[index].id, findings.issues(index));
  }
  return issues;
}

std::size_t countMissingPlates(const IssuesMap& issues) {
  std::size_t missing = 0;
  for (const auto& entry : issues) {
    if (entry.second.plate == kPlateRequired) ++missing;
  }
  return missing;
}

namespace {

// The twin of each of `repeated` (positions, ascending) among them, by the key
// `appendKey` writes for a position.
std::vector<std::size_t> twinsByKey(const std::vector<std::size_t>& duplicated,
                                    const std::function<void(std::string&, std::size_t)>& appendKey) {
  // Per key, the first two rows that have it: a row names the first, or the
  // second when it is the first itself.
  struct FirstTwo {
    std::size_t first;
    std::size_t second;
  };
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::unordered_map<std::string, FirstTwo> byKey;
  byKey.reserve(duplicated.size());
  std::vector<std::string> keys(duplicated.size());
  for (std::size_t at = 0; at < duplicated.size(); ++at) {
    appendKey(keys[at], duplicated[at]);
    const auto [entry, added] = byKey.try_emplace(keys[at], FirstTwo{duplicated[at], kNone});
    if (!added && entry->second.second == kNone) entry->second.second = duplicated[at];
  }
  std::vector<std::size_t> twins(duplicated.size());
  for (std::size_t at = 0; at < duplicated.size(); ++at) {
    const FirstTwo& rows = byKey.at(keys[at]);
    twins[at] = rows.first != duplicated[at] ? rows.first : rows.second;
  }
  return twins;
}

std::unordered_map<std::size_t, std::size_t> twinsByPosition(const std::vector<std::size_t>& duplicated,
                                                             const std::vector<std::size_t>& twins) {
  std::unordered_map<std::size_t, std::size_t> byPosition;
  byPosition.reserve(duplicated.size());
  for (std::size_t at = 0; at < duplicated.size(); ++at) byPosition.emplace(duplicated[at], twins[at]);
  return byPosition;
}

}  // namespace

std::vector<std::size_t> duplicateTwins(const std::vector<std::size_t>& duplicated,
                                        const std::function<std::string_view(std::size_t)>& plateAt) {
  return twinsByKey(duplicated,
                    [&plateAt](std::string& out, std::size_t position) { appendPlateKey(out, plateAt(position)); });
}

std::unordered_map<std::size_t, std::size_t> duplicateTwins(const PlateRowSource& rows, const RowFindings& findings) {
  std::vector<std::size_t> duplicated;
  for (std::size_t index = 0; index < findings.size(); ++index) {
    if (findings.any(index) && findings.issues(index).plate == kPlateDuplicated) duplicated.push_back(index);
  }
  return twinsByPosition(
      duplicated, duplicateTwins(duplicated, [&rows](std::size_t position) { return rows.row(position).plate; }));
}

std::optional<std::size_t> twinNumber(const std::unordered_map<std::size_t, std::size_t>& twins, std::size_t position) {
  const auto twin = twins.find(position);
  if (twin == twins.end()) return std::nullopt;
  return twin->second + 1;
}

std::unordered_map<std::size_t, std::size_t> repeatedCardTwins(const PlateRowSource& rows,
                                                               const RowFindings& findings) {
  std::vector<std::size_t> repeated;
  for (std::size_t index = 0; index < findings.size(); ++index) {
    if (findings.any(index) && findings.issues(index).card == kCardRepeated) repeated.push_back(index);
  }
  return twinsByPosition(repeated, twinsByKey(repeated, [&rows](std::string& out, std::size_t position) {
                           out += cardKey(rows.row(position).card);
                         }));
}

}  // namespace lpr
