// The CSV text reader: decoding (UTF-8, Windows-1252, the two line by line,
// UTF-16), line and field splitting, quoted fields across line breaks, the
// stray-quote fallback, the choice of separator, and the line each row
// begins on.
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

TEST(DecodeCsvBytes, ByteOrderMarksAndWellFormedUtf8) {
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
      {"\xF0\x9F\x98\x80 \xC3\xA9", "\xF0\x9F\x98\x80 \xC3\xA9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.bytes), c.text) << testing::PrintToString(c.bytes);
    EXPECT_EQ(decodeCsvText(bytesOf(c.bytes)).encoding(), CsvEncoding::Utf8);
  }
}

// Text with well-formed multi-byte sequences beside bytes that are not
// UTF-8 is read line by line (a line ending at LF only, and holding it):
// UTF-8 where the line is well-formed UTF-8, else Windows-1252.
TEST(DecodeCsvBytes, MixedTextIsReadLineByLine) {
  const std::string e = "\xC3\xA9";  // é in UTF-8
  const CsvEncoding mixed = CsvEncoding::Utf8AndWindows1252;
  const CsvEncoding windows1252 = CsvEncoding::Windows1252;
  const struct {
    std::string bytes;
    std::string text;
    CsvEncoding encoding;
  } cases[] = {
      // bytes                                      text                      encoding
      {"Jos" + e + "\nMu\xF1oz\n", "José\nMuñoz\n", mixed},
      {"Jos" + e + "\r\n\xCD\xF1igo\r\n", "José\r\nÍñigo\r\n", mixed},  // CR LF ends with LF
      {"a\nJos\xE9\n" + e, "a\nJosé\né", mixed},                        // the last line has no LF
      // CR alone ends no line here: one line, not well-formed, all Windows-1252.
      {"Jos" + e + "\rMu\xF1oz\n", "JosÃ©\rMuñoz\n", windows1252},
      // A well-formed pair on a line that is not UTF-8 ("CAFÉ–BAR" in
      // Windows-1252 holds C9 96) is Windows-1252 with its line.
      {"Cafeter\xED"
       "a CAF\xC9\x96"
       "BAR;1\r\nJos\xE9\r\n",
       "Cafetería CAFÉ–BAR;1\r\nJosé\r\n", windows1252},
      {e + "\n\xC0\x80\n", "é\nÀ€\n", mixed},              // overlong
      {e + "\n\xED\xA0\x80\n", "é\ní\xC2\xA0€\n", mixed},  // an encoded surrogate
      {e + "\nx\xE2\x82", "é\nxâ‚", mixed},                // cut short at the end
      {e + "\nabcdefghijk\x80lmnopqrstuvw", "é\nabcdefghijk€lmnopqrstuvw", mixed},
      // Leading marks are dropped before the first line is judged.
      {std::string(kBom) + "Jos\xE9\n" + e, "José\né", mixed},
      {std::string(kBom) + kBom + "Jos\xE9", "José", windows1252},
  };
  for (const auto& c : cases) {
    const CsvText decoded = decodeCsvText(bytesOf(c.bytes));
    EXPECT_EQ(decoded.text(), c.text) << testing::PrintToString(c.bytes);
    EXPECT_EQ(decoded.encoding(), c.encoding) << testing::PrintToString(c.bytes);
    EXPECT_EQ(decoded.text().find(kFffd), std::string_view::npos);
  }
}

TEST(DecodeCsvBytes, Windows1252WhereNoMultiByteSequenceIsWellFormed) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      // bytes                                   text
      {"Matr\xED"
       "cula",
       "Matrícula"},
      {"Jos\xE9 Mu\xF1oz", "José Muñoz"},
      {"\x80\x9F\xA0\xFF", "€Ÿ\xC2\xA0ÿ"},                                   // both ends of both ranges
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // no character there: U+0081…
      {"\x82\x8A\x91\x92\x93\x94\x96\x97\x99", "‚Š‘’“”–—™"},
      {"x\xE2\x82", "xâ‚"},  // what would be UTF-8 cut short
      {"abcdefghijk\x80lmnopqrstuvw", "abcdefghijk€lmnopqrstuvw"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.bytes), c.text) << testing::PrintToString(c.bytes);
    EXPECT_EQ(decodeCsvText(bytesOf(c.bytes)).encoding(), CsvEncoding::Windows1252);
  }
}

TEST(DecodeCsvBytes, Utf16ByItsByteOrderMark) {
  const std::string fffd = kFffd;
  using std::string_literals::operator""s;
  const struct {
    std::string bytes;
    std::string text;
    CsvEncoding encoding;
  } cases[] = {
      // bytes                                   text            encoding
      {"\xFF\xFE"s, "", CsvEncoding::Utf16LittleEndian},
      {"\xFF\xFE"
       "a\0\xED\0;\0"s,
       "aí;", CsvEncoding::Utf16LittleEndian},
      {"\xFE\xFF"
       "\0a\0\xED\0;"s,
       "aí;", CsvEncoding::Utf16BigEndian},
      {"\xFF\xFE"
       "=\xD8\0\xDE"s,
       "\xF0\x9F\x98\x80", CsvEncoding::Utf16LittleEndian},  // a surrogate pair
      {"\xFF\xFE"
       "=\xD8"
       "a\0"s,
       fffd + "a", CsvEncoding::Utf16LittleEndian},  // an unpaired one
      {"\xFF\xFE"
       "a\0b"s,
       "a" + fffd, CsvEncoding::Utf16LittleEndian},                           // half a unit at the end
      {"\xFF\xFE\xFF\xFE"s, "\xEF\xBB\xBF", CsvEncoding::Utf16LittleEndian},  // a second mark stays
  };
  for (const auto& c : cases) {
    const CsvText decoded = decodeCsvText(bytesOf(c.bytes));
    EXPECT_EQ(decoded.text(), c.text) << testing::PrintToString(c.bytes);
    EXPECT_EQ(decoded.encoding(), c.encoding) << testing::PrintToString(c.bytes);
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
  add("AB,C", "007", "\"\n\"", "marzo 2024", "", kStatusActive);  // no date: kept as it is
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

// What the import keeps of a CSV file: the lines where a header row is
// looked for, and past them every line that holds a value (a record, or a
// row the report tells of), so that a file of blank lines costs nothing;
// the records are the same as from the whole table.
TEST(ReadPlateCells, LinesThatHoldNoRecordAreNotKept) {
  std::string text = "Matrícula,Tarjeta,Propietario\n";
  for (int i = 0; i < 100000; ++i) text += "\n";
  text += "1234ABC,7,Ana\r\n\r\n,,\nNOTA: dos palabras,x\n5678DEF,,Bob\n";
  for (int i = 0; i < 1000; ++i) text += ",\n";
  const CellRows kept = readPlateCells("plates.csv", bytesOf(text));
  // The header search's 30 lines, the two records, the note and the last
  // line, kept as it stands.
  ASSERT_EQ(kept.rowCount(), 34u);
  // Each keeps the number of its line in the file.
  EXPECT_EQ(kept.sourceRowNumber(29), 30u);
  EXPECT_EQ(kept.sourceRowNumber(30), 100002u);
  EXPECT_EQ(kept.sourceRowNumber(31), 100005u);
  EXPECT_EQ(kept.sourceRowNumber(32), 100006u);
  EXPECT_EQ(kept.sourceRowNumber(33), 101007u);
  const std::vector<PlateRow> records = recognizePlateRows(kept);
  const std::vector<PlateRow> fromWholeTable = recognizePlateRows(parseCsvText(text));
  ASSERT_EQ(records.size(), 2u);
  ASSERT_EQ(fromWholeTable.size(), 2u);
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].plate, fromWholeTable[i].plate);
    EXPECT_EQ(records[i].owner, fromWholeTable[i].owner);
  }

  // Without a header row one system row switches the layout: the kept rows
  // must still decide it.
  const CellRows system = readPlateCells("lpr.csv", bytesOf("No.,x,x,x,x,x,y,\r\n\r\n1,AAA,7,Ana,-,-,Active,\r\n"));
  EXPECT_EQ(recognizePlateRows(system).size(), 1u);
}

TEST(ParseCsvText, LongFieldIsKeptWholeNeverCut) {
  std::string field = "x";
  while (field.size() < (std::size_t{9} << 20)) field += "\xC3\xA9";  // é: a cut at 8 MiB would split one
  const CellRows rows = readPlateCells("long.csv", bytesOf("P1,7," + field + "\n"));
  EXPECT_TRUE(rows.cell(0, 2) == field) << rows.cell(0, 2).size() << " bytes of " << field.size();
}

TEST(ReadCsvFile, TextPastTheBudgetIsRefused) {
  CsvReading reading;
  EXPECT_EQ(readCsvFile(bytesOf("abc,def\nghi"), nullptr, {9, 100}, reading).cell(1, 0), "ghi");
  try {
    readCsvFile(bytesOf("abc,def\nghij"), nullptr, {9, 100}, reading);
    ADD_FAILURE() << "read past the budget";
  } catch (const ReaderError& error) {
    EXPECT_EQ(error.kind(), ReaderErrorKind::SheetTooLarge);
  }
}

TEST(ReadCsvFile, CellsPastTheBudgetAreRefused) {
  CsvReading reading;
  EXPECT_EQ(readCsvFile(bytesOf("a,b\nc,d"), nullptr, {100, 4}, reading).rowCount(), 2u);
  EXPECT_THROW(readCsvFile(bytesOf("a,b\nc,d,e"), nullptr, {100, 4}, reading), ReaderError);
  // Rows the filter drops give their cells back.
  const RowFilter keepFirstCellX = [](const CellRows& rows, std::size_t row) { return rows.cell(row, 0) == "x"; };
  EXPECT_EQ(readCsvFile(bytesOf("a,b,c\nd,e,f\nx,y\nx"), keepFirstCellX, {100, 4}, reading).rowCount(), 2u);
}

std::string repeated(std::string_view line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

TEST(ChooseCsvSeparator, LinesVoteForTheOneTheyHoldMoreOf) {
  const struct {
    std::string text;
    char separator;
  } cases[] = {
      // text                                                          separator
      {"", ','},
      {"1234ABC\n5678DEF", ','},  // neither anywhere
      {"a;b;c\n", ';'},
      {"a;b,c\n", ','},     // a tie votes for neither
      {"a;b,c\nd;e", ';'},  // so the next line decides
      {"a,b\nc;d", ','},    // as many votes: the comma
      {"a,b\nc;d\ne;f", ';'},
      {"1234ABC;7;Pérez, Juan;01/05/2024;", ';'},  // a bare comma in a field
      {"1234ABC;7;Ana;1,5", ';'},                  // a decimal comma
      {"\r\n\n1234ABC;7;Ana", ';'},                // blank lines say nothing
      // A title over a semicolon table is outvoted.
      {"Listado, enero 2025\r\nMatrícula;Tarjeta\r\n1234ABC;7\r\n", ';'},
      {"\"a;b;c\",d\n", ','},        // semicolons inside quotes do not count
      {"\"\"\"a,b\"\"\";c;d", ';'},  // doubled quotes inside quotes
      // A quoted multi-line field is part of one line, which votes once.
      {"\"P\nJ\";a;b\nc,d\ne;f", ';'},
      // A quote still open at the end is a stray one: from its line on each
      // line votes alone, as the rows are read.
      {"a;b\nx\"y,z\nc,d\ne,f", ','},
      {"x,\"abc;d;e\nf;g", ','},
      // Only the first 100 lines that hold either vote.
      {repeated("a,b\n", 100) + repeated("c;d\n", 101), ','},
      {repeated("a,b\n", 50) + repeated("c;d\n", 101), ','},
      {repeated("a,b\n", 49) + repeated("c;d\n", 101), ';'},
      {repeated("x\n", 200) + "c;d", ';'},
  };
  for (const auto& c : cases) {
    const CsvSeparator chosen = chooseCsvSeparator(c.text);
    EXPECT_EQ(chosen.separator, c.separator) << testing::PrintToString(c.text);
    EXPECT_EQ(chosen.textStart, 0u) << testing::PrintToString(c.text);
    EXPECT_FALSE(chosen.named) << testing::PrintToString(c.text);
  }
}

TEST(ChooseCsvSeparator, FirstLineSepNamesIt) {
  const struct {
    std::string text;
    char separator;
    std::size_t textStart;  // 0: no separator line
  } cases[] = {
      // text                      separator  rows from
      {"sep=;\r\na,b,c", ';', 7},
      {"sep=,\na;b;c", ',', 6},
      {"sep=;", ';', 5},
      {"sep=\t\ra\tb", '\t', 6},
      {"sep=|\na;b", '|', 6},
      {"sep= \n", ' ', 6},
      // Not the named form: a line like others, which votes.
      {"SEP=,\na;b;c\nd;e", ';', 0},
      {"Sep=;\na,b\nc,d", ',', 0},
      {"sep=; \na,b", ',', 0},  // one vote each
      {"sep=;;\na,b\nc;d", ';', 0},
      {"sep=\na;b", ';', 0},
      {"sep=", ',', 0},
      {"sep=\"\na;b", ';', 0},
      {" sep=;\na,b", ',', 0},
      {"sep=\xC3\xA9\na;b", ';', 0},  // no single byte to split at
  };
  for (const auto& c : cases) {
    const CsvSeparator chosen = chooseCsvSeparator(c.text);
    EXPECT_EQ(chosen.separator, c.separator) << testing::PrintToString(c.text);
    EXPECT_EQ(chosen.textStart, c.textStart) << testing::PrintToString(c.text);
    EXPECT_EQ(chosen.named, c.textStart != 0) << testing::PrintToString(c.text);
  }
}

// Semicolon-separated text follows the comma's quoting rules.
TEST(ReadCsvFile, SemicolonsSplitWithTheSameQuoting) {
  CsvReading reading;
  const CellRows rows =
      readCsvFile(bytesOf("sep=;\r\na;\"b;\"\"c\"\"\";d,e\r\n\"x\ny\";z\r\n"), nullptr, {1 << 20, 100}, reading);
  EXPECT_EQ(toTable(rows), (Table{{"a", "b;\"c\"", "d,e"}, {"x\ny", "z"}, {""}}));
  EXPECT_EQ(reading.separator, ';');
  EXPECT_EQ(reading.encoding, CsvEncoding::Utf8);
}

TEST(CsvReadingNote, OnlyWhenNotUtf8WithCommas) {
  const struct {
    CsvReading reading;
    std::string note;
  } cases[] = {
      {{CsvEncoding::Utf8, ','}, ""},
      {{CsvEncoding::Windows1252, ';'}, "Leído como CSV separado por punto y coma, codificación Windows-1252."},
      {{CsvEncoding::Utf16BigEndian, ','}, "Leído como CSV separado por comas, codificación UTF-16."},
      {{CsvEncoding::Utf8AndWindows1252, ';'},
       "Leído como CSV separado por punto y coma, codificación mixta: UTF-8 en unas líneas y Windows-1252 en "
       "otras."},
      {{CsvEncoding::Utf8, '\t'}, "Leído como CSV separado por tabuladores, codificación UTF-8."},
      {{CsvEncoding::Utf8, ' '}, "Leído como CSV separado por espacios, codificación UTF-8."},
      {{CsvEncoding::Windows1252, '|'}, "Leído como CSV separado por «|», codificación Windows-1252."},
      {{CsvEncoding::Utf8, '\x1F'}, "Leído como CSV separado por el carácter U+001F, codificación UTF-8."},
  };
  for (const auto& c : cases) EXPECT_EQ(csvReadingNote(c.reading), c.note) << c.note;
}

// Each row is numbered by the line it begins on, as a report names it:
// lines end at CR LF, CR or LF, inside quotes as well.
TEST(ReadCsvFile, RowsKeepTheLineTheyBeginOn) {
  const RowFilter keepUnlessBlank = [](const CellRows& rows, std::size_t row) {
    return rows.storedCellCount(row) > 1 || !rows.cell(row, 0).empty();
  };
  const struct {
    std::string text;
    std::vector<std::uint32_t> lines;
  } cases[] = {
      // text                                            lines of the rows kept
      {"a\nb\r\nc\rd", {1, 2, 3, 4}},
      {"sep=;\r\na;b\r\nc", {2, 3}},
      {"1,\"Juan\nPérez\",x\n2,y", {1, 3}},
      {"1,\"a\r\n\r\rb\"\n2", {1, 5}},
      {"a\n\n\nb\n\n,\nc", {1, 4, 6, 7}},                // blank lines dropped
      {"\n\nsep=;\na;b", {3, 4}},                        // no separator line but on line 1
      {"a,b\nx\"y,z\nc,d", {1, 2, 3}},                   // a stray quote
      {"1,\"a\nb\",c\n2,\"oops\n3,x", {1, 3, 4}},        // read again from its line
      {"\n1,\"a\nb\",c\n\n2,\"oops\n\n3,x", {2, 5, 7}},  // ... with lines dropped on both sides
  };
  for (const auto& c : cases) {
    CsvReading reading;
    const CellRows rows = readCsvFile(bytesOf(c.text), keepUnlessBlank, {1 << 20, 100}, reading);
    std::vector<std::uint32_t> lines;
    for (std::size_t row = 0; row < rows.rowCount(); ++row) lines.push_back(rows.sourceRowNumber(row));
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace lpr
