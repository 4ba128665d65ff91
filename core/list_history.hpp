// The undo and redo history of the plate list, kept as changes rather than
// copies of the list. Every change is stored so that applying it again
// reverses it: a field edit swaps the stored text with the list's, a row set
// moves rows out of or back into the list, a reordering keeps its inverse,
// and a replaced list swaps with the current one. Undo and redo both apply
// the change; since they run strictly in order, the positions a change
// stores are those of the list it is applied to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/plate_field.hpp"
#include "core/plate_row.hpp"

namespace lpr {

// Texts of fields: each holds the text that is not in the list now.
struct FieldEdits {
  struct Edit {
    std::uint32_t position;
    PlateField field;
    std::string text;
  };
  std::vector<Edit> edits;
};

// Rows at ascending positions of the list that has them: in the list while
// `rows` is empty, else held here, out of the list.
struct RowSet {
  std::vector<std::uint32_t> positions;
  std::vector<PlateRow> rows;
};

// A permutation: the list after applying holds at i the row now at order[i].
struct Reordering {
  std::vector<std::uint32_t> order;
};

// A whole other list with its file name (import, "Nueva lista").
struct ReplacedList {
  std::vector<PlateRow> rows;
  std::optional<std::string> fileName;
};

using ListChange = std::variant<FieldEdits, RowSet, Reordering, ReplacedList>;

struct HistoryStep {
  ListChange change;
  std::uint64_t revisionBefore = 0;
  std::uint64_t revisionAfter = 0;
  // Non-zero while the step may take more typing in the same field.
  std::uint64_t typingSession = 0;
  // About how many bytes the change held when it was recorded.
  std::size_t bytes = 0;
  // What the step did, as the banner names it after an undo or a redo
  // ("borrar 2 filas"); empty for a step nobody named.
  std::string action;
};

// About how many heap bytes a change holds.
std::size_t approximateBytes(const ListChange& change);

class ListHistory {
 public:
  // Steps beyond this many, or holding more than this many bytes together
  // (replaced lists and deleted rows weigh most), are forgotten, oldest
  // first; the last step is always kept.
  static constexpr std::size_t kMaxSteps = 200;
  static constexpr std::size_t kMaxBytes = std::size_t{256} << 20;

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  std::size_t undoCount() const { return undo_.size(); }
  std::size_t redoCount() const { return redo_.size(); }

  // The revision of the list as it is now; every new step makes a new one.
  std::uint64_t revision() const { return revision_; }

  // Records a change already made to the list; forgets what could be redone.
  void record(ListChange change, std::uint64_t typingSession = 0);

  // Names what the last step recorded did (see HistoryStep::action).
  void nameLastStep(std::string action);
  // The action of the step an undo or a redo would apply; empty without one
  // or for a step nobody named.
  std::string_view undoAction() const;
  std::string_view redoAction() const;

  // The last step, when it may still take typing of `typingSession`.
  HistoryStep* openTypingStep(std::uint64_t typingSession);

  // The step to apply for an undo or a redo, moved to the other side; the
  // revision follows. Null when there is none.
  HistoryStep* takeUndo();
  HistoryStep* takeRedo();

  void clear();

 private:
  std::deque<HistoryStep> undo_;
  std::deque<HistoryStep> redo_;
  std::uint64_t revision_ = 0;
  std::uint64_t nextRevision_ = 1;
  std::size_t undoBytes_ = 0;  // of the steps in undo_, as recorded
};

}  // namespace lpr
