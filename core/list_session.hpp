// The plate list as the page works on it: the list state, the banner message
// shown above it, and the page's operations on the selection and the
// clipboard with the messages they post. The banner is no part of the list:
// it is neither history nor an input of any derived value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/plate_list_state.hpp"
#include "core/recovery_copy.hpp"

namespace lpr {

enum class MessageType { Ok, Error, Info };

// "ok", "error" or "info".
std::string_view messageTypeName(MessageType type);
// The type of that name; "info" for any other text.
MessageType messageTypeNamed(std::string_view name);

struct BannerMessage {
  MessageType type;
  std::string text;
};

inline constexpr std::string_view kNewListMessage = "Lista vacía. Añade filas o importa un Excel/CSV.";

// A row's validation messages as the table shows them.
struct RowIssueTexts {
  std::string plate;
  std::string card;
  std::string end;
};

class ListSession {
 public:
  PlateListState& list() { return list_; }
  const PlateListState& list() const { return list_; }

  const std::optional<BannerMessage>& message() const { return message_; }
  // Replaces the message shown; names and texts from a file are shown with
  // their control characters written out.
  void showMessage(MessageType type, std::string_view text);
  void dismissMessage() { message_.reset(); }

  // Rows read from the file `fileName`: they replace the list, or with
  // `append` follow its last row, selected; the banner says how many. With
  // none nothing changes. Returns the number of rows.
  std::size_t takeFileRows(std::vector<PlateRow> rows, const std::string& fileName, bool append);
  // Empties the list as PlateListState::newList does, and says so.
  void newList(const ConfirmQuestion& confirm);

  // The toolbar's "Duplicar": the member of the selection held longest.
  void duplicateFirstSelected();
  void deleteSelected();
  // "Activar" / "Desactivar": the status of every selected row.
  void setSelectedStatus(const std::string& status);
  // "Fechas…": the start and/or the end of every selected row (none leaves
  // that side alone; the empty text means no limit).
  void setSelectedDates(const std::optional<std::string>& start, const std::optional<std::string>& end);
  // Rows read from pasted text, appended and selected; the banner says how
  // many, or that the text held none. Returns the number appended.
  std::size_t pasteRows(std::vector<PlateRow> rows);

  // Reads a recovery copy and keeps it to be restored; gives when it was made
  // (milliseconds since 1970), or none for a damaged copy, which is not kept.
  std::optional<std::int64_t> offerRecoveryCopy(std::string_view bytes);
  // The kept copy's rows and file name (its control characters written
  // out) become the list, as unexported changes, and the banner's message
  // goes; returns the number of rows (0 without a copy kept).
  std::size_t restoreRecoveryCopy();

  // The messages of the row with this id, a duplicated plate naming the row
  // it repeats; all empty for a row without any.
  RowIssueTexts issueTextsOf(const PlateId& id) const;

 private:
  PlateListState list_;
  std::optional<BannerMessage> message_;
  std::optional<RecoveryCopy> offeredCopy_;
};

}  // namespace lpr
