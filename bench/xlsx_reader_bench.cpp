// The .xlsx reader alone on the generated plate templates (bench/make_templates.py,
// in $LPR_BENCH_DATA), beside the inflate-and-CRC pass over the same sheet
// part, which bounds it from below. Reports rows per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "import/workbook_reader.hpp"
#include "import/zip/zip.hpp"

namespace {

// A file that cannot be opened gives an empty vector, which the callers treat as a missing
// template. Without the variable, the path is relative to the working directory: 10000 gives
// build/bench-data/template_10000.xlsx.
std::vector<std::uint8_t> loadTemplate(std::int64_t rows) {
  const char* folder = std::getenv("LPR_BENCH_DATA");
  const std::string path =
      std::string(folder ? folder : "build/bench-data") + "/template_" + std::to_string(rows) + ".xlsx";
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_ReadWorkbookRows(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = loadTemplate(state.range(0));
  if (bytes.empty()) {
    // The return is needed too: SkipWithError only marks the run and does not leave the function.
    state.SkipWithError("template missing: run bench/make_templates.py");
    return;
  }
  for (auto _ : state) {
    const lpr::CellRows rows = lpr::readWorkbookRows(bytes);
    benchmark::DoNotOptimize(rows.rowCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_InflateSheetPart(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = loadTemplate(state.range(0));
  if (bytes.empty()) {
    state.SkipWithError("template missing: run bench/make_templates.py");
    return;
  }
  // Opening the archive and finding the part stay outside the loop, so only the streaming is
  // timed.
  const lpr::ZipArchive zip(bytes);
  const lpr::ZipEntry* sheet = zip.find("xl/worksheets/sheet1.xml");
  for (auto _ : state) {
    // A stream is used up once read to its end, so each pass needs a new one. Each chunk is
    // consumed unread until fill reports no more.
    lpr::ZipEntryStream stream(zip, *sheet);
    while (stream.fill()) stream.consume(stream.available().size());
  }
  // Counts rows, not bytes, so the rate compares directly with BM_ReadWorkbookRows.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ReadWorkbookRows)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateSheetPart)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
