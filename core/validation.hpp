// Row validation: what is wrong with each row of the whole plate list.
// Findings are data; nothing here fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/plate_row.hpp"
#include "core/plate_row_view.hpp"

namespace lpr {

inline constexpr std::string_view kPlateRequired = "La matrícula es obligatoria";
inline constexpr std::string_view kPlateDuplicated = "Matrícula duplicada";
inline constexpr std::string_view kCardNotInteger = "La tarjeta debe ser un número entero";
inline constexpr std::string_view kEndBeforeStart = "El fin debe ser posterior al inicio";
// Advice on plates the camera reads otherwise than they are written. The
// camera-form message is completed with that form ("Se leerá 1234ABC"), the
// repeated card with the other row, where the message is shown.
inline constexpr std::string_view kPlateUnreadable = "La matrícula tiene caracteres que la cámara no lee";
inline constexpr std::string_view kPlateWithoutDigits = "La matrícula no tiene cifras";
inline constexpr std::string_view kPlateCameraForm = "Se leerá";
inline constexpr std::string_view kCardRepeated = "Tarjeta repetida";

// The messages of one row; an empty view means no message for that key.
struct RowIssues {
  std::string_view plate;
  std::string_view card;
  std::string_view end;

  bool any() const { return !plate.empty() || !card.empty() || !end.empty(); }
  friend bool operator==(const RowIssues&, const RowIssues&) = default;
};

// From a row's id to its issues; only rows with at least one message.
using IssuesMap = std::unordered_map<PlateId, RowIssues, PlateIdHash>;

// A row's findings as bits, one byte a row.
enum RowFinding : std::uint8_t {
  kMissingPlate = 1,
  kDuplicatedPlate = 2,
  kBadCard = 4,
  kReversedDates = 8,
  kUnreadablePlate = 16,
  kDigitlessPlate = 32,
  kPlateNotInCameraForm = 64,
  kRepeatedCard = 128,
};

// The findings of one row that need no other row (all but a duplicated
// plate or card), given its plate key (appendPlateKey).
std::uint8_t ownFindings(const PlateRowView& row, std::string_view plateKey);

// The messages of these findings. A row shows one plate message, the most
// serious: missing, duplicated, unreadable characters, no digits, camera
// form; and one card message: not a whole number before repeated.
RowIssues issuesOf(std::uint8_t findings);

// The findings of every row of a list, by position: one byte a row.
class RowFindings {
 public:
  std::size_t size() const { return flags_.size(); }
  bool any(std::size_t index) const { return flags_[index] != 0; }
  RowIssues issues(std::size_t index) const;
  // The rows whose plate message is "La matrícula es obligatoria".
  std::size_t missingPlates() const;

 private:
  friend RowFindings validatePlateRows(const PlateRowSource& rows);
  std::vector<std::uint8_t> flags_;
};

// Validates the whole list: missing, duplicated and unreadable plates, cards
// that are not whole numbers or are repeated, ends before starts. Linear in
// the number of rows.
RowFindings validatePlateRows(const PlateRowSource& rows);

// The text plates are compared by for duplicates: the form the camera reads
// (camera_plate.hpp); empty for a missing plate.
void appendPlateKey(std::string& out, std::string_view plate);

// The text cards are compared by for repeats: trimmed; empty for none.
std::string_view cardKey(std::string_view card);

// True when the key of `plate` is `key`; `scratch` is working space.
bool plateHasKey(std::string_view plate, std::string_view key, std::string& scratch);

// The messages of one row that need no other row: a missing plate, the card
// and the dates (a duplicated plate is the list's to tell).
RowIssues ownIssues(const PlateRowView& row);

// The same findings keyed by the records' ids.
IssuesMap validateRows(const std::vector<PlateRow>& rows);

// The number of rows whose plate message is "La matrícula es obligatoria".
std::size_t countMissingPlates(const IssuesMap& issues);

// The row that each row with a duplicated plate names in its message: the
// first other row, in list order, whose plate has the same key. Given the
// positions of the rows with a duplicated plate, ascending, and a reader of
// a row's plate; returns the other row's position for each, in that order.
std::vector<std::size_t> duplicateTwins(const std::vector<std::size_t>& duplicated,
                                        const std::function<std::string_view(std::size_t)>& plateAt);

// The same for validated rows: from the position of each row with a
// duplicated plate to the position of the row its message names.
std::unordered_map<std::size_t, std::size_t> duplicateTwins(const PlateRowSource& rows, const RowFindings& findings);

// The number (1-based) of the row named by the twin of `position` in such a
// map; none when the row has no twin there.
std::optional<std::size_t> twinNumber(const std::unordered_map<std::size_t, std::size_t>& twins, std::size_t position);

// The same for the rows with a repeated card.
std::unordered_map<std::size_t, std::size_t> repeatedCardTwins(const PlateRowSource& rows, const RowFindings& findings);

}  // namespace lpr
