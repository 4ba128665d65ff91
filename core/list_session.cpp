// The page's operations on the list and the messages they post.
#include "core/list_session.hpp"

#include <utility>

#include "core/action_texts.hpp"
#include "core/recovery_offer.hpp"
#include "core/text/control_characters.hpp"
#include "core/user_texts.hpp"

namespace lpr {

// Carries out the page's actions on list_, then names the history step they made and, for most of
// them, posts a banner message. What a change would alter (the revision, the row count, a row's
// number, the action to undo) is read before list_ is called, and the result is judged by
// comparing afterwards. A recovery copy takes two calls: it is held once offered, and moved into
// the list when restored.
std::string_view messageTypeName(MessageType type) {
  switch (type) {
    case MessageType::Ok:
      return "ok";
    case MessageType::Error:
      return "error";
    case MessageType::Info:
      return "info";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new type is left out.
  return "info";
}

// The reverse of messageTypeName; an unknown name, or one in other letter case, falls back to
// Info.
MessageType messageTypeNamed(std::string_view name) {
  if (name == "ok") return MessageType::Ok;
  if (name == "error") return MessageType::Error;
  return MessageType::Info;
}

// Escaping happens here, so callers can pass text with raw file names in it. The new message
// replaces the one before.
void ListSession::showMessage(MessageType type, std::string_view text) {
  message_ = BannerMessage{type, escapeControlCharacters(text)};
}

// Naming applies to whatever step is last. If the operation recorded nothing, that step belongs to
// an earlier action, and the unchanged revision keeps its name from being overwritten.
void ListSession::nameStep(std::uint64_t revisionBefore, std::string action) {
  if (list_.history().revision() != revisionBefore) list_.nameLastStep(std::move(action));
}

namespace {

// " · N word[s] tail[s]", nothing for 0.
void appendFigure(std::string& text, std::size_t count, std::string_view word, std::string_view plural,
                  std::string_view tail) {
  if (count == 0) return;
  text += " · ";
  text += std::to_string(count);
  text += ' ';
  text += word;
  if (count != 1) text += plural;
  text += tail;
}

}  // namespace

// With 2 rows left out, 1 date converted and 3 values kept, the line gains " · 2 filas omitidas ·
// 1 fecha convertida · 3 valores sin reconocer". Figures of 0 add nothing, so a plain import keeps
// its line unchanged.
std::string importSummaryText(std::string loadedLine, const ImportFigures& figures) {
  appendFigure(loadedLine, figures.rowsLeftOut, "fila", "s", figures.rowsLeftOut == 1 ? " omitida" : " omitidas");
  appendFigure(loadedLine, figures.datesConverted, "fecha", "s",
               figures.datesConverted == 1 ? " convertida" : " convertidas");
  appendFigure(loadedLine, figures.valuesKept, "valor", "es", " sin reconocer");
  return loadedLine;
}

std::size_t ListSession::takeFileRows(std::vector<PlateRow> rows, const std::string& fileName, bool append,
                                      bool systemCsv, const ImportFigures& figures) {
  // Counted before the rows are moved away. With no rows the list, its history and the banner all
  // stay as they were.
  const std::size_t count = rows.size();
  if (count == 0) return 0;
  const std::uint64_t before = list_.history().revision();
  if (append) {
    list_.appendRows(std::move(rows));
    nameStep(before, appendAction(count, fileName));
    showMessage(MessageType::Ok, importSummaryText(appendedText(count, fileName), figures));
  } else {
    list_.loadRows(std::move(rows), fileName);
    nameStep(before, importAction(fileName));
    // Kept over other files, so that an undo back to its list finds it; a
    // template of the same name takes it away.
    if (systemCsv) {
      systemCsvName_ = fileName;
    } else if (systemCsvName_ == fileName) {
      systemCsvName_.reset();
    }
    showMessage(MessageType::Ok, importSummaryText(loadedText(count, fileName), figures));
  }
  return count;
}

std::size_t ListSession::addLeftOutRows(std::vector<PlateRow> rows) {
  const std::size_t count = rows.size();
  if (count == 0) return 0;
  list_.appendRows(std::move(rows));
  // No revision check here: at least one row was appended, and the name relies on appendRows
  // having recorded a step for it.
  list_.nameLastStep(addLeftOutAction(count));
  showMessage(MessageType::Ok,
              count == 1 ? std::string("1 fila omitida añadida") : std::to_string(count) + " filas omitidas añadidas");
  return count;
}

void ListSession::newList(const ConfirmQuestion& confirm) {
  const std::uint64_t before = list_.history().revision();
  if (!list_.newList(confirm)) return;
  nameStep(before, std::string(kNewListAction));
  showMessage(MessageType::Info, kNewListMessage);
}

void ListSession::addRow() {
  const std::uint64_t before = list_.history().revision();
  list_.addRow();
  nameStep(before, std::string(kAddRowAction));
}

void ListSession::updateRow(const PlateId& id, const RowChanges& changes, std::uint64_t typingSession) {
  const std::uint64_t before = list_.history().revision();
  list_.updateRow(id, changes, typingSession);
  if (list_.history().revision() == before) return;
  // The number is looked up after the edit; if the id has no row, the step stays without a name.
  if (const auto number = list_.numberOf(id)) list_.nameLastStep(editAction(*number));
}

void ListSession::duplicateRow(const PlateId& id) {
  // Read before the copy is made, so the action gives the number the source row had when the user
  // asked.
  const auto number = list_.numberOf(id);
  const std::uint64_t before = list_.history().revision();
  list_.duplicateRow(id);
  if (number) nameStep(before, duplicateAction(*number));
}

void ListSession::sortBy(PlateField column, bool descending) {
  const std::uint64_t before = list_.history().revision();
  list_.sortBy(column, descending);
  nameStep(before, sortAction(infoOf(column).title));
}

void ListSession::undo() {
  if (!list_.canUndo()) return;
  // A copy, not a view: undoing moves the step to the redo stack, which would leave a view into
  // its text dangling, and undoAction would then name the step before it.
  const std::string action(list_.history().undoAction());
  list_.undo();
  showMessage(MessageType::Info, undoneText(action));
}

void ListSession::redo() {
  if (!list_.canRedo()) return;
  const std::string action(list_.history().redoAction());
  list_.redo();
  showMessage(MessageType::Info, redoneText(action));
}

void ListSession::duplicateFirstSelected() {
  if (list_.selected().empty()) return;
  // Copied, so the id does not depend on the selection staying the same while the row is
  // duplicated.
  const PlateId first = list_.selected().front();
  duplicateRow(first);
}

// Counts what was really removed, not the ids given: if the list goes from 10 rows to 8, both
// texts get 2, even when ids held repeats or unknown rows. Nothing removed means no name and no
// message.
void ListSession::deleteNamed(const std::vector<PlateId>& ids, std::string (*action)(std::size_t),
                              std::string (*done)(std::size_t)) {
  const std::size_t before = list_.rowCount();
  const std::uint64_t revision = list_.history().revision();
  list_.deleteRows(ids);
  const std::size_t removed = before - list_.rowCount();
  if (removed == 0) return;
  nameStep(revision, action(removed));
  showMessage(MessageType::Ok, done(removed));
}

void ListSession::deleteRows(const std::vector<PlateId>& ids) { deleteNamed(ids, deleteAction, deletedText); }

void ListSession::deleteSelected() {
  const std::vector<PlateId> ids = list_.selected();
  deleteRows(ids);
}

void ListSession::cutSelected() {
  // A copy again, since deleting may alter the selection. Only the wording differs from a
  // deletion: the rows' text is not saved here, so whoever needs it must read it before this call.
  const std::vector<PlateId> ids = list_.selected();
  deleteNamed(ids, cutAction, cutText);
}

void ListSession::setSelectedStatus(const std::string& status) {
  if (list_.selected().empty()) return;
  // Chooses the wording only; the status text itself goes to setField as given.
  const bool active = status == kStatusActive;
  const std::size_t changed = list_.setField(list_.selected(), PlateField::Status, status);
  if (changed == 0) {
    showMessage(MessageType::Info, statusUnchangedText(active));
    return;
  }
  list_.nameLastStep(statusAction(changed, active));
  showMessage(MessageType::Ok, statusSetText(changed, active));
}

void ListSession::setSelectedDates(const std::optional<std::string>& start, const std::optional<std::string>& end) {
  // An absent date leaves its field alone, while a present but empty one is still passed on as the
  // new text. Both go in one setFields call, so a single name covers the whole change.
  std::vector<PlateListState::FieldText> texts;
  if (start) texts.push_back({PlateField::Start, *start});
  if (end) texts.push_back({PlateField::End, *end});
  if (texts.empty() || list_.selected().empty()) return;
  const std::size_t changed = list_.setFields(list_.selected(), texts);
  if (changed == 0) {
    showMessage(MessageType::Info, kDatesUnchangedText);
    return;
  }
  list_.nameLastStep(datesAction(changed));
  showMessage(MessageType::Ok, datesSetText(changed));
}

std::size_t ListSession::pasteRows(std::vector<PlateRow> rows) {
  const std::size_t count = rows.size();
  // Unlike an empty file import, an empty paste is answered with an error message.
  if (count == 0) {
    showMessage(MessageType::Error, kNoPlatesInPastedText);
    return 0;
  }
  list_.appendRows(std::move(rows));
  list_.nameLastStep(pasteAction(count));
  showMessage(MessageType::Ok, pastedText(count));
  return count;
}

// False when either name is missing. After a system CSV "a.csv" and then a template "b.csv", the
// names differ; once an undo brings "a.csv" back as the file name, they match again.
bool ListSession::readFromSystemCsv() const {
  const auto& name = list_.fileName();
  return name && systemCsvName_ && *name == *systemCsvName_;
}

std::optional<std::int64_t> ListSession::offerRecoveryCopy(std::string_view bytes) {
  // Replaces any earlier offer, so bytes that cannot be read as a copy also withdraw the one held
  // before.
  offeredCopy_ = readRecoveryCopy(bytes);
  if (!offeredCopy_) return std::nullopt;
  return offeredCopy_->savedAtMilliseconds;
}

std::string ListSession::recoveryOfferText(std::int64_t nowMilliseconds) const {
  if (!offeredCopy_) return std::string();
  // This text is returned rather than posted through showMessage, so it has to be escaped here.
  return escapeControlCharacters(recoveryOfferTextAt(offeredCopy_->fileName, offeredCopy_->rows.size(),
                                                     offeredCopy_->savedAtMilliseconds, nowMilliseconds));
}

std::size_t ListSession::restoreRecoveryCopy() {
  if (!offeredCopy_) return 0;
  const std::size_t count = offeredCopy_->rows.size();
  // The name is shown (and proposed for the export) but came from a file:
  // its control characters are written out, as in every message.
  std::optional<std::string> fileName = offeredCopy_->fileName;
  if (fileName) fileName = escapeControlCharacters(*fileName);
  const std::uint64_t before = list_.history().revision();
  list_.restoreRows(std::move(offeredCopy_->rows), std::move(fileName));
  nameStep(before, std::string(kRestoreAction));
  // The rows have been moved out, so the offer must end here; a second call then returns 0 instead
  // of restoring an empty list.
  offeredCopy_.reset();
  dismissMessage();
  return count;
}

RowIssueTexts ListSession::issueTextsOf(const PlateId& id) const {
  RowIssueTexts texts;
  const RowIssues rowIssues = list_.issuesOf(id);
  // The other row is looked up only for a duplicate, the one plate issue whose text is given a
  // twin here.
  const std::optional<std::size_t> twin =
      rowIssues.plate == kPlateDuplicated ? list_.duplicateNumberOf(id) : std::nullopt;
  const std::optional<std::size_t> number = list_.numberOf(id);
  // Row numbers start at 1, so number 3 reads rows()[2]; an id without a row gives an empty plate
  // instead of an index out of range.
  const std::string_view plate = number ? std::string_view(list_.rows()[*number - 1].plate) : std::string_view();
  texts.plate = plateIssueText(rowIssues.plate, plate, twin);
  texts.card =
      cardIssueText(rowIssues.card, rowIssues.card == kCardRepeated ? list_.cardTwinNumberOf(id) : std::nullopt);
  texts.end = rowIssues.end;
  return texts;
}

}  // namespace lpr
