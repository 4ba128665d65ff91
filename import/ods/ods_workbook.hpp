// An .ods workbook (OpenDocument spreadsheet, a ZIP package whose "mimetype"
// entry names it). Its sheet names and its cells are both in content.xml,
// so the sheet that will be chosen is read in the same pass as the names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "import/ods/data_styles.hpp"
#include "import/workbook.hpp"
#include "import/zip/zip.hpp"

namespace lpr::ods {

// The package says it is an OpenDocument spreadsheet (or its template).
bool isOpenDocumentSpreadsheet(const ZipArchive& zip);

// The bytes are a flat OpenDocument spreadsheet (.fods): one XML document.
bool isFlatOpenDocumentSpreadsheet(std::span<const std::uint8_t> bytes);

class OdsWorkbook final : public Workbook {
 public:
  // Refuses an encrypted package, then scans content.xml for the sheet
  // names, reading on the way the sheet chooseSheet will pick under these
  // settings. The bytes must outlive the object. Throws ReaderError.
  explicit OdsWorkbook(ZipArchive zip, const SheetSettings& expected = {});

  const std::vector<std::string>& sheetNames() const override { return names_; }
  // Dates are stored as dates (office:date-value); the null date of the
  // calculation settings says how numbers count as days.
  bool date1904() const override { return date1904_; }
  // The sheet read in the first pass is handed over once; any other sheet,
  // or other settings, scan content.xml again.
  CellRows readSheet(std::size_t index, const SheetSettings& settings) const override;
  // One more scan of content.xml for all of them, which stops reading
  // sheets at the first that `take` accepts.
  void readSheetsInOrder(std::size_t skipped, const SheetSettings& settings, const SheetTaker& take) const override;

 private:
  ZipArchive zip_;
  const ZipEntry* content_ = nullptr;
  DataStyles styles_;  // of styles.xml
  std::vector<std::string> names_;
  bool date1904_ = false;
  mutable std::optional<CellRows> readAhead_;
  std::size_t readAheadIndex_ = 0;
  std::uint64_t readAheadBudget_ = 0;
  std::exception_ptr readAheadFailure_;
};

}  // namespace lpr::ods
