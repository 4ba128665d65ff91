// Row validation: what is wrong with each row of the whole plate list.
// Findings are data; nothing here fails.
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/plate_row.hpp"

namespace lpr {

inline constexpr std::string_view kPlateRequired = "La matrícula es obligatoria";
inline constexpr std::string_view kPlateDuplicated = "Matrícula duplicada";
inline constexpr std::string_view kCardNotInteger = "La tarjeta debe ser un número entero";
inline constexpr std::string_view kEndBeforeStart = "El fin debe ser posterior al inicio";

// The messages of one row; an empty view means no message for that key.
struct RowIssues {
  std::string_view plate;
  std::string_view card;
  std::string_view end;

  bool any() const { return !plate.empty() || !card.empty() || !end.empty(); }
};

// From a row's id to its issues; only rows with at least one message.
using IssuesMap = std::unordered_map<PlateId, RowIssues, PlateIdHash>;

// Validates the whole list: missing and duplicated plates, cards that are
// not whole numbers, ends before starts. Linear in the number of rows.
IssuesMap validateRows(const std::vector<PlateRow>& rows);

// The number of rows whose plate message is "La matrícula es obligatoria".
std::size_t countMissingPlates(const IssuesMap& issues);

}  // namespace lpr
