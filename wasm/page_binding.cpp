// The page's window onto the core: the one list session of the page, read
// row by row so that an edit never copies the whole list across the boundary,
// plus the file reader, the system CSV writer and the text rules the view
// needs. C++ failures become JavaScript values here (see throwReaderFailure). A
// file is read within the reader budget (kSheetTextBudget, lower here than
// natively), so a refused file leaves the heap grown by little.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "import/clipboard_rows.hpp"
#include "core/export_refusal.hpp"
#include "core/list_session.hpp"
#include "core/plate_field.hpp"
#include "core/plate_row.hpp"
#include "core/recovery_copy_pieces.hpp"
#include "core/system_comparison.hpp"
#include "core/text/text.hpp"
#include "core/user_texts.hpp"
#include "export/system_csv.hpp"
#include "import/date_text.hpp"
#include "import/import_report.hpp"
#include "import/import_report_json.hpp"
#include "import/left_out_record.hpp"
#include "import/read_plate_file.hpp"
#include "import/workbook_reader.hpp"
#include "import/reader_error.hpp"

namespace {

using emscripten::val;

// A JavaScript string from UTF-8 (val of a const char* would read Latin-1).
val text(std::string_view value) { return val(std::string(value)); }

// The id of a row as the page holds it; an unknown text matches no row.
lpr::PlateId idFromText(const std::string& idText) {
  lpr::PlateId id;
  if (!lpr::PlateId::parse(idText, id)) return lpr::PlateId{};
  return id;
}

// A failure as the page sees it: a reader's own failure becomes an Error with
// the reader's message; anything else a bare text, which the page answers
// with its fallback text.
struct ReaderFailure {
  bool fromReader = false;
  std::string text;
};

ReaderFailure describeFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(std::move(failure));
  } catch (const lpr::ReaderError& error) {
    return {true, error.what()};
  } catch (const std::exception& error) {
    return {false, error.what()};
  } catch (...) {
    return {false, "unknown failure"};
  }
}

// Thrown once no C++ exception is alive: a JavaScript exception leaving a
// catch block would leave the C++ one, and what it holds, in the heap.
[[noreturn]] void throwReaderFailure(const ReaderFailure& failure) {
  if (failure.fromReader) val::global("Error").new_(failure.text).throw_();
  val(failure.text).throw_();
}

// The page's one list, the report of the last file read, and the recovery
// copy being written.
struct PageState {
  lpr::ListSession session;
  lpr::ImportReport importReport;
  lpr::RecoveryCopyPieces recoveryCopy;
  // The comparison with the system's file, while one stands.
  std::optional<lpr::SystemComparison> comparison;
  std::uint32_t comparisonsStarted = 0;

  const lpr::PlateListState& list() const { return session.list(); }
};

unsigned count(std::size_t value) { return static_cast<unsigned>(value); }

// An index as the page holds it: -1 for none.
int indexOrNone(std::optional<std::size_t> index) { return index ? static_cast<int>(*index) : -1; }

// A text of the page, or null, as an optional text.
std::optional<std::string> optionalText(const val& value) {
  if (!value.isString()) return std::nullopt;
  return value.as<std::string>();
}

// One row at a position of the whole list, as the table draws it; null past the end.
val rowView(const PageState& page, unsigned position) {
  const auto& rows = page.list().rows();
  if (position >= rows.size()) return val::null();
  const lpr::PlateRow& row = rows[position];
  val view = val::object();
  view.set("id", row.id.text());
  view.set("number", position + 1);
  for (const lpr::PlateFieldInfo& info : lpr::kPlateFields) view.set(info.name.data(), lpr::fieldOf(row, info.field));
  view.set("selected", page.list().isSelected(row.id));
  if (page.list().hasIssues(row.id)) {
    const lpr::RowIssueTexts issues = page.session.issueTextsOf(row.id);
    if (!issues.plate.empty()) view.set("plateIssue", issues.plate);
    if (!issues.card.empty()) view.set("cardIssue", issues.card);
    if (!issues.end.empty()) view.set("endIssue", issues.end);
  }
  return view;
}

// What the banner line tells of an import beside its rows.
lpr::ImportFigures importFigures(const lpr::ImportReport& report) {
  lpr::ImportFigures figures;
  figures.rowsLeftOut = report.rowsLeftOut;
  figures.datesConverted = report.datesConverted;
  figures.valuesKept = report.statusesKeptUnlisted + report.datesKeptUnlisted;
  for (const auto* kept : {&report.statusesKept, &report.datesKept}) {
    for (const lpr::KeptValue& value : *kept) figures.valuesKept += value.count;
  }
  return figures;
}

// The index in workbook order of the sheet of this name; none for a CSV
// file or a name the workbook does not hold.
std::optional<std::size_t> sheetIndexNamed(std::span<const std::uint8_t> bytes, const std::string& name) {
  const auto workbook = lpr::openWorkbook(bytes);
  const std::vector<std::string>& names = workbook->sheetNames();
  for (std::size_t index = 0; index < names.size(); ++index) {
    if (names[index] == name) return index;
  }
  return std::nullopt;
}

// The columns the user chose, from {plate, card, owner, start, end, status,
// surname, headerRow}: columns counted from 1 as the report gives them, 0
// for none.
lpr::ColumnChoice columnChoice(const val& chosen) {
  lpr::ColumnChoice choice;
  const auto columnOf = [&chosen](const char* name) {
    const val value = chosen[name];
    const int column = value.isNumber() ? value.as<int>() : 0;
    return column > 0 ? static_cast<std::size_t>(column - 1) : lpr::kNoColumn;
  };
  for (const lpr::PlateFieldInfo& info : lpr::kPlateFields) {
    choice.columns.field[static_cast<std::size_t>(info.field)] = columnOf(info.name.data());
  }
  choice.columns.surname = columnOf("surname");
  const val headerRow = chosen["headerRow"];
  choice.headerRow = headerRow.isNumber() ? static_cast<std::uint32_t>(std::max(0, headerRow.as<int>())) : 0;
  return choice;
}

// Reads a file's bytes (placed in the module's memory by the page) and, when
// they hold plate rows, loads them (with `append`, after the last row,
// selected). `sheet` (a sheet's name, or null) and `columns` (columnChoice,
// or null) read it as the user chose instead of as recognition finds.
// Returns the number of rows found; with none the list stays as it was.
unsigned loadFileAs(PageState& page, const std::string& name, std::uintptr_t bytesAddress, std::size_t byteCount,
                    bool append, const val& sheet, const val& columns) {
  std::vector<lpr::PlateRow> rows;
  std::optional<ReaderFailure> failure;
  page.importReport = lpr::ImportReport();  // a file that fails leaves no report of another
  try {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(bytesAddress), byteCount);
    lpr::ImportChoices choices;
    if (sheet.isString()) choices.sheet = sheetIndexNamed(bytes, sheet.as<std::string>());
    if (!columns.isNull() && !columns.isUndefined()) choices.columns = columnChoice(columns);
    rows = lpr::readPlateFile(name, bytes, &page.importReport, choices);
  } catch (...) {
    failure = describeFailure(std::current_exception());
  }
  if (failure) throwReaderFailure(*failure);
  const bool systemCsv =
      lpr::startsWithSystemCsvHeader(std::string_view(reinterpret_cast<const char*>(bytesAddress), byteCount));
  const std::size_t taken =
      page.session.takeFileRows(std::move(rows), name, append, systemCsv, importFigures(page.importReport));
  if (taken > 0 && !append) page.comparison.reset();  // another import ends the comparison
  return count(taken);
}

unsigned loadFile(PageState& page, const std::string& name, std::uintptr_t bytesAddress, std::size_t byteCount,
                  bool append) {
  return loadFileAs(page, name, bytesAddress, byteCount, append, val::null(), val::null());
}

// The listed left-out rows at these indexes of the report's "leftOut",
// added all the same; indexes past the list are passed over.
unsigned addLeftOutRows(PageState& page, const val& indexes) {
  std::vector<lpr::PlateRow> rows;
  const auto& leftOut = page.importReport.leftOut;
  const unsigned length = indexes["length"].as<unsigned>();
  rows.reserve(length);
  for (unsigned i = 0; i < length; ++i) {
    const val index = indexes[i];
    if (!index.isNumber()) continue;
    const double at = index.as<double>();
    if (at < 0 || at >= static_cast<double>(leftOut.size())) continue;
    rows.push_back(lpr::recordOfLeftOutRow(page.importReport, leftOut[static_cast<std::size_t>(at)]));
  }
  return count(page.session.addLeftOutRows(std::move(rows)));
}

bool refreshComparison(PageState& page);

// Reads the system's file (placed in the module's memory by the page) by the
// rules of an import, without touching the list, and compares the list with
// it from now on. Returns the number of the system's records.
unsigned compareWithSystem(PageState& page, const std::string& name, std::uintptr_t bytesAddress,
                           std::size_t byteCount) {
  std::vector<lpr::PlateRow> rows;
  std::optional<ReaderFailure> failure;
  try {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(bytesAddress);
    rows = lpr::readPlateFile(name, std::span<const std::uint8_t>(bytes, byteCount));
  } catch (...) {
    failure = describeFailure(std::current_exception());
  }
  if (failure) throwReaderFailure(*failure);
  const std::size_t found = rows.size();
  page.comparison.emplace(name, std::move(rows));
  ++page.comparisonsStarted;
  refreshComparison(page);
  return count(found);
}

// The comparison as last made: the page asks for it to be made again
// (refreshComparison) once the user pauses, not at every keystroke.
const lpr::ListComparison& followedComparison(PageState& page) { return page.comparison->current(); }

// Compares again when the list changed since the comparison was last made;
// true when it did.
bool refreshComparison(PageState& page) {
  if (!page.comparison || page.comparison->isFor(page.list().rowsRevision())) return false;
  page.comparison->follow(page.list().rows(), page.list().rowsRevision());
  return true;
}

// {systemName, added, removed, changed, unchanged, conflicts,
// removalsNeedQuestion, revision}; null without a comparison. The revision
// (of the list's rows compared) changes whenever the marks may have.
val comparisonSummary(PageState& page) {
  if (!page.comparison) return val::null();
  const lpr::ListComparison& comparison = followedComparison(page);
  val summary = val::object();
  summary.set("systemName", page.comparison->systemName());
  summary.set("added", count(comparison.added.size()));
  summary.set("removed", count(comparison.removed.size()));
  summary.set("changed", count(comparison.changed.size()));
  summary.set("unchanged", count(comparison.unchanged));
  summary.set("conflicts", count(comparison.conflicts.size()));
  summary.set("removalsNeedQuestion", page.comparison->removalsNeedQuestion());
  // Which comparison, and the revision of the rows it was made for.
  summary.set("revision", static_cast<double>(page.comparisonsStarted) * 4294967296.0 +
                              static_cast<double>(page.comparison->comparedRevision() & 0xFFFFFFFFu));
  return summary;
}

// The mark of the row at a position of the whole list: "added", "changed",
// "conflict" or "".
std::string comparisonMark(PageState& page, unsigned position) {
  if (!page.comparison) return std::string();
  const lpr::ListComparison& comparison = followedComparison(page);
  if (position >= comparison.marks.size()) return std::string();
  switch (comparison.marks[position]) {
    case lpr::ComparisonMark::Added:
      return "added";
    case lpr::ComparisonMark::Changed:
      return "changed";
    case lpr::ComparisonMark::Conflict:
      return "conflict";
    case lpr::ComparisonMark::Unchanged:
    case lpr::ComparisonMark::NoPlate:
      break;
  }
  return std::string();
}

// The changed fields of the row at a position, with the system's value:
// [{field, before}, ...]; empty for a row that is not "Cambio".
val comparisonChanges(PageState& page, unsigned position) {
  val changes = val::array();
  if (!page.comparison) return changes;
  followedComparison(page);
  if (const auto* fields = page.comparison->changesAt(position)) {
    for (const lpr::FieldChange& change : *fields) {
      val entry = val::object();
      entry.set("field", text(lpr::plateFieldName(change.field)));
      entry.set("before", change.before);
      changes.call<void>("push", entry);
    }
  }
  return changes;
}

// The positions in the whole list of the rows of one group ("added" or
// "changed"), in list order, as a Uint32Array of the page's own.
val comparisonRows(PageState& page, const std::string& group) {
  std::vector<std::uint32_t> positions;
  if (page.comparison) {
    const lpr::ListComparison& comparison = followedComparison(page);
    if (group == "added") {
      for (const std::size_t row : comparison.added) positions.push_back(static_cast<std::uint32_t>(row));
    } else if (group == "changed") {
      for (const lpr::ChangedRecord& changed : comparison.changed)
        positions.push_back(static_cast<std::uint32_t>(changed.listRow));
    }
  }
  return val::global("Uint32Array").new_(emscripten::typed_memory_view(positions.size(), positions.data()));
}

// The index-th row the export would remove, as the system has it; null past the last.
val removedRow(PageState& page, unsigned index) {
  if (!page.comparison) return val::null();
  const lpr::ListComparison& comparison = followedComparison(page);
  if (index >= comparison.removed.size()) return val::null();
  const lpr::PlateRow& row = page.comparison->systemRows()[comparison.removed[index]];
  val view = val::object();
  for (const lpr::PlateFieldInfo& info : lpr::kPlateFields) view.set(info.name.data(), lpr::fieldOf(row, info.field));
  return view;
}

// "Mantener": the index-th removed row goes back to the list as the system
// has it, after the last row, in one history step.
void keepRemoved(PageState& page, unsigned index) {
  if (!page.comparison) return;
  const lpr::ListComparison& comparison = followedComparison(page);
  if (index >= comparison.removed.size()) return;
  lpr::PlateFields fields = page.comparison->systemRows()[comparison.removed[index]];
  page.session.takeFileRows({lpr::newPlateRow(std::move(fields))}, page.comparison->systemName(), true);
}

// `changes` is an object of field names and new texts. Calls with the same
// non-zero typing session (one focus of one field) make one history step.
void updateRow(PageState& page, const std::string& idText, const val& changes, double typingSession) {
  lpr::RowChanges rowChanges;
  for (const lpr::PlateFieldInfo& info : lpr::kPlateFields) {
    lpr::fieldOf(rowChanges, info.field) = optionalText(changes[info.name.data()]);
  }
  page.session.updateRow(idFromText(idText), rowChanges, static_cast<std::uint64_t>(typingSession));
}

val systemCsvBytes(const PageState& page) {
  const std::string csv = lpr::writeSystemCsv(page.list().rows());
  return val::global("Uint8Array")
      .new_(emscripten::typed_memory_view(csv.size(), reinterpret_cast<const unsigned char*>(csv.data())));
}

// The selected rows, in list order, as tab-separated text with a header;
// the empty text without a selection.
std::string copySelected(const PageState& page) {
  if (page.list().selected().empty()) return std::string();
  return lpr::writeClipboardRows(page.list().selectedRows());
}

// The recovery copy's piece written last, as bytes in the module's memory:
// valid until the next call, so the page copies them at once.
val recoveryPiece(PageState& page) {
  const std::string_view piece = page.recoveryCopy.takePiece();
  return val(emscripten::typed_memory_view(piece.size(), reinterpret_cast<const std::uint8_t*>(piece.data())));
}

std::string upperCase(const std::string& value) { return lpr::toUpperFull(value); }

// A typed start or end read by the import's own date rule: the stored text,
// "" for no limit, null for a text that is no date.
val readDateText(const std::string& text, bool end) {
  lpr::StoredDateText buffer{};
  const lpr::DateTextReading reading =
      lpr::readDateText(text, end ? lpr::DateBound::End : lpr::DateBound::Start, buffer);
  if (reading.outcome == lpr::DateTextOutcome::NotADate) return val::null();
  return val(std::string(reading.text));
}

// The sentences the page shares with lpr-convert, made by the core.
std::string noPlatesInFileText() { return std::string(lpr::kNoPlatesInFile); }
std::string missingPlatesText(unsigned count) { return lpr::missingPlatesText(count); }
std::string savedText(unsigned count, const std::string& fileName) { return lpr::savedText(count, fileName); }
std::string comparedSavedText(unsigned count, const std::string& fileName, unsigned added, unsigned removed,
                              unsigned changed, const std::string& systemName) {
  return lpr::comparedSavedText(count, fileName, added, removed, changed, systemName);
}
std::string removalQuestionText(unsigned count) { return lpr::removalQuestionText(count); }

// The status drop-down's options in their order: [{value, label}, ...].
val statusOptions() {
  val options = val::array();
  for (const lpr::StatusOption& option : lpr::statusOptions) {
    val entry = val::object();
    entry.set("value", text(option.value));
    entry.set("label", text(option.label));
    options.call<void>("push", entry);
  }
  return options;
}

// What the page's table needs of each field, in record order (the order
// of its columns): [{name, title, kind}, ...], the kind "text", "dateTime"
// or "status".
val plateFields() {
  val fields = val::array();
  for (const lpr::PlateFieldInfo& info : lpr::kPlateFields) {
    val entry = val::object();
    entry.set("name", text(info.name));
    entry.set("title", text(info.title));
    switch (info.kind) {
      case lpr::PlateFieldKind::Text:
        entry.set("kind", text("text"));
        break;
      case lpr::PlateFieldKind::DateTime:
        entry.set("kind", text("dateTime"));
        break;
      case lpr::PlateFieldKind::Status:
        entry.set("kind", text("status"));
        break;
    }
    fields.call<void>("push", entry);
  }
  return fields;
}

}  // namespace

// One entry per name the page calls, each adapting the core's types to the
// page's (ids as text, counts as numbers, none as -1, "" or null). The
// page's declarations in ui/src/lprcore.d.ts are compared with what is
// registered here by ui/tests/binding.test.mjs.
EMSCRIPTEN_BINDINGS(lpr_page) {
  emscripten::function("upperCase", &upperCase);
  emscripten::function("readDateText", &readDateText);
  emscripten::function("noPlatesInFileText", &noPlatesInFileText);
  emscripten::function("missingPlatesText", &missingPlatesText);
  emscripten::function("savedText", &savedText);
  emscripten::function("comparedSavedText", &comparedSavedText);
  emscripten::function("removalQuestionText", &removalQuestionText);
  emscripten::function("statusOptions", &statusOptions);
  emscripten::function("plateFields", &plateFields);
  emscripten::class_<PageState>("PageState")
      .constructor<>()
      // Fields.
      .function(
          "rowCount", +[](const PageState& p) { return count(p.list().rowCount()); })
      .function(
          "selectedCount", +[](const PageState& p) { return count(p.list().selected().size()); })
      .function(
          "hiddenSelectedCount", +[](const PageState& p) { return count(p.list().hiddenSelectedCount()); })
      // The row that joined the selection first ("" without one): a row just added, duplicated or pasted.
      .function(
          "firstSelectedId",
          +[](const PageState& p) { return p.list().selected().empty() ? "" : p.list().selected().front().text(); })
      .function(
          "search", +[](const PageState& p) { return p.list().search(); })
      .function(
          "fileName",
          +[](const PageState& p) { return p.list().fileName() ? text(*p.list().fileName()) : val::null(); })
      .function(
          "dirty", +[](const PageState& p) { return p.list().dirty(); })
      .function(
          "messageType",
          +[](const PageState& p) {
            return p.session.message() ? std::string(lpr::messageTypeName(p.session.message()->type)) : "";
          })
      .function(
          "messageText", +[](const PageState& p) { return p.session.message() ? p.session.message()->text : ""; })
      .function(
          "canUndo", +[](const PageState& p) { return p.list().canUndo(); })
      .function(
          "canRedo", +[](const PageState& p) { return p.list().canRedo(); })
      .function(
          "onlyWithIssues", +[](const PageState& p) { return p.list().onlyWithIssues(); })
      .function(
          "sortColumn",
          +[](const PageState& p) {
            return p.list().sortColumn() ? std::string(lpr::plateFieldName(*p.list().sortColumn())) : "";
          })
      .function(
          "sortDescending", +[](const PageState& p) { return p.list().sortDescending(); })
      // Derived values.
      .function(
          "issueRowCount", +[](const PageState& p) { return count(p.list().issueRowCount()); })
      .function(
          "activeCount", +[](const PageState& p) { return count(p.list().activeCount()); })
      .function(
          "missingCount", +[](const PageState& p) { return count(p.list().missingCount()); })
      .function(
          "visibleCount", +[](const PageState& p) { return count(p.list().visibleRows().size()); })
      .function(
          "allVisibleSelected", +[](const PageState& p) { return p.list().allVisibleSelected(); })
      .function(
          "rowsRevision", +[](const PageState& p) { return static_cast<double>(p.list().rowsRevision()); })
      .function(
          "visibleRevision", +[](const PageState& p) { return static_cast<double>(p.list().visibleRevision()); })
      .function(
          "visiblePosition",
          +[](const PageState& p, unsigned shown) {
            const auto& visible = p.list().visibleRows();
            return shown < visible.size() ? count(visible[shown]) : 0u;
          })
      .function(
          "visibleIndexOf", +[](const PageState& p,
                                const std::string& id) { return indexOrNone(p.list().visibleIndexOf(idFromText(id))); })
      .function(
          "nextIssueIndex",
          +[](const PageState& p, int from, bool backwards) {
            const auto start = from < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(from));
            return indexOrNone(p.list().nextIssueIndex(start, backwards));
          })
      .function("rowView", &rowView)
      .function(
          "readingNote", +[](const PageState& p) { return p.importReport.readingNote; })
      // What the last file read did, as JSON text (import/import_report_json.hpp).
      .function(
          "importReportJson",
          +[](const PageState& p) {
            std::string json;
            lpr::appendReportJson(json, p.importReport);
            return json;
          })
      // The message of a file without records: what was read and looked for.
      .function(
          "noPlatesFoundText", +[](const PageState& p) { return lpr::noPlatesFoundText(p.importReport); })
      // Operations.
      .function("loadFile", &loadFile)
      .function("loadFileAs", &loadFileAs)
      .function("addLeftOutRows", &addLeftOutRows)
      // The comparison with the system's file.
      .function("compareWithSystem", &compareWithSystem)
      .function(
          "endComparison", +[](PageState& p) { p.comparison.reset(); })
      .function("refreshComparison", &refreshComparison)
      .function("comparisonSummary", &comparisonSummary)
      .function("comparisonMark", &comparisonMark)
      .function("comparisonRows", &comparisonRows)
      .function("comparisonChanges", &comparisonChanges)
      .function("removedRow", &removedRow)
      .function("keepRemoved", &keepRemoved)
      .function(
          "addRow", +[](PageState& p) { p.session.addRow(); })
      .function("updateRow", &updateRow)
      .function(
          "duplicateRow", +[](PageState& p, const std::string& id) { p.session.duplicateRow(idFromText(id)); })
      .function(
          "duplicateFirstSelected", +[](PageState& p) { p.session.duplicateFirstSelected(); })
      .function(
          "deleteRow", +[](PageState& p, const std::string& id) { p.session.deleteRows({idFromText(id)}); })
      .function(
          "deleteSelected", +[](PageState& p) { p.session.deleteSelected(); })
      .function(
          "undo", +[](PageState& p) { p.session.undo(); })
      .function(
          "redo", +[](PageState& p) { p.session.redo(); })
      .function(
          "setSelectedStatus", +[](PageState& p, const std::string& status) { p.session.setSelectedStatus(status); })
      .function(
          "setSelectedDates",
          +[](PageState& p, const val& start, const val& end) {
            p.session.setSelectedDates(optionalText(start), optionalText(end));
          })
      .function(
          "sortBy",
          +[](PageState& p, const std::string& column, bool descending) {
            if (const auto field = lpr::plateFieldNamed(column)) p.session.sortBy(*field, descending);
          })
      .function(
          "setOnlyWithIssues", +[](PageState& p, bool only) { p.session.list().setOnlyWithIssues(only); })
      .function("copySelected", &copySelected)
      // Copies the selected rows, then deletes them (one history step).
      .function(
          "cutSelected",
          +[](PageState& p) {
            std::string copied = copySelected(p);
            p.session.cutSelected();
            return copied;
          })
      // Appends the plate rows found in pasted text, selects them and says so.
      .function(
          "paste",
          +[](PageState& p, const std::string& pasted) {
            return count(p.session.pasteRows(lpr::readClipboardRows(pasted)));
          })
      .function(
          "toggleRow", +[](PageState& p, const std::string& id) { p.session.list().toggleRow(idFromText(id)); })
      .function(
          "toggleAll", +[](PageState& p, bool tick) { p.session.list().toggleAll(tick); })
      .function(
          "setSearch", +[](PageState& p, const std::string& search) { p.session.list().setSearch(search); })
      // `confirm` is called with the question and answers true to go ahead.
      .function(
          "newList",
          +[](PageState& p, const val& confirm) {
            p.session.newList(
                [&confirm](std::string_view question) { return confirm(std::string(question)).as<bool>(); });
            if (p.list().rowCount() == 0) p.comparison.reset();  // "Nueva lista" ends the comparison
          })
      .function(
          "markExported", +[](PageState& p) { p.session.list().markExported(); })
      .function(
          "showMessage",
          +[](PageState& p, const std::string& type, const std::string& message) {
            p.session.showMessage(lpr::messageTypeNamed(type), message);
          })
      .function(
          "dismissMessage", +[](PageState& p) { p.session.dismissMessage(); })
      // Export: why the list may not be exported now (empty when it may), the file and its name.
      .function(
          "exportRefusal",
          +[](const PageState& p) { return lpr::exportRefusal(p.list().rowCount(), p.list().missingCount()); })
      // The system CSV as its UTF-8 bytes, in a Uint8Array of the page's own: a
      // save hands bytes on, so the text is never decoded into a string.
      .function("systemCsvBytes", &systemCsvBytes)
      .function(
          "exportFileName",
          +[](const PageState& p) { return lpr::exportFileName(p.list().fileName(), p.session.readFromSystemCsv()); })
      // The recovery copy, written over several calls so that none holds the page long.
      .function(
          "beginRecoveryCopy",
          +[](PageState& p, double savedAtMilliseconds) {
            p.recoveryCopy.begin(p.list(), static_cast<std::int64_t>(savedAtMilliseconds));
          })
      // Rows still to write (0: whole), or -1 when the rows changed since the copy began.
      .function(
          "writeRecoveryRows",
          +[](PageState& p, unsigned byteBudget) {
            const auto left = p.recoveryCopy.writeRows(p.list(), byteBudget);
            return left ? static_cast<int>(*left) : -1;
          })
      .function("recoveryPiece", &recoveryPiece)
      // Reads a copy placed in the module's memory and keeps it; its time (ms since 1970), or -1 when damaged.
      .function(
          "offerRecoveryCopy",
          +[](PageState& p, std::uintptr_t bytesAddress, std::size_t byteCount) {
            const auto savedAt =
                p.session.offerRecoveryCopy(std::string_view(reinterpret_cast<const char*>(bytesAddress), byteCount));
            return savedAt ? static_cast<double>(*savedAt) : -1.0;
          })
      .function(
          "recoveryOfferText",
          +[](const PageState& p, double nowMilliseconds) {
            return p.session.recoveryOfferText(static_cast<std::int64_t>(nowMilliseconds));
          })
      .function(
          "restoreRecoveryCopy", +[](PageState& p) { return count(p.session.restoreRecoveryCopy()); });
}
