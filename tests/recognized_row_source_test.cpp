// The path lpr-convert takes (rows found in the table of cells, validated and
// written as views, no records) against the record path the page takes, on
// every fixture file and on a table whose dates are converted day serials.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/validation.hpp"
#include "export/system_csv.hpp"
#include "import/read_plate_file.hpp"
#include "import/reader_error.hpp"
#include "import/row_recognition.hpp"

namespace lpr {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The CSV written through the streaming writer in small pieces.
std::string streamedCsv(const PlateRowSource& rows, std::size_t chunkBytes) {
  std::string out;
  const bool done = writeSystemCsv(
      rows,
      [&](std::string_view piece) {
        out += piece;
        return true;
      },
      chunkBytes);
  EXPECT_TRUE(done);
  return out;
}

// Both paths over one table: the same rows, findings and file.
void expectSameAsRecords(const CellRows& cells, const std::string& name) {
  SCOPED_TRACE(name);
  const std::vector<PlateRow> records = recognizePlateRows(cells);
  const RecognizedRowSource source(cells, findPlateRows(cells));
  ASSERT_EQ(source.size(), records.size());

  const IssuesMap issues = validateRows(records);
  const RowFindings findings = validatePlateRows(source);
  ASSERT_EQ(findings.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const PlateRowView view = source.row(i);
    EXPECT_EQ(view.plate, records[i].plate) << "row " << i;
    EXPECT_EQ(view.card, records[i].card) << "row " << i;
    EXPECT_EQ(view.owner, records[i].owner) << "row " << i;
    EXPECT_EQ(view.start, records[i].start) << "row " << i;
    EXPECT_EQ(view.end, records[i].end) << "row " << i;
    EXPECT_EQ(view.status, records[i].status) << "row " << i;
    const auto found = issues.find(records[i].id);
    EXPECT_EQ(findings.any(i), found != issues.end()) << "row " << i;
    if (found == issues.end()) continue;
    const RowIssues streamed = findings.issues(i);
    EXPECT_EQ(streamed.plate, found->second.plate) << "row " << i;
    EXPECT_EQ(streamed.card, found->second.card) << "row " << i;
    EXPECT_EQ(streamed.end, found->second.end) << "row " << i;
  }
  EXPECT_EQ(findings.missingPlates(), countMissingPlates(issues));

  const std::string whole = writeSystemCsv(records);
  EXPECT_EQ(streamedCsv(source, 1), whole);
  EXPECT_EQ(streamedCsv(source, 100), whole);
  EXPECT_EQ(streamedCsv(source, kSystemCsvChunkBytes), whole);
}

TEST(RecognizedRowSource, MatchesTheRecordPathOnEveryFixture) {
  std::size_t tables = 0;
  for (const auto& entry : fs::recursive_directory_iterator(LPR_FIXTURES_DIR)) {
    if (!entry.is_regular_file()) continue;
    const std::vector<std::uint8_t> bytes = readBytes(entry.path());
    CellRows cells;
    try {
      cells = readPlateCells(entry.path().filename().string(), bytes);
    } catch (const ReaderError&) {
      continue;  // damaged and refused files: neither path has rows
    }
    expectSameAsRecords(cells, entry.path().string());
    ++tables;
  }
  EXPECT_GT(tables, 30u);
}

TEST(RecognizedRowSource, ConvertedDatesDuplicatesAndMissingPlates) {
  // Both date fields converted from plain numbers in one row, so their
  // buffers must not share storage; the system layout through its map.
  CellRows cells;
  const auto row = [&](std::vector<std::pair<std::string, bool>> values) {
    cells.addRow();
    for (const auto& [text, number] : values) {
      if (number) {
        cells.addNumberCell(text);
      } else {
        cells.addCell(text);
      }
    }
  };
  row({{"1", false}, {"aaa", false}, {"7", false}, {"Ana", false}, {"45000.5", true}, {"45001", true}, {"0", false}});
  row({{"2", false}, {" AAA ", false}, {"x", false}, {"", false}, {"45002", true}, {"45001", true}, {"Baja", false}});
  row({{"3", false},
       {"", false},
       {"", false},
       {"Sin matrícula", false},
       {"-", false},
       {"-", false},
       {"Activa", false}});
  row({{"4", false}, {"BBB", false}, {"", false}, {"", false}, {"1,5", false}, {"x\"y", false}, {"Active", false}});
  expectSameAsRecords(cells, "synthetic");

  const RecognizedRowSource source(cells, findPlateRows(cells));
  const PlateRowView first = source.row(0);
  EXPECT_EQ(first.start, "2023-03-15 12:00:00");
  EXPECT_EQ(first.end, "2023-03-16 23:59:59");  // a whole day serial ends the day
  const RowFindings findings = validatePlateRows(source);
  EXPECT_EQ(findings.issues(0).plate, kPlateDuplicated);
  EXPECT_EQ(findings.issues(1).end, kEndBeforeStart);
  EXPECT_EQ(findings.missingPlates(), 1u);
}

TEST(RecognizedRowSource, WriterStopsAtTheFirstFailedWrite) {
  CellRows cells;
  for (int i = 0; i < 50; ++i) {
    cells.addRow();
    cells.addCell("P" + std::to_string(i));
  }
  const RecognizedRowSource source(cells, findPlateRows(cells));
  int calls = 0;
  EXPECT_FALSE(writeSystemCsv(
      source,
      [&](std::string_view) {
        ++calls;
        return false;
      },
      64));
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace lpr
