// The page's operations on the list and the messages they post.
#include "core/list_session.hpp"

#include <utility>

#include "core/text/control_characters.hpp"
#include "core/user_texts.hpp"

namespace lpr {

std::string_view messageTypeName(MessageType type) {
  switch (type) {
    case MessageType::Ok:
      return "ok";
    case MessageType::Error:
      return "error";
    case MessageType::Info:
      return "info";
  }
  return "info";
}

MessageType messageTypeNamed(std::string_view name) {
  if (name == "ok") return MessageType::Ok;
  if (name == "error") return MessageType::Error;
  return MessageType::Info;
}

void ListSession::showMessage(MessageType type, std::string_view text) {
  message_ = BannerMessage{type, escapeControlCharacters(text)};
}

std::size_t ListSession::takeFileRows(std::vector<PlateRow> rows, const std::string& fileName, bool append) {
  const std::size_t count = rows.size();
  if (count == 0) return 0;
  if (append) {
    list_.appendRows(std::move(rows));
    showMessage(MessageType::Ok, appendedText(count, fileName));
  } else {
    list_.loadRows(std::move(rows), fileName);
    showMessage(MessageType::Ok, loadedText(count, fileName));
  }
  return count;
}

void ListSession::newList(const ConfirmQuestion& confirm) {
  if (list_.newList(confirm)) showMessage(MessageType::Info, kNewListMessage);
}

void ListSession::duplicateFirstSelected() {
  if (list_.selected().empty()) return;
  const PlateId first = list_.selected().front();
  list_.duplicateRow(first);
}

void ListSession::deleteSelected() {
  const std::vector<PlateId> ids = list_.selected();
  list_.deleteRows(ids);
}

void ListSession::setSelectedStatus(const std::string& status) {
  list_.setField(list_.selected(), PlateField::Status, status);
}

void ListSession::setSelectedDates(const std::optional<std::string>& start, const std::optional<std::string>& end) {
  std::vector<PlateListState::FieldText> texts;
  if (start) texts.push_back({PlateField::Start, *start});
  if (end) texts.push_back({PlateField::End, *end});
  if (!texts.empty()) list_.setFields(list_.selected(), texts);
}

std::size_t ListSession::pasteRows(std::vector<PlateRow> rows) {
  const std::size_t count = rows.size();
  if (count == 0) {
    showMessage(MessageType::Error, kNoPlatesInPastedText);
    return 0;
  }
  list_.appendRows(std::move(rows));
  showMessage(MessageType::Ok, pastedText(count));
  return count;
}

std::optional<std::int64_t> ListSession::offerRecoveryCopy(std::string_view bytes) {
  offeredCopy_ = readRecoveryCopy(bytes);
  if (!offeredCopy_) return std::nullopt;
  return offeredCopy_->savedAtMilliseconds;
}

std::size_t ListSession::restoreRecoveryCopy() {
  if (!offeredCopy_) return 0;
  const std::size_t count = offeredCopy_->rows.size();
  // The name is shown (and proposed for the export) but came from a file:
  // its control characters are written out, as in every message.
  std::optional<std::string> fileName = offeredCopy_->fileName;
  if (fileName) fileName = escapeControlCharacters(*fileName);
  list_.restoreRows(std::move(offeredCopy_->rows), std::move(fileName));
  offeredCopy_.reset();
  dismissMessage();
  return count;
}

RowIssueTexts ListSession::issueTextsOf(const PlateId& id) const {
  RowIssueTexts texts;
  const RowIssues rowIssues = list_.issuesOf(id);
  const std::optional<std::size_t> twin =
      rowIssues.plate == kPlateDuplicated ? list_.duplicateNumberOf(id) : std::nullopt;
  texts.plate = twin ? duplicatedPlateText(*twin) : std::string(rowIssues.plate);
  texts.card = rowIssues.card;
  texts.end = rowIssues.end;
  return texts;
}

}  // namespace lpr
