// CSV import throughput: decoding, splitting and recognition of a generated
// 100,000-row plate template, together and step by step. The file is written
// once to $LPR_BENCH_DATA (or the temporary folder) and read from there.
//
// The heap is kept between runs (glibc would otherwise hand every large
// buffer back to the system and fault it in again on the next run): the
// page's WebAssembly memory only grows, and a one-shot lpr-convert run is
// timed end to end instead (hyperfine on the same file).
#include <benchmark/benchmark.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "import/csv_reader.hpp"
#include "import/row_recognition.hpp"

namespace {

constexpr int kRows = 100000;

// A template as users keep it: a title, a header, then one vehicle per line
// with accented owners, some quoted, dates and statuses; CR LF line ends.
std::string generateTemplate() {
  static const char* const kOwners[] = {"Ana García",      "José Muñoz",       "\"Garaje \"\"Sur\"\", plaza 4\"",
                                        "Taller Norte",    "Łukasz Żółć",      "María José Pérez",
                                        "\"Pérez, Juan\"", "Transportes Íñigo"};
  std::string text = "LISTADO DE VEHÍCULOS,,,,,\r\nMatrícula,Tarjeta,Propietario,Inicio,Fin,Estado\r\n";
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int i = 0; i < kRows; ++i) {
    const std::uint32_t r = next();
    char line[256];
    std::snprintf(line, sizeof line, "%04u%c%c%c,%u,%s,2024-%02u-%02u 00:00:00,%s,%s\r\n", r % 10000,
                  'A' + static_cast<char>(r % 26), 'B' + static_cast<char>(r % 23), 'C' + static_cast<char>(r % 19),
                  static_cast<unsigned>(i + 1), kOwners[r % 8], 1 + r % 12, 1 + r % 28,
                  r % 3 == 0 ? "-" : "2026-12-31 23:59:59", r % 5 == 0 ? "Inactiva" : "Activa");
    text += line;
  }
  return text;
}

const std::vector<std::uint8_t>& templateBytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    const char* folder = std::getenv("LPR_BENCH_DATA");
    const std::filesystem::path path =
        std::filesystem::path(folder ? folder : std::filesystem::temp_directory_path().string()) /
        "csv_template_100k.csv";
    if (!std::filesystem::exists(path)) {
      std::filesystem::create_directories(path.parent_path());
      const std::string text = generateTemplate();
      std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

void report(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}

void BM_CsvImport(benchmark::State& state) {
  const auto& bytes = templateBytes();
  for (auto _ : state) {
    auto records = lpr::recognizePlateRows(lpr::parseCsvText(lpr::decodeCsvBytes(bytes)));
    if (records.size() != kRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(records.data());
  }
  report(state, bytes.size());
}

void BM_DecodeCsvBytes(benchmark::State& state) {
  const auto& bytes = templateBytes();
  for (auto _ : state) benchmark::DoNotOptimize(lpr::decodeCsvBytes(bytes));
  report(state, bytes.size());
}

void BM_ParseCsvText(benchmark::State& state) {
  const auto& bytes = templateBytes();
  const std::string text = lpr::decodeCsvBytes(bytes);
  for (auto _ : state) {
    lpr::CellRows rows = lpr::parseCsvText(text);
    benchmark::DoNotOptimize(rows.rowCount());
  }
  report(state, bytes.size());
}

void BM_RecognizePlateRows(benchmark::State& state) {
  const auto& bytes = templateBytes();
  const lpr::CellRows rows = lpr::parseCsvText(lpr::decodeCsvBytes(bytes));
  for (auto _ : state) benchmark::DoNotOptimize(lpr::recognizePlateRows(rows).data());
  report(state, bytes.size());
}

}  // namespace

BENCHMARK(BM_CsvImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeCsvBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCsvText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecognizePlateRows)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
