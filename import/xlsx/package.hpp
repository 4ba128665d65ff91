// The package layer of an .xlsx file (ECMA-376 Part 2, Open Packaging
// Conventions): parts in a ZIP archive, scanned as XML in bounded chunks,
// part names resolved against the folder of the part that names them, and
// the relationships that lead from one part to another.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import/xml/xml_scanner.hpp"
#include "import/xml/zip_part_scan.hpp"
#include "import/zip/zip.hpp"

namespace lpr::xlsx {

// Part names: "/xl/a.xml" is absolute; anything else is relative to the
// folder ("xl/") of the part that refers to it; "." and ".." segments resolved.
std::string resolvePartName(std::string_view folder, std::string_view target);

// "xl/workbook.xml" -> "xl/"; "" for a part at the root.
std::string_view folderOf(std::string_view part);

struct Relationship {
  std::string id;
  std::string type;  // the last segment of the type URI: "worksheet", "styles"...
  std::string target;
};

// The internal relationships of a relationships part; none when the package
// lacks the part.
std::vector<Relationship> readRelationships(const ZipArchive& zip, std::string_view part);

// The part a relationship of this type points at (from the folder of the
// part that owns the relationships), else the conventional name when the
// package holds it.
const ZipEntry* findRelatedPart(const ZipArchive& zip, const std::vector<Relationship>& relationships,
                                std::string_view folder, std::string_view type, std::string_view fallback);

// A decimal number of up to 18 digits and nothing else. Inline: the sheet
// scan calls it for every cell.
inline bool parseUnsigned(std::string_view text, std::uint64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

}  // namespace lpr::xlsx
