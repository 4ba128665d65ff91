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

// What an import did beside the rows it gave, as the banner line tells it.
struct ImportFigures {
  std::size_t rowsLeftOut = 0;     // rows that held a value but gave no record
  std::size_t datesConverted = 0;  // start and end texts written in the stored form
  std::size_t valuesKept = 0;      // status words and dates left as they were
};

// The loaded (or appended) line followed by what else the import did:
// "18 matrículas cargadas desde Plantilla.xlsx · 2 filas omitidas · 60
// fechas convertidas · 1 valor sin reconocer"; a figure of 0 is left out.
std::string importSummaryText(std::string loadedLine, const ImportFigures& figures);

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
  // `systemCsv`: the file was the access system's own CSV, which an export
  // may write back under its own name. The banner line names the figures
  // (importSummaryText).
  std::size_t takeFileRows(std::vector<PlateRow> rows, const std::string& fileName, bool append, bool systemCsv = false,
                           const ImportFigures& figures = {});
  // Rows the import left out, added all the same: appended and selected,
  // one step; the banner says how many.
  std::size_t addLeftOutRows(std::vector<PlateRow> rows);
  // Empties the list as PlateListState::newList does, and says so.
  void newList(const ConfirmQuestion& confirm);

  // The list's own operations, each naming the history step it records
  // (action_texts.hpp) for the banner of a later undo or redo.
  void addRow();
  void updateRow(const PlateId& id, const RowChanges& changes, std::uint64_t typingSession = 0);
  void duplicateRow(const PlateId& id);
  void sortBy(PlateField column, bool descending);
  // Undo and redo say in the banner which step they took back or made again.
  void undo();
  void redo();

  // The toolbar's "Duplicar": the member of the selection held longest.
  void duplicateFirstSelected();
  // Deletes these rows, or every selected row, or (cut) every selected row
  // once copied; the banner says how many.
  void deleteRows(const std::vector<PlateId>& ids);
  void deleteSelected();
  void cutSelected();
  // "Activar" / "Desactivar": the status of every selected row; the banner
  // says how many rows changed.
  void setSelectedStatus(const std::string& status);
  // "Fechas…": the start and/or the end of every selected row (none leaves
  // that side alone; the empty text means no limit); the banner says how
  // many rows changed.
  void setSelectedDates(const std::optional<std::string>& start, const std::optional<std::string>& end);
  // Rows read from pasted text, appended and selected; the banner says how
  // many, or that the text held none. Returns the number appended.
  std::size_t pasteRows(std::vector<PlateRow> rows);

  // Reads a recovery copy and keeps it to be restored; gives when it was made
  // (milliseconds since 1970), or none for a damaged copy, which is not kept.
  std::optional<std::int64_t> offerRecoveryCopy(std::string_view bytes);
  // The offer of the kept copy as the banner shows it, at `nowMilliseconds`
  // (since 1970); empty without a copy kept.
  std::string recoveryOfferText(std::int64_t nowMilliseconds) const;
  // The kept copy's rows and file name (its control characters written
  // out) become the list, as unexported changes, and the banner's message
  // goes; returns the number of rows (0 without a copy kept).
  std::size_t restoreRecoveryCopy();

  // True while the list's file name is that of the system CSV it was read
  // from (not after another file, "Nueva lista" or an undo back to another
  // file's list): an export may then propose that very name.
  bool readFromSystemCsv() const;

  // The messages of the row with this id, a duplicated plate naming the row
  // it repeats; all empty for a row without any.
  RowIssueTexts issueTextsOf(const PlateId& id) const;

 private:
  PlateListState list_;
  std::optional<BannerMessage> message_;
  std::optional<RecoveryCopy> offeredCopy_;
  // The name of the system CSV the list was last read from.
  std::optional<std::string> systemCsvName_;

  // Deletes the rows, names the step and says so, with the texts given.
  void deleteNamed(const std::vector<PlateId>& ids, std::string (*action)(std::size_t),
                   std::string (*done)(std::size_t));
  // Names the step that an operation begun at `revisionBefore` recorded, if any.
  void nameStep(std::uint64_t revisionBefore, std::string action);
};

}  // namespace lpr
