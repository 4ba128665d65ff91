// The page's window onto the core: the one PlateListState of the page, read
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
#include <utility>
#include <vector>

#include "import/clipboard_rows.hpp"
#include "core/export_refusal.hpp"
#include "core/list_sorting.hpp"
#include "core/plate_list_state.hpp"
#include "core/plate_row.hpp"
#include "core/recovery_copy.hpp"
#include "core/text.hpp"
#include "core/user_texts.hpp"
#include "export/system_csv.hpp"
#include "import/read_plate_file.hpp"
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

lpr::MessageType messageTypeFromName(const std::string& name) {
  if (name == "ok") return lpr::MessageType::Ok;
  if (name == "error") return lpr::MessageType::Error;
  return lpr::MessageType::Info;
}

class PageState {
 public:
  // Fields.
  unsigned rowCount() const { return static_cast<unsigned>(state_.rowCount()); }
  unsigned selectedCount() const { return static_cast<unsigned>(state_.selected().size()); }
  unsigned hiddenSelectedCount() const { return static_cast<unsigned>(state_.hiddenSelectedCount()); }
  // The selected row that joined the selection first ("" without one): a
  // row just added, duplicated or pasted.
  std::string firstSelectedId() const { return state_.selected().empty() ? "" : state_.selected().front().text(); }
  std::string search() const { return state_.search(); }
  val fileName() const { return state_.fileName() ? text(*state_.fileName()) : val::null(); }
  bool dirty() const { return state_.dirty(); }
  bool dragging() const { return state_.dragging(); }
  std::string messageType() const {
    return state_.message() ? std::string(lpr::messageTypeName(state_.message()->type)) : std::string();
  }
  std::string messageText() const { return state_.message() ? state_.message()->text : std::string(); }

  bool canUndo() const { return state_.canUndo(); }
  bool canRedo() const { return state_.canRedo(); }
  bool onlyWithIssues() const { return state_.onlyWithIssues(); }
  // "plate", "card", ... for the column the list is sorted by, else "".
  std::string sortColumn() const {
    if (!state_.sortColumn()) return std::string();
    static constexpr const char* kNames[] = {"plate", "card", "owner", "start", "end", "status"};
    return kNames[static_cast<int>(*state_.sortColumn())];
  }
  bool sortDescending() const { return state_.sortDescending(); }

  // Derived values.
  unsigned issueRowCount() const { return static_cast<unsigned>(state_.issueRowCount()); }
  unsigned activeCount() const { return static_cast<unsigned>(state_.activeCount()); }
  unsigned missingCount() const { return static_cast<unsigned>(state_.missingCount()); }
  unsigned visibleCount() const { return static_cast<unsigned>(state_.visibleRows().size()); }
  double rowsRevision() const { return static_cast<double>(state_.rowsRevision()); }
  double visibleRevision() const { return static_cast<double>(state_.visibleRevision()); }

  // Position in the whole list of the shown row at index `shown`.
  unsigned visiblePosition(unsigned shown) const {
    const auto& visible = state_.visibleRows();
    return shown < visible.size() ? static_cast<unsigned>(visible[shown]) : 0u;
  }

  // Index among the shown rows of the row with this id, or -1 when hidden.
  int visibleIndexOf(const std::string& idText) const {
    const auto number = state_.numberOf(idFromText(idText));
    if (!number) return -1;
    const auto& visible = state_.visibleRows();
    const std::size_t position = *number - 1;
    // visibleRows() is in list order, so a binary search finds the position.
    std::size_t low = 0, high = visible.size();
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (visible[middle] < position)
        low = middle + 1;
      else
        high = middle;
    }
    return low < visible.size() && visible[low] == position ? static_cast<int>(low) : -1;
  }

  bool allVisibleSelected() const { return state_.allVisibleSelected(); }

  // One row at a position of the whole list, as the table draws it.
  val rowView(unsigned position) const {
    const auto& rows = state_.rows();
    if (position >= rows.size()) return val::null();
    const lpr::PlateRow& row = rows[position];
    val view = val::object();
    view.set("id", row.id.text());
    view.set("number", position + 1);
    view.set("plate", row.plate);
    view.set("card", row.card);
    view.set("owner", row.owner);
    view.set("start", row.start);
    view.set("end", row.end);
    view.set("status", row.status);
    view.set("selected", state_.isSelected(row.id));
    const auto& issues = state_.issues();
    const auto found = issues.find(row.id);
    if (found != issues.end()) {
      const std::optional<std::size_t> twin =
          found->second.plate == lpr::kPlateDuplicated ? state_.duplicateNumberOf(row.id) : std::nullopt;
      if (twin)
        view.set("plateIssue", lpr::duplicatedPlateText(*twin));
      else if (!found->second.plate.empty())
        view.set("plateIssue", text(found->second.plate));
      if (!found->second.card.empty()) view.set("cardIssue", text(found->second.card));
      if (!found->second.end.empty()) view.set("endIssue", text(found->second.end));
    }
    return view;
  }

  // The shown index of the next shown row with a validation message after
  // the shown row `from` (before it when `backwards`), wrapping round; -1
  // when no shown row has one. `from` = -1 starts before the first row.
  int nextIssueIndex(int from, bool backwards) const {
    const auto& visible = state_.visibleRows();
    const auto count = static_cast<long>(visible.size());
    if (count == 0) return -1;
    long index = from;
    if (index < 0 || index >= count) index = backwards ? count : -1;
    for (long step = 0; step < count; ++step) {
      index = backwards ? (index - 1 + count) % count : (index + 1) % count;
      if (state_.hasIssues(state_.rows()[visible[static_cast<std::size_t>(index)]].id)) return static_cast<int>(index);
    }
    return -1;
  }

  // Operations.
  // Reads a file's bytes (placed in the module's memory by the page) and, when
  // they hold plate rows, loads them. Returns the number of rows found; with
  // none the list stays as it was.
  // With `append` the rows are added after the last one instead of
  // replacing the list, and selected.
  unsigned loadFile(const std::string& name, std::uintptr_t bytesAddress, std::size_t byteCount, bool append) {
    std::vector<lpr::PlateRow> rows;
    std::optional<ReaderFailure> failure;
    try {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(bytesAddress);
      rows = lpr::readPlateFile(name, std::span<const std::uint8_t>(bytes, byteCount), &readingNote_);
    } catch (...) {
      failure = describeFailure(std::current_exception());
    }
    if (failure) throwReaderFailure(*failure);
    const auto count = static_cast<unsigned>(rows.size());
    if (count == 0) return 0;
    if (append) {
      state_.appendRows(std::move(rows));
      state_.showMessage(lpr::MessageType::Ok, lpr::appendedText(count, name));
    } else {
      state_.loadRows(std::move(rows), name);
    }
    return count;
  }

  // How the last file loaded was read, when its encoding or separator was
  // not UTF-8 with commas ("Leído como CSV separado por punto y coma, …").
  std::string readingNote() const { return readingNote_; }

  void addRow() { state_.addRow(); }

  // `changes` is an object of field names and new texts. Calls with the same
  // non-zero typing session (one focus of one field) make one history step.
  void updateRow(const std::string& idText, const val& changes, double typingSession) {
    lpr::RowChanges rowChanges;
    const auto take = [&changes](const char* field, std::optional<std::string>& into) {
      const val value = changes[field];
      if (value.isString()) into = value.as<std::string>();
    };
    take("plate", rowChanges.plate);
    take("card", rowChanges.card);
    take("owner", rowChanges.owner);
    take("start", rowChanges.start);
    take("end", rowChanges.end);
    take("status", rowChanges.status);
    state_.updateRow(idFromText(idText), rowChanges, static_cast<std::uint64_t>(typingSession));
  }

  void duplicateRow(const std::string& idText) { state_.duplicateRow(idFromText(idText)); }

  // The toolbar's "Duplicar": the member of the selection held longest.
  void duplicateFirstSelected() {
    if (state_.selected().empty()) return;
    const lpr::PlateId first = state_.selected().front();
    state_.duplicateRow(first);
  }

  void deleteRow(const std::string& idText) { state_.deleteRows({idFromText(idText)}); }

  void deleteSelected() {
    const std::vector<lpr::PlateId> ids = state_.selected();
    state_.deleteRows(ids);
  }

  void undo() { state_.undo(); }
  void redo() { state_.redo(); }

  // "Activar" / "Desactivar": the status of every selected row.
  void setSelectedStatus(const std::string& status) {
    state_.setField(state_.selected(), lpr::PlateField::Status, status);
  }

  // "Fechas…": the start and/or the end of every selected row (null leaves
  // that side alone; the empty text means no limit).
  void setSelectedDates(const val& start, const val& end) {
    std::vector<lpr::PlateListState::FieldText> texts;
    if (start.isString()) texts.push_back({lpr::PlateField::Start, start.as<std::string>()});
    if (end.isString()) texts.push_back({lpr::PlateField::End, end.as<std::string>()});
    if (!texts.empty()) state_.setFields(state_.selected(), texts);
  }

  void sortBy(const std::string& column, bool descending) {
    if (const auto field = lpr::plateFieldNamed(column)) state_.sortBy(*field, descending);
  }

  void setOnlyWithIssues(bool only) { state_.setOnlyWithIssues(only); }

  // The selected rows, in list order, as tab-separated text with a header;
  // the empty text without a selection.
  std::string copySelected() const {
    if (state_.selected().empty()) return std::string();
    std::vector<const lpr::PlateRow*> rows;
    rows.reserve(state_.selected().size());
    for (const lpr::PlateRow& row : state_.rows()) {
      if (state_.isSelected(row.id)) rows.push_back(&row);
    }
    return lpr::writeClipboardRows(rows);
  }

  // Copies the selected rows, then deletes them (one history step).
  std::string cutSelected() {
    std::string copied = copySelected();
    deleteSelected();
    return copied;
  }

  // Appends the plate rows found in pasted text, selects them and says so.
  unsigned paste(const std::string& pasted) {
    std::vector<lpr::PlateRow> rows = lpr::readClipboardRows(pasted);
    const auto count = static_cast<unsigned>(rows.size());
    if (count == 0) {
      state_.showMessage(lpr::MessageType::Error, std::string(lpr::kNoPlatesInPastedText));
      return 0;
    }
    state_.appendRows(std::move(rows));
    state_.showMessage(lpr::MessageType::Ok, lpr::pastedText(count));
    return count;
  }

  void toggleRow(const std::string& idText) { state_.toggleRow(idFromText(idText)); }
  void toggleAll(bool tick) { state_.toggleAll(tick); }
  void setSearch(const std::string& value) { state_.setSearch(value); }

  // `confirm` is called with the question and answers true to go ahead.
  void newList(const val& confirm) {
    state_.newList([&confirm](std::string_view question) { return confirm(std::string(question)).as<bool>(); });
  }

  void markExported() { state_.markExported(); }
  void showMessage(const std::string& type, const std::string& value) {
    state_.showMessage(messageTypeFromName(type), value);
  }
  void dismissMessage() { state_.dismissMessage(); }
  void setDragging(bool dragging) { state_.setDragging(dragging); }

  // The recovery copy, written over several calls so that no call holds the
  // page long: begin, then writeRecoveryRows until it gives 0, taking each
  // piece written with recoveryPiece. The page starts
  // again when rowsRevision() moved in between.
  void beginRecoveryCopy(double savedAtMilliseconds) {
    recoveryPiece_.clear();
    recoveryWriter_.emplace(state_.fileName(), static_cast<std::int64_t>(savedAtMilliseconds), state_.rowCount(),
                            recoveryPiece_);
    recoveryPosition_ = 0;
    recoveryTaken_ = false;
  }

  // Writes rows until what was written since the last piece holds at least
  // `byteBudget` bytes, or the copy is whole (the trailer after the last
  // row); gives the number of rows still to write.
  unsigned writeRecoveryRows(unsigned byteBudget) {
    if (recoveryTaken_) {
      recoveryPiece_.clear();
      recoveryTaken_ = false;
    }
    if (!recoveryWriter_) return 0;
    const auto& rows = state_.rows();
    while (recoveryPosition_ < rows.size() && recoveryPiece_.size() < byteBudget) {
      recoveryWriter_->addRow(rows[recoveryPosition_++], recoveryPiece_);
    }
    if (recoveryPosition_ == rows.size()) {
      recoveryWriter_->finish(recoveryPiece_);
      recoveryWriter_.reset();
      return 0;
    }
    return static_cast<unsigned>(rows.size() - recoveryPosition_);
  }

  // What was written since the last piece, as bytes in the module's memory:
  // valid until the next call, so the page copies them at once.
  val recoveryPiece() {
    recoveryTaken_ = true;
    return val(emscripten::typed_memory_view(recoveryPiece_.size(),
                                             reinterpret_cast<const std::uint8_t*>(recoveryPiece_.data())));
  }

  // Reads a recovery copy placed in the module's memory and keeps it for
  // restoreRecoveryCopy; gives the time it was made (milliseconds since
  // 1970), or -1 for a damaged copy, which is not kept.
  double offerRecoveryCopy(std::uintptr_t bytesAddress, std::size_t byteCount) {
    offeredCopy_ = lpr::readRecoveryCopy(std::string_view(reinterpret_cast<const char*>(bytesAddress), byteCount));
    return offeredCopy_ ? static_cast<double>(offeredCopy_->savedAtMilliseconds) : -1.0;
  }

  // The kept copy's rows and file name become the list, as unexported
  // changes; returns the number of rows.
  unsigned restoreRecoveryCopy() {
    if (!offeredCopy_) return 0;
    const auto count = static_cast<unsigned>(offeredCopy_->rows.size());
    state_.restoreRows(std::move(offeredCopy_->rows), std::move(offeredCopy_->fileName));
    offeredCopy_.reset();
    return count;
  }

  // Export.
  // Why the list may not be exported now; empty when it may.
  std::string exportRefusal() const { return lpr::exportRefusal(state_.rows().size(), state_.missingCount()); }
  std::string systemCsv() const { return lpr::writeSystemCsv(state_.rows()); }
  std::string exportFileName() const { return lpr::exportFileName(state_.fileName()); }

 private:
  lpr::PlateListState state_;
  std::string readingNote_;
  std::optional<lpr::RecoveryCopyWriter> recoveryWriter_;
  std::size_t recoveryPosition_ = 0;
  std::string recoveryPiece_;
  bool recoveryTaken_ = false;
  std::optional<lpr::RecoveryCopy> offeredCopy_;
};

std::string upperCase(const std::string& value) { return lpr::toUpperFull(value); }

// The sentences the page shares with lpr-convert, made by the core.
std::string noPlatesInFileText() { return std::string(lpr::kNoPlatesInFile); }
std::string missingPlatesText(unsigned count) { return lpr::missingPlatesText(count); }
std::string savedText(unsigned count, const std::string& fileName) { return lpr::savedText(count, fileName); }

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

}  // namespace

EMSCRIPTEN_BINDINGS(lpr_page) {
  emscripten::function("upperCase", &upperCase);
  emscripten::function("noPlatesInFileText", &noPlatesInFileText);
  emscripten::function("missingPlatesText", &missingPlatesText);
  emscripten::function("savedText", &savedText);
  emscripten::function("statusOptions", &statusOptions);
  emscripten::class_<PageState>("PageState")
      .constructor<>()
      .function("rowCount", &PageState::rowCount)
      .function("selectedCount", &PageState::selectedCount)
      .function("hiddenSelectedCount", &PageState::hiddenSelectedCount)
      .function("firstSelectedId", &PageState::firstSelectedId)
      .function("search", &PageState::search)
      .function("fileName", &PageState::fileName)
      .function("dirty", &PageState::dirty)
      .function("dragging", &PageState::dragging)
      .function("messageType", &PageState::messageType)
      .function("messageText", &PageState::messageText)
      .function("canUndo", &PageState::canUndo)
      .function("canRedo", &PageState::canRedo)
      .function("onlyWithIssues", &PageState::onlyWithIssues)
      .function("sortColumn", &PageState::sortColumn)
      .function("sortDescending", &PageState::sortDescending)
      .function("issueRowCount", &PageState::issueRowCount)
      .function("nextIssueIndex", &PageState::nextIssueIndex)
      .function("undo", &PageState::undo)
      .function("redo", &PageState::redo)
      .function("setSelectedStatus", &PageState::setSelectedStatus)
      .function("setSelectedDates", &PageState::setSelectedDates)
      .function("sortBy", &PageState::sortBy)
      .function("setOnlyWithIssues", &PageState::setOnlyWithIssues)
      .function("copySelected", &PageState::copySelected)
      .function("cutSelected", &PageState::cutSelected)
      .function("paste", &PageState::paste)
      .function("activeCount", &PageState::activeCount)
      .function("missingCount", &PageState::missingCount)
      .function("visibleCount", &PageState::visibleCount)
      .function("rowsRevision", &PageState::rowsRevision)
      .function("visibleRevision", &PageState::visibleRevision)
      .function("visiblePosition", &PageState::visiblePosition)
      .function("visibleIndexOf", &PageState::visibleIndexOf)
      .function("allVisibleSelected", &PageState::allVisibleSelected)
      .function("rowView", &PageState::rowView)
      .function("loadFile", &PageState::loadFile)
      .function("readingNote", &PageState::readingNote)
      .function("addRow", &PageState::addRow)
      .function("updateRow", &PageState::updateRow)
      .function("duplicateRow", &PageState::duplicateRow)
      .function("duplicateFirstSelected", &PageState::duplicateFirstSelected)
      .function("deleteRow", &PageState::deleteRow)
      .function("deleteSelected", &PageState::deleteSelected)
      .function("toggleRow", &PageState::toggleRow)
      .function("toggleAll", &PageState::toggleAll)
      .function("setSearch", &PageState::setSearch)
      .function("newList", &PageState::newList)
      .function("markExported", &PageState::markExported)
      .function("showMessage", &PageState::showMessage)
      .function("dismissMessage", &PageState::dismissMessage)
      .function("setDragging", &PageState::setDragging)
      .function("exportRefusal", &PageState::exportRefusal)
      .function("systemCsv", &PageState::systemCsv)
      .function("exportFileName", &PageState::exportFileName)
      .function("beginRecoveryCopy", &PageState::beginRecoveryCopy)
      .function("writeRecoveryRows", &PageState::writeRecoveryRows)
      .function("recoveryPiece", &PageState::recoveryPiece)
      .function("offerRecoveryCopy", &PageState::offerRecoveryCopy)
      .function("restoreRecoveryCopy", &PageState::restoreRecoveryCopy);
}
