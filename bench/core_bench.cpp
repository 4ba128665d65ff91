// Throughput of the plate-list core on synthetic lists of realistic rows:
// the system CSV writer, validation, and one table edit on the list state.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/plate_list_state.hpp"
#include "core/validation.hpp"
#include "export/system_csv.hpp"

namespace {

// Rows like an imported template: distinct plates (a few duplicates and a
// few lower-case ones), numeric cards, owners with accents, dated validity.
std::vector<lpr::PlateRow> makeRows(std::size_t count) {
  std::vector<lpr::PlateRow> rows;
  rows.reserve(count);
  const char letters[] = "BCDFGHJKLMNPRSTVWXYZ";
  for (std::size_t index = 0; index < count; ++index) {
    const std::size_t plateNumber = index % 97 == 0 ? index / 2 : index;  // some duplicates
    std::string plate = std::to_string(1000 + plateNumber % 9000);
    plate += letters[(plateNumber / 9000) % 20];
    plate += letters[(plateNumber / 180000) % 20];
    plate += letters[index % 13 == 0 ? 0 : 1];
    if (index % 50 == 0) plate[4] = static_cast<char>(plate[4] + ('a' - 'A'));
    lpr::PlateFields fields;
    fields.plate = std::move(plate);
    fields.card = std::to_string(index + 1);
    fields.owner =
        index % 3 == 0 ? "José Núñez, plaza " + std::to_string(index % 400) : "Propietario " + std::to_string(index);
    fields.start = "2024-01-01 00:00:00";
    fields.end = index % 5 == 0 ? "" : "2026-12-31 23:59:59";
    fields.status = index % 7 == 0 ? "Inactive" : "Active";
    rows.push_back(lpr::newPlateRow(std::move(fields)));
  }
  return rows;
}

void BM_WriteSystemCsv(benchmark::State& state) {
  const auto rows = makeRows(static_cast<std::size_t>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string csv = lpr::writeSystemCsv(rows);
    bytes = csv.size();
    benchmark::DoNotOptimize(csv.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows.size()));
}
BENCHMARK(BM_WriteSystemCsv)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ValidateRows(benchmark::State& state) {
  const auto rows = makeRows(static_cast<std::size_t>(state.range(0)));
  std::size_t plateBytes = 0;
  for (const auto& row : rows) plateBytes += row.plate.size();
  for (auto _ : state) {
    const lpr::IssuesMap issues = lpr::validateRows(rows);
    benchmark::DoNotOptimize(issues.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plateBytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows.size()));
}
BENCHMARK(BM_ValidateRows)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Taking an imported list: loadRows, then what the first drawing of the
// table reads (the issue counts and a row's number).
void BM_LoadRowsThenFirstDraw(benchmark::State& state) {
  const std::vector<lpr::PlateRow> rows = makeRows(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<lpr::PlateRow> copy = rows;
    lpr::PlateListState list;
    state.ResumeTiming();
    list.loadRows(std::move(copy), "plantilla.xlsx");
    benchmark::DoNotOptimize(list.issueRowCount());
    benchmark::DoNotOptimize(list.numberOf(list.rows()[list.rowCount() / 2].id));
    state.PauseTiming();
    { const lpr::PlateListState gone = std::move(list); }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows.size()));
}
BENCHMARK(BM_LoadRowsThenFirstDraw)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One keystroke in a plate field: updateRow, then the table reads the issues
// and the missing count again.
void BM_UpdateRowThenIssues(benchmark::State& state) {
  lpr::PlateListState list;
  list.loadRows(makeRows(static_cast<std::size_t>(state.range(0))), "plantilla.xlsx");
  const lpr::PlateId id = list.rows()[list.rowCount() / 2].id;
  benchmark::DoNotOptimize(list.issueRowCount());
  std::size_t edit = 0;
  for (auto _ : state) {
    lpr::RowChanges changes;
    changes.plate = (++edit % 2 == 0) ? "9999ZZZ" : "9999ZZ";
    list.updateRow(id, changes);
    benchmark::DoNotOptimize(list.issueRowCount());
    benchmark::DoNotOptimize(list.missingCount());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_UpdateRowThenIssues)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same keystroke with a search active, which also filters the rows again.
void BM_UpdateRowThenVisibleRows(benchmark::State& state) {
  lpr::PlateListState list;
  list.loadRows(makeRows(static_cast<std::size_t>(state.range(0))), "plantilla.xlsx");
  list.setSearch("núñez");
  const lpr::PlateId id = list.rows()[list.rowCount() / 2].id;
  std::size_t edit = 0;
  for (auto _ : state) {
    lpr::RowChanges changes;
    changes.plate = (++edit % 2 == 0) ? "9999ZZZ" : "9999ZZ";
    list.updateRow(id, changes);
    benchmark::DoNotOptimize(list.issueRowCount());
    benchmark::DoNotOptimize(list.visibleRows().size());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_UpdateRowThenVisibleRows)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
