// Inflate throughput, ours beside zlib's on the same streams: sheet XML like
// a plate template's (the reader's real load) and less regular text, at
// compression levels 1, 6 and 9. Reports output MB/s of each, and ours
// as a fraction of zlib's in BM_InflateOursVersusZlib.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "import/zip/inflate.hpp"
#include "tests/zlib_reference.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Numbers rows from 1 and gives each six cells, A to F. Row 27 gets the plate "27BBC", because 27
// % 26 = 1 selects 'B' before the fixed "BC".
Bytes sheetXml(std::size_t rows) {
  std::string xml = "<?xml version=\"1.0\"?><worksheet><sheetData>";
  for (std::size_t r = 1; r <= rows; ++r) {
    const std::string n = std::to_string(r);
    // The multipliers scatter the date fractions, so neighbouring rows do not share them: row 1
    // gets 45292.7919 and 45658.4729. Fractions are not padded with zeros.
    xml += "<row r=\"" + n + "\" spans=\"1:6\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" +
           std::to_string(r % 10000) + static_cast<char>('A' + r % 26) + "BC</t></is></c><c r=\"B" + n + "\"><v>" + n +
           "</v></c><c r=\"C" + n + "\" t=\"inlineStr\"><is><t>Propietario " + n + "</t></is></c><c r=\"D" + n +
           "\" s=\"1\"><v>45292." + std::to_string(r * 7919 % 100000) + "</v></c><c r=\"E" + n +
           "\" s=\"1\"><v>45658." + std::to_string(r * 104729 % 100000) + "</v></c><c r=\"F" + n +
           "\" t=\"inlineStr\"><is><t>Active</t></is></c></row>";
  }
  xml += "</sheetData></worksheet>";
  return Bytes(xml.begin(), xml.end());
}

// Appends whole words until the text reaches the size, so the result can run past it by part of
// the last word and its separator.
Bytes wordText(std::size_t size) {
  static const char* const words[] = {"matrícula", "tarjeta", "propietario", "inicio", "fin",
                                      "estado",    "Ana",     "García",      "López",  "vehículo",
                                      "acceso",    "parking", "1234",        "ABC",    "2024"};
  // The fixed seed and the plain remainders give the same text on every run, so results can be
  // compared between runs.
  std::mt19937 random(5);
  std::string text;
  while (text.size() < size) {
    text += words[random() % 15];
    text += random() % 9 == 0 ? ".\n" : " ";
  }
  return Bytes(text.begin(), text.end());
}

// One input with its compressed form. The original is kept because its size sets the output
// buffers and the byte rates.
struct Case {
  Bytes original;
  Bytes stream;
};

// Builds a stream on first request and keeps it for the other benchmarks. A later call that adds
// an entry can move the cached cases, so a returned reference must not be held across another
// call; the benchmarks here call this once, at their start.
const Case& corpus(int kind, int level) {
  static std::vector<std::pair<std::pair<int, int>, Case>> cache;
  for (const auto& [key, value] : cache) {
    if (key == std::make_pair(kind, level)) return value;
  }
  // Kind 0 is the sheet and any other kind is text, of at least 16 << 20 = 16,777,216 bytes.
  Bytes original = kind == 0 ? sheetXml(100000) : wordText(16 << 20);
  // Compression has to come before the original is moved into the cache below.
  Bytes stream = lpr::zlibDeflateRaw(original, level);
  cache.push_back({{kind, level}, Case{std::move(original), std::move(stream)}});
  return cache.back().second;
}

void setLabel(benchmark::State& state) {
  state.SetLabel(std::string(state.range(0) == 0 ? "sheet-xml" : "text") + " level " + std::to_string(state.range(1)));
}

// The output buffer holds the whole result, so one decode call is enough and back-references find
// their bytes in the buffer itself.
void BM_InflateOurs(benchmark::State& state) {
  const Case& c = corpus(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Bytes out(c.original.size());
  for (auto _ : state) {
    lpr::Inflater inflater(c.stream);
    const std::size_t size = inflater.decode(out.data(), 0, out.size());
    // The size alone would not show that the decoder reached the end of the stream, so both
    // conditions are tested.
    if (size != c.original.size() || !inflater.finished()) state.SkipWithError("wrong output");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.original.size()));
  setLabel(state);
}

void BM_InflateZlib(benchmark::State& state) {
  const Case& c = corpus(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Bytes out(c.original.size());
  for (auto _ : state) {
    // Zeroed fields make zlib use its default allocator; inflateInit2 reads them.
    z_stream z{};
    // Negative window bits select raw deflate with no zlib header, here with a 32 KiB window.
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytes::value_type*>(c.stream.data());
    z.avail_in = static_cast<uInt>(c.stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // With all input and enough output space given, Z_FINISH completes in one call; any result but
    // Z_STREAM_END means the stream did not end properly.
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("zlib failed");
    inflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  }
  // The rate counts decompressed bytes, so compression levels can be compared with each other.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.original.size()));
  setLabel(state);
}

// The streaming path the reader uses: 256 KiB chunks behind a 32 KiB window.
void BM_InflateOursChunked(benchmark::State& state) {
  const Case& c = corpus(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Bytes buffer(lpr::kInflateWindowSize + (256 << 10));
  for (auto _ : state) {
    lpr::Inflater inflater(c.stream);
    std::size_t position = 0;
    while (!inflater.finished()) {
      // Deflate matches reach back up to 32 KiB, so the last window of output must stay in front
      // of the write position. The first fill yields 288 KiB; after each slide, writing resumes at
      // 32 KiB and yields up to 256 KiB more.
      if (position == buffer.size()) {
        std::memmove(buffer.data(), buffer.data() + position - lpr::kInflateWindowSize, lpr::kInflateWindowSize);
        position = lpr::kInflateWindowSize;
      }
      // decode takes the write position and returns the new one, which the next round continues
      // from.
      position = inflater.decode(buffer.data(), position, buffer.size());
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.original.size()));
  setLabel(state);
}

// Both decoders in turn on the same stream, every iteration; the counters
// give each one's output rate and ours as a fraction of zlib's (target: at
// least 0.8).
void BM_InflateOursVersusZlib(benchmark::State& state) {
  const Case& c = corpus(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Bytes out(c.original.size());
  double oursSeconds = 0;
  double zlibSeconds = 0;
  for (auto _ : state) {
    // Decoder setup lies inside both timed spans, so neither side gets it for free.
    const auto t0 = std::chrono::steady_clock::now();
    lpr::Inflater inflater(c.stream);
    inflater.decode(out.data(), 0, out.size());
    benchmark::DoNotOptimize(out.data());
    const auto t1 = std::chrono::steady_clock::now();
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytes::value_type*>(c.stream.data());
    z.avail_in = static_cast<uInt>(c.stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    inflate(&z, Z_FINISH);
    inflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
    const auto t2 = std::chrono::steady_clock::now();
    oursSeconds += std::chrono::duration<double>(t1 - t0).count();
    zlibSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  const double megabytes = static_cast<double>(state.iterations()) * static_cast<double>(c.original.size()) / 1e6;
  state.counters["ours_MBps"] = megabytes / oursSeconds;
  state.counters["zlib_MBps"] = megabytes / zlibSeconds;
  // Both sides produce the same bytes, so the ratio of rates is the inverse ratio of times: 2.5 s
  // for ours and 2.0 s for zlib give 0.8.
  state.counters["ours_vs_zlib"] = zlibSeconds / oursSeconds;
  setLabel(state);
}

// Registers six pairs. The order kind, then level must match range(0) and range(1) as the
// benchmarks and setLabel read them.
void levels(benchmark::internal::Benchmark* b) {
  for (const int kind : {0, 1}) {
    for (const int level : {1, 6, 9}) b->Args({kind, level});
  }
}

BENCHMARK(BM_InflateOurs)->Apply(levels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateZlib)->Apply(levels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateOursChunked)->Apply(levels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateOursVersusZlib)->Apply(levels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
