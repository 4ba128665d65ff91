// The CSV text reader: UTF-8 decoding with replacement, line and field
// splitting, quoted fields across line breaks, and the stray-quote fallback.
#include "import/csv_reader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/system_csv.hpp"
#include "import/read_plate_file.hpp"
#include "import/reader_error.hpp"
#include "import/row_recognition.hpp"

namespace lpr {
namespace {

using Table = std::vector<std::vector<std::string>>;

Table toTable(const CellRows& rows) {
  Table table;
  for (std::size_t r = 0; r < rows.rowCount(); ++r) {
    auto& row = table.emplace_back();
    for (std::size_t c = 0; c < rows.cellCount(r); ++c) row.emplace_back(rows.cell(r, c));
  }
  return table;
}

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

std::string decode(std::string_view bytes) { return decodeCsvBytes(bytesOf(bytes)); }

constexpr const char* kBom = "\xEF\xBB\xBF";
constexpr const char* kFffd = "\xEF\xBF\xBD";

TEST(SplitCsvLine, StateMachineExamples) {
  const struct {
    std::string line;
    std::vector<std::string> fields;
  } cases[] = {
      // line               fields
      {R"(a,"b,""c""",d)", {"a", R"(b,"c")", "d"}},
      {R"(ab"c,d)", {"abc,d"}},    // a quote opens anywhere in a field
      {R"("a"b,c)", {"ab", "c"}},  // text after the closing quote continues the field
      {R"(a""b,c)", {"ab", "c"}},  // two quotes outside quotes add nothing
      {R"(x "a" y,b)", {"x a y", "b"}},
      {R"("abc)", {"abc"}},  // unterminated: ends with the line
      {R"("a"")", {"a\""}},
      {"a,,b,", {"a", "", "b", ""}},
      {"", {""}},
      {",", {"", ""}},
      {"1234ABC;1;Ana", {"1234ABC;1;Ana"}},
      {" 7 ,\t", {" 7 ", "\t"}},  // never trimmed
  };
  for (const auto& c : cases) EXPECT_EQ(splitCsvLine(c.line), c.fields) << c.line;
}

TEST(DecodeCsvBytes, ByteOrderMarksAndIllFormedSequences) {
  const std::string fffd = kFffd;
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      // bytes                                   text
      {"", ""},
      {kBom, ""},
      {std::string(kBom) + "a", "a"},
      {std::string(kBom) + kBom + "a", "a"},  // the reader's mark and the decoder's
      {std::string(kBom) + kBom + kBom + "a", std::string(kBom) + "a"},
      {std::string("a") + kBom + "b", std::string("a") + kBom + "b"},
      {"Matr\xED"
       "cula",
       "Matr" + fffd + "cula"},  // Windows-1252 í
      {"\xE9", fffd},
      {"x\xE2\x82", "x" + fffd},                        // cut short at the end: one
      {"\xC0\x80", fffd + fffd},                        // overlong: two
      {"\xED\xA0\x80", fffd + fffd + fffd},             // encoded surrogate: three
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
      {"\xE2\x28\xA1", fffd + "(" + fffd},              // the breaking byte is read again
      {"\xF0\x9F\x98", fffd},
      {"\xF0\x9F\x98\x80 \xC3\xA9", "\xF0\x9F\x98\x80 \xC3\xA9"},  // well-formed stays
      {"\xFF\xFE"
       "a" +
           std::string(1, '\0'),
       fffd + fffd + "a" + std::string(1, '\0')},  // UTF-16
      // The eight-byte ASCII path meets a bad byte in the middle of a word.
      {"abcdefghijk\x80lmnopqrstuvw", "abcdefghijk" + fffd + "lmnopqrstuvw"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.bytes), c.text) << testing::PrintToString(c.bytes);
  }
}

TEST(ParseCsvText, LinesAndLineBreaks) {
  const struct {
    std::string text;
    Table rows;
  } cases[] = {
      // text                      rows
      {"", {{""}}},
      {"a,b", {{"a", "b"}}},
      {"a\n", {{"a"}, {""}}},  // a final line break gives one more row
      {"a\r\r\nb", {{"a"}, {""}, {"b"}}},
      {"a\rb\r\nc\nd", {{"a"}, {"b"}, {"c"}, {"d"}}},
      {"\n\n", {{""}, {""}, {""}}},
      {"a\xE2\x80\xA8"
       "b",
       {{"a\xE2\x80\xA8"
         "b"}}},  // U+2028 is an ordinary character
  };
  for (const auto& c : cases) EXPECT_EQ(toTable(parseCsvText(c.text)), c.rows) << testing::PrintToString(c.text);
}

TEST(ParseCsvText, QuotedFieldsSpanLineBreaks) {
  const struct {
    std::string text;
    Table rows;
  } cases[] = {
      {"1,\"Juan\nPérez\",x\n2,y", {{"1", "Juan\nPérez", "x"}, {"2", "y"}}},
      {"1,\"Juan\r\nPérez\"\r\n", {{"1", "Juan\nPérez"}, {""}}},  // CR LF inside becomes LF
      {"\"a\rb\"", {{"a\nb"}}},
      {"ab\"c\nd\"e,f", {{"abc\nde", "f"}}},
      {"\"\"\"\n\"\"\"", {{"\"\n\""}}},
  };
  for (const auto& c : cases) EXPECT_EQ(toTable(parseCsvText(c.text)), c.rows) << testing::PrintToString(c.text);
}

TEST(ParseCsvText, QuoteStillOpenAtTheEndIsReadLineByLine) {
  const struct {
    std::string text;
    Table rows;
  } cases[] = {
      // A stray quote on one line leaves the lines after it alone.
      {"a,b\nx\"y,z\nc,d", {{"a", "b"}, {"xy,z"}, {"c", "d"}}},
      {"a,\"b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}, {""}}},
      // Records before it keep their multi-line fields; the open record is
      // read from its first line on.
      {"1,\"a\nb\",c\n2,\"oops\n3,x", {{"1", "a\nb", "c"}, {"2", "oops"}, {"3", "x"}}},
      {"1,\"a\nb\",\"c\nd", {{"1", "a"}, {"b,c"}, {"d"}}},
      {"\"", {{""}}},
  };
  for (const auto& c : cases) EXPECT_EQ(toTable(parseCsvText(c.text)), c.rows) << testing::PrintToString(c.text);
}

// What the system CSV writer writes reads back as the same records, line
// breaks, quotes and commas inside fields included.
TEST(ParseCsvText, SystemCsvReadsBackAsTheSameRecords) {
  std::vector<PlateRow> written;
  const auto add = [&](std::string plate, std::string card, std::string owner, std::string start, std::string end,
                       std::string_view status) {
    written.push_back(newPlateRow(
        {std::move(plate), std::move(card), std::move(owner), std::move(start), std::move(end), std::string(status)}));
  };
  add("1234ABC", "7", "Juan\nPérez", "2024-01-01 00:00:00", "", kStatusActive);
  add("5678xyz", "", "Garaje \"Sur\", plaza 4", "", "2025-12-31 23:59:59", kStatusInactive);
  add("AB,C", "007", "\"\n\"", "15/03/2024", "", kStatusActive);
  add("9", "1", "línea 1\nlínea 2\nlínea 3", "", "", kStatusInactive);

  const std::string csv = writeSystemCsv(written);
  const std::vector<PlateRow> read = recognizePlateRows(parseCsvText(decodeCsvBytes(bytesOf(csv))));
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].plate, written[i].plate);
    EXPECT_EQ(read[i].card, written[i].card);
    EXPECT_EQ(read[i].owner, written[i].owner);
    EXPECT_EQ(read[i].start, written[i].start);
    EXPECT_EQ(read[i].end, written[i].end);
    EXPECT_EQ(read[i].status, written[i].status);
  }
  EXPECT_EQ(writeSystemCsv(read), csv);
}

// What the import keeps of a CSV file: no line that no layout could read as
// a record, so that a file of blank lines costs nothing; the records are the
// same as from the whole table.
TEST(ReadPlateCells, LinesThatHoldNoRecordAreNotKept) {
  std::string text = "Matrícula,Tarjeta,Propietario\n";
  for (int i = 0; i < 100000; ++i) text += "\n";
  text += "1234ABC,7,Ana\r\n\r\n,,\nNOTA: dos palabras,x\n5678DEF,,Bob\n";
  for (int i = 0; i < 1000; ++i) text += ",\n";
  const CellRows kept = readPlateCells("plates.csv", bytesOf(text));
  EXPECT_EQ(kept.rowCount(), 3u);  // the two records and the last line, kept as it stands
  const std::vector<PlateRow> records = recognizePlateRows(kept);
  const std::vector<PlateRow> fromWholeTable = recognizePlateRows(parseCsvText(text));
  ASSERT_EQ(records.size(), 2u);
  ASSERT_EQ(fromWholeTable.size(), 2u);
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].plate, fromWholeTable[i].plate);
    EXPECT_EQ(records[i].owner, fromWholeTable[i].owner);
  }

  // A system CSV's header is no record either, but one system row switches
  // the layout: the kept rows must still decide it.
  const CellRows system =
      readPlateCells("lpr.csv", bytesOf("No.,Plate No.,x,x,x,x,Status,\r\n\r\n1,AAA,7,Ana,-,-,Active,\r\n"));
  EXPECT_EQ(recognizePlateRows(system).size(), 1u);
}

TEST(ParseCsvText, LongFieldIsKeptWholeNeverCut) {
  std::string field = "x";
  while (field.size() < (std::size_t{9} << 20)) field += "\xC3\xA9";  // é: a cut at 8 MiB would split one
  const CellRows rows = readPlateCells("long.csv", bytesOf("P1,7," + field + "\n"));
  EXPECT_TRUE(rows.cell(0, 2) == field) << rows.cell(0, 2).size() << " bytes of " << field.size();
}

TEST(ParseCsvText, TextPastTheBudgetIsRefused) {
  EXPECT_EQ(parseCsvText("abc,def\nghi", nullptr, 9).cell(1, 0), "ghi");
  try {
    parseCsvText("abc,def\nghij", nullptr, 9);
    ADD_FAILURE() << "read past the budget";
  } catch (const ReaderError& error) {
    EXPECT_EQ(error.kind(), ReaderErrorKind::SheetTooLarge);
  }
}

}  // namespace
}  // namespace lpr
