// The plate list's editing operations on a 100,000-row list, each followed
// by what the screen reads next (issues, visible rows, counts): undo of one
// field edit, "Activar" on 10,000 selected rows, sort by plate, the
// problem-rows filter, pasting 100,000 rows, undo of deleting 50,000
// selected rows; and the memory that 100 history steps hold beside the
// list. Live heap bytes are counted by this program's own operator new.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "import/clipboard_rows.hpp"
#include "core/plate_list_state.hpp"

namespace {
// Atomic because allocations may come from several threads; its constant initialization makes it
// ready before any static constructor allocates.
std::atomic<long long> liveBytes{0};
}  // namespace

// Replaces the global operator new for the whole program; the default array form forwards here
// too. It counts the usable size of the block, not the requested one, so that delete can find the
// same figure from the pointer alone.
void* operator new(std::size_t size) {
  // malloc(0) may return null, while operator new must return a real pointer, so zero becomes one
  // byte.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  liveBytes += static_cast<long long>(malloc_usable_size(block));
  return block;
}
void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  // The size has to be read before the block is freed.
  liveBytes -= static_cast<long long>(malloc_usable_size(block));
  std::free(block);
}
// The size argument is ignored, since new added the usable size and the same amount must be
// subtracted.
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

constexpr std::size_t kRows = 100000;

// Rows like an imported template, in no particular order: plates from a
// scrambled sequence (a few duplicated), numeric cards, owners, dates, one
// row in ten inactive.
std::vector<lpr::PlateRow> makeRows(std::size_t count) {
  std::vector<lpr::PlateRow> rows;
  rows.reserve(count);
  const char letters[] = "BCDFGHJKLMNPRSTVWXYZ";
  for (std::size_t index = 0; index < count; ++index) {
    // 7919 is prime, so for a count it does not divide this visits each number below count exactly
    // once: with 100,000 rows, index 0 gives 13 and index 1 gives 7932.
    const std::size_t scrambled = (index * 7919 + 13) % count;
    // Halving lands on a number that another row usually has as well. Index 97 scrambles to 68156
    // and becomes 34078.
    const std::size_t plateNumber = index % 97 == 0 ? scrambled / 2 : scrambled;
    // Keeps four digits, 1000 to 9999, and moves the overflow into the letters: 34078 at index 97
    // becomes "8078FBC".
    std::string plate = std::to_string(1000 + plateNumber % 9000);
    plate += letters[(plateNumber / 9000) % 20];
    plate += letters[(plateNumber / 180000) % 20];
    // The last letter depends on the index, so two rows with the same number are duplicates only
    // if this letter agrees too.
    plate += letters[index % 13 == 0 ? 0 : 1];
    lpr::PlateFields fields;
    fields.plate = std::move(plate);
    fields.card = std::to_string(scrambled + 1);
    fields.owner = "Propietario " + std::to_string(index);
    fields.start = "2024-01-01 00:00:00";
    fields.end = index % 5 == 0 ? "" : "2026-12-31 23:59:59";
    // The remainder 3 is what BM_ActivateTenThousandSelected passes to everyTenth to select
    // exactly these rows.
    fields.status = index % 10 == 3 ? "Inactive" : "Active";
    rows.push_back(lpr::newPlateRow(std::move(fields)));
  }
  return rows;
}

// What the screen reads after each operation.
void readForScreen(const lpr::PlateListState& list) {
  // Passing each result to DoNotOptimize keeps the reads from being dropped, so work that the list
  // leaves until a read is timed as well.
  benchmark::DoNotOptimize(list.issueRowCount());
  benchmark::DoNotOptimize(list.missingCount());
  benchmark::DoNotOptimize(list.visibleRows().size());
  benchmark::DoNotOptimize(list.activeCount());
}

// Selects by current position, not by original index, so the same offset can give other rows after
// a sort.
std::vector<lpr::PlateId> everyTenth(const lpr::PlateListState& list, std::size_t offset) {
  std::vector<lpr::PlateId> ids;
  for (std::size_t index = offset; index < list.rowCount(); index += 10) ids.push_back(list.rows()[index].id);
  return ids;
}

void BM_UndoOneFieldEdit(benchmark::State& state) {
  lpr::PlateListState list;
  list.loadRows(makeRows(kRows), "plantilla.xlsx");
  // A first read before the loop keeps first-time work out of the measurements.
  readForScreen(list);
  const lpr::PlateId id = list.rows()[kRows / 2].id;
  for (auto _ : state) {
    // The edit and the reads after it are setup. Only the undo and its reads are timed, and the
    // undo leaves the list ready for the next edit.
    state.PauseTiming();
    lpr::RowChanges changes;
    changes.plate = "9999ZZZ";
    list.updateRow(id, changes, 1);
    readForScreen(list);
    state.ResumeTiming();
    list.undo();
    readForScreen(list);
  }
}
BENCHMARK(BM_UndoOneFieldEdit)->Unit(benchmark::kMillisecond);

void BM_ActivateTenThousandSelected(benchmark::State& state) {
  lpr::PlateListState list;
  list.loadRows(makeRows(kRows), "plantilla.xlsx");
  const auto selected = everyTenth(list, 3);  // the inactive rows
  readForScreen(list);
  // The selected rows start inactive, so the first pass activates them; alternating the value
  // makes every pass change all of them.
  bool activate = true;
  for (auto _ : state) {
    list.setField(selected, lpr::PlateField::Status, activate ? "Active" : "Inactive");
    readForScreen(list);
    activate = !activate;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * selected.size()));
}
BENCHMARK(BM_ActivateTenThousandSelected)->Unit(benchmark::kMillisecond);

void BM_SortByPlate(benchmark::State& state) {
  lpr::PlateListState list;
  list.loadRows(makeRows(kRows), "plantilla.xlsx");
  readForScreen(list);
  // Flipping the direction means a pass does not find the list already in the order it asks for.
  bool descending = false;
  for (auto _ : state) {
    list.sortBy(lpr::PlateField::Plate, descending);
    readForScreen(list);
    descending = !descending;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}
BENCHMARK(BM_SortByPlate)->Unit(benchmark::kMillisecond);

void BM_ToggleOnlyWithIssues(benchmark::State& state) {
  lpr::PlateListState list;
  list.loadRows(makeRows(kRows), "plantilla.xlsx");
  readForScreen(list);
  // Alternates turning the filter on and off, so the reported time is a mix of the two.
  bool only = true;
  for (auto _ : state) {
    list.setOnlyWithIssues(only);
    readForScreen(list);
    only = !only;
  }
}
BENCHMARK(BM_ToggleOnlyWithIssues)->Unit(benchmark::kMillisecond);

void BM_PasteHundredThousandRows(benchmark::State& state) {
  // The pointers refer into source, which must stay alive and unchanged until the text is written.
  std::vector<const lpr::PlateRow*> pointers;
  const auto source = makeRows(kRows);
  for (const auto& row : source) pointers.push_back(&row);
  const std::string text = lpr::writeClipboardRows(pointers);
  for (auto _ : state) {
    // A new list for each pass makes every paste start from empty instead of growing one list.
    lpr::PlateListState list;
    list.appendRows(lpr::readClipboardRows(text));
    readForScreen(list);
    // Moving the list into a short-lived object lets its rows be destroyed while the clock is
    // stopped.
    state.PauseTiming();
    { lpr::PlateListState gone = std::move(list); }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PasteHundredThousandRows)->Unit(benchmark::kMillisecond);

void BM_UndoDeleteOfFiftyThousandSelected(benchmark::State& state) {
  lpr::PlateListState list;
  list.loadRows(makeRows(kRows), "plantilla.xlsx");
  // The ids are collected once and reused, which relies on undo bringing the deleted rows back
  // under their old ids.
  std::vector<lpr::PlateId> half;
  for (std::size_t index = 0; index < kRows; index += 2) half.push_back(list.rows()[index].id);
  for (auto _ : state) {
    state.PauseTiming();
    list.deleteRows(half);
    readForScreen(list);
    state.ResumeTiming();
    list.undo();
    readForScreen(list);
  }
}
BENCHMARK(BM_UndoDeleteOfFiftyThousandSelected)->Unit(benchmark::kMillisecond);

// 100 steps of ten kinds on a 100,000-row list; the counters give the
// bytes the history holds beside the list and their ratio to the list's own.
void BM_MemoryOfHundredSteps(benchmark::State& state) {
  for (auto _ : state) {
    const long long beforeRows = liveBytes.load();
    auto rows = makeRows(kRows);
    // Taken before loading, so this is the size of the rows alone, without anything the list state
    // builds around them.
    const long long listBytes = liveBytes.load() - beforeRows;
    lpr::PlateListState list;
    list.loadRows(std::move(rows), "plantilla.xlsx");
    readForScreen(list);
    // Read after the screen's reads, so that results the list may keep from them belong to the
    // baseline and not to the history.
    const long long withList = liveBytes.load();
    std::vector<lpr::PlateRow> extra = makeRows(1000);
    // Each round makes ten editing calls, so ten rounds make the hundred steps. A call added or
    // removed here changes that total.
    for (int round = 0; round < 10; ++round) {
      const auto tenth = everyTenth(list, static_cast<std::size_t>(round));
      lpr::RowChanges changes;
      changes.owner = "Nombre cambiado " + std::to_string(round);
      list.updateRow(list.rows()[static_cast<std::size_t>(round) * 97].id, changes);
      list.setField(tenth, lpr::PlateField::Status, "Inactive");
      list.setField(tenth, lpr::PlateField::Status, "Active");
      list.sortBy(lpr::PlateField::Plate, round % 2 == 1);
      list.sortBy(lpr::PlateField::Card, true);
      list.duplicateRow(list.rows()[5].id);
      std::vector<lpr::PlateId> doomed(tenth.begin(), tenth.begin() + 1000);
      list.deleteRows(doomed);
      list.appendRows(extra);
      list.setFields(tenth, {{lpr::PlateField::Start, ""}, {lpr::PlateField::End, "2030-01-01 00:00:00"}});
      list.addRow();
      readForScreen(list);
    }
    // Read before the counters are stored, because their map entries also pass through operator
    // new.
    const long long historyBytes = liveBytes.load() - withList;
    state.counters["list_MB"] = static_cast<double>(listBytes) / 1e6;
    state.counters["history_MB"] = static_cast<double>(historyBytes) / 1e6;
    state.counters["history_per_list"] = static_cast<double>(historyBytes) / static_cast<double>(listBytes);
    // Shows how many steps the history really holds, which the byte counts have to be read
    // against.
    state.counters["steps"] = static_cast<double>(list.history().undoCount());
  }
}
// The results are sizes, not times, so one pass is enough; otherwise the library would choose the
// number of passes itself.
BENCHMARK(BM_MemoryOfHundredSteps)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
