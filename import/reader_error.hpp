// The one failure of the import path: a file that cannot be read as what its
// name or content says. The error carries what went wrong as a kind (with the
// damage found or the part missing where that applies); what() is the
// user-facing Spanish sentence made from it in reader_error.cpp, shown as it
// stands by the page and by lpr-convert. The layers below the formats have
// errors of their own (ZipError, InflateError), which each format reader
// says as one of its kinds: an .ods is never named an Excel workbook.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace lpr {

enum class ReaderErrorKind {
  NotAWorkbook,               // neither a ZIP package nor a compound file, or no workbook in it
  Encrypted,                  // password-protected
  TooOld,                     // .xls in BIFF5 or an older generation
  DamagedPackage,             // an .xlsx whose ZIP structure or data is broken
  DamagedXls,                 // an .xls whose container or records are broken (see XlsDamage)
  IncompletePackage,          // an .xlsx that lacks a part it refers to (see part())
  CompressionUnsupported,     // an .xlsx part compressed with a method other than stored or DEFLATE
  ExpandsTooFar,              // an .xlsx part that would decompress to an outrageous size
  TooManyCells,               // a sheet with more cells than a table may hold
  SheetTooLarge,              // a sheet whose text exceeds the budget a read may expand to
  TooManyRows,                // a sheet with values past the last row a sheet may have (1,048,576)
  DamagedOds,                 // an .ods whose ZIP structure or data is broken, or without its content part
  FlatOpenDocument,           // a flat OpenDocument spreadsheet (.fods): one XML file, not a package
  OdsCompressionUnsupported,  // an .ods part compressed with a method other than stored or DEFLATE
  OdsExpandsTooFar,           // an .ods part that would decompress to an outrageous size
};

// What an .xls file was found to be missing or breaking.
enum class XlsDamage {
  Truncated,
  BadHeader,
  BadAllocationTable,
  IncompleteAllocationTable,
  SectorOutsideFile,
  SectorNotInAllocationTable,
  CircularChain,
  StreamLargerThanFile,
  StreamShorterThanDeclared,
  BadDirectory,
  CircularDirectory,
  RecordCutShort,
  CellCutShort,
  CellStyleCutShort,
  MissingSharedString,
  SheetOutsideWorkbook,
  SheetStartMisplaced,
};

class ReaderError : public std::runtime_error {
 public:
  explicit ReaderError(ReaderErrorKind kind);
  explicit ReaderError(XlsDamage damage);
  // An .xlsx package without the named part.
  static ReaderError incompletePackage(const std::string& part);

  ReaderErrorKind kind() const { return kind_; }
  std::optional<XlsDamage> damage() const { return damage_; }
  const std::string& part() const { return part_; }

 private:
  ReaderError(ReaderErrorKind kind, std::optional<XlsDamage> damage, std::string part);

  ReaderErrorKind kind_;
  std::optional<XlsDamage> damage_;
  std::string part_;
};

// The Spanish sentence for an error, as what() gives it.
std::string readerErrorMessage(ReaderErrorKind kind, std::optional<XlsDamage> damage, const std::string& part);

}  // namespace lpr
