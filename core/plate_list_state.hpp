// The one plate list being edited, with its selection, search text, file
// name, unexported-changes flag, banner message and dragging flag, its
// operations, and the values derived from it (recomputed only when their
// inputs change).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/plate_row.hpp"
#include "core/validation.hpp"

namespace lpr {

enum class MessageType { Ok, Error, Info };

// "ok", "error" or "info".
std::string_view messageTypeName(MessageType type);

struct BannerMessage {
  MessageType type;
  std::string text;
};

// The changed fields of one updateRow call; fields left empty stay as they are.
struct RowChanges {
  std::optional<std::string> plate;
  std::optional<std::string> card;
  std::optional<std::string> owner;
  std::optional<std::string> start;
  std::optional<std::string> end;
  std::optional<std::string> status;
};

// The user-interface layer's yes/no question, answered true to go ahead.
using ConfirmQuestion = std::function<bool(std::string_view question)>;

inline constexpr std::string_view kNewListQuestion = "Hay cambios sin exportar. ¿Empezar una lista vacía?";
inline constexpr std::string_view kNewListMessage = "Lista vacía. Añade filas o importa un Excel/CSV.";

class PlateListState {
 public:
  // Fields.
  const std::vector<PlateRow>& rows() const { return rows_; }
  const std::vector<PlateId>& selected() const { return selectedOrder_; }  // in joining order
  bool isSelected(const PlateId& id) const { return selectedSet_.count(id) != 0; }
  const std::string& search() const { return search_; }
  const std::optional<std::string>& fileName() const { return fileName_; }
  bool dirty() const { return dirty_; }
  const std::optional<BannerMessage>& message() const { return message_; }
  bool dragging() const { return dragging_; }

  // Derived values.
  const IssuesMap& issues() const;
  std::size_t missingCount() const;
  const std::vector<std::size_t>& visibleRows() const;  // positions in rows(), list order
  std::optional<std::size_t> numberOf(const PlateId& id) const;  // 1-based position
  std::size_t activeCount() const;
  std::size_t rowCount() const { return rows_.size(); }

  // Bumped whenever rows() changes (content or order), and whenever
  // visibleRows() may have changed, so views can tell what to redraw.
  std::uint64_t rowsRevision() const { return rowsRevision_; }
  std::uint64_t visibleRevision() const { return visibleRevision_; }

  // Operations.
  void loadRows(std::vector<PlateRow> rows, std::string fileName);
  void addRow();
  void updateRow(const PlateId& id, const RowChanges& changes);
  void duplicateRow(const PlateId& id);
  void deleteRows(const std::vector<PlateId>& ids);
  void toggleRow(const PlateId& id);
  void toggleAll(bool tick);
  void setSearch(std::string text);
  void newList(const ConfirmQuestion& confirm);
  void markDirty();
  void markExported();
  void showMessage(MessageType type, std::string text);
  void dismissMessage();
  void setDragging(bool dragging);

 private:
  // Rows were replaced, inserted or removed: every derived value is stale.
  void rowsChanged();
  // The searched fields of the row at `position` changed: keeps the visible
  // rows up to date without filtering the whole list again.
  void rowContentChanged(std::size_t position);
  bool matchesSearch(const PlateRow& row) const;
  void clearSelection();
  void selectOnly(const PlateId& id);
  const std::unordered_map<PlateId, std::size_t, PlateIdHash>& positions() const;
  std::optional<std::size_t> positionOf(const PlateId& id) const;

  std::vector<PlateRow> rows_;
  std::vector<PlateId> selectedOrder_;
  std::unordered_set<PlateId, PlateIdHash> selectedSet_;
  std::string search_;
  std::string searchKey_;  // search_ trimmed and lower-cased
  std::optional<std::string> fileName_;
  bool dirty_ = false;
  std::optional<BannerMessage> message_;
  bool dragging_ = false;

  std::uint64_t rowsRevision_ = 0;
  std::uint64_t visibleRevision_ = 0;

  // Caches of the derived values, rebuilt on first read after a change.
  mutable bool issuesStale_ = true;
  mutable IssuesMap issues_;
  mutable std::size_t missingCount_ = 0;
  mutable bool positionsStale_ = true;
  mutable std::unordered_map<PlateId, std::size_t, PlateIdHash> positions_;
  mutable bool visibleStale_ = true;
  mutable std::vector<std::size_t> visible_;
  mutable std::string searchScratch_;
  mutable bool activeStale_ = true;
  mutable std::size_t activeCount_ = 0;
};

}  // namespace lpr
