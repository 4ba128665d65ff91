// An .xlsx workbook (ECMA-376 SpreadsheetML in a ZIP package). The package's
// relationships lead from the root to the workbook part and from it to the
// sheets, shared strings and styles; the workbook part gives the sheet names
// in tab order and the date system.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import/workbook.hpp"
#include "import/xlsx/package.hpp"
#include "import/xlsx/shared_strings.hpp"
#include "import/xlsx/styles.hpp"
#include "import/zip/zip.hpp"

namespace lpr::xlsx {

// The directory of a ZIP package, read before its format is known: a ZIP
// that says nothing else is taken for an .xlsx, so a directory that cannot
// be read is said as the .xlsx reader says it. Throws ReaderError.
ZipArchive openZipPackage(std::span<const std::uint8_t> bytes);

class XlsxWorkbook final : public Workbook {
 public:
  // Reads the directory, the workbook part and its relationships. The bytes
  // must outlive the object. Throws ReaderError.
  explicit XlsxWorkbook(std::span<const std::uint8_t> bytes);

  const std::vector<std::string>& sheetNames() const override { return names_; }
  bool date1904() const override { return date1904_; }
  // Reads the styles and shared strings the sheet needs (once for every
  // sheet read), then streams the sheet.
  CellRows readSheet(std::size_t index, const SheetSettings& settings) const override;

 private:
  void readWorkbook();
  CellRows readSheetParts(std::size_t index, const SheetSettings& settings) const;

  ZipArchive zip_;
  std::string workbookFolder_;
  std::string relationshipsPart_;
  std::vector<Relationship> relationships_;
  std::vector<std::string> names_;
  // Each sheet's relationship in relationships_, by index: the first with
  // the id the sheet names, or none.
  static constexpr std::uint32_t kNoRelationship = 0xFFFFFFFF;
  std::vector<std::uint32_t> sheetRelationships_;
  bool date1904_ = false;
  // The workbook's parts that every sheet reads, kept from the first read:
  // sheets tried one after another read them once.
  mutable std::optional<std::vector<DateDisplay>> dateStyles_;
  mutable std::optional<SharedStrings> sharedStrings_;
  mutable std::uint64_t sharedStringsBudget_ = 0;
};

}  // namespace lpr::xlsx
