// An .xls workbook: a BIFF8 workbook stream inside an OLE compound file, with
// its globals (sheet list, shared strings, date styles, date system) read at
// once and each sheet read on demand.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "import/workbook.hpp"
#include "import/xls/biff8_workbook.hpp"
#include "import/xls/compound_file.hpp"

namespace lpr::biff8 {

class XlsWorkbook final : public Workbook {
 public:
  // Opens the compound file and reads the workbook globals. A compound file
  // that holds an encrypted .xlsx package (EncryptedPackage) fails with the
  // password message, one with only a BIFF5 "Book" stream as too old. The
  // bytes must outlive the object. Throws ReaderError.
  explicit XlsWorkbook(std::span<const std::uint8_t> bytes);

  const std::vector<std::string>& sheetNames() const override { return names_; }
  bool date1904() const override { return globals_.date1904; }
  CellRows readSheet(std::size_t index, const SheetSettings& settings) const override;

 private:
  StreamBytes stream_;
  WorkbookGlobals globals_;
  std::vector<std::string> names_;
};

}  // namespace lpr::biff8
