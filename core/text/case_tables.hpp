// Unicode case data behind the text rules: full upper- and lower-case
// mappings and the Cased / Case_Ignorable properties, as sorted range tables
// generated into core/case_tables.cpp by tools/gen_case_tables.py.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lpr::case_tables {

// Code points first, first + stride, ... (count of them) map to code point + delta.
struct DeltaRange {
  char32_t first;
  std::uint16_t count;
  std::uint8_t stride;
  std::int32_t delta;
};

// A code point whose mapping is several code points: kSpecialPool[offset..+length).
struct SpecialMapping {
  char32_t codePoint;
  std::uint16_t offset;
  std::uint8_t length;
};

struct CodePointRange {
  char32_t first;
  char32_t last;  // inclusive
};

extern const DeltaRange kUpperRanges[];
extern const std::size_t kUpperRangesCount;
extern const SpecialMapping kUpperSpecials[];
extern const std::size_t kUpperSpecialsCount;
extern const DeltaRange kLowerRanges[];
extern const std::size_t kLowerRangesCount;
extern const SpecialMapping kLowerSpecials[];
extern const std::size_t kLowerSpecialsCount;
extern const char32_t kSpecialPool[];
extern const std::size_t kSpecialPoolCount;
extern const CodePointRange kCasedRanges[];
extern const std::size_t kCasedRangesCount;
extern const CodePointRange kCaseIgnorableRanges[];
extern const std::size_t kCaseIgnorableRangesCount;

}  // namespace lpr::case_tables
