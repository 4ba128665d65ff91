// The system CSV writer and the default export file name.
#include "export/system_csv.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lpr {
namespace {

// The arguments follow the column order of the file without its number column. All six are
// strings, so two swapped ones still compile and only show up as a wrong expected line. Spaces
// around a value are handed on to newPlateRow as given.
PlateRow row(std::string plate, std::string card, std::string owner, std::string start, std::string end,
             std::string status = "Active") {
  return newPlateRow(
      {std::move(plate), std::move(card), std::move(owner), std::move(start), std::move(end), std::move(status)});
}

// Ends one expected line the way the writer must. The text has to carry its own quoting already,
// and a line feed inside it stays a bare line feed.
std::string line(std::string_view text) { return std::string(text) + "\r\n"; }

TEST(WriteSystemCsv, TwoRecordExampleIsByteExact) {
  const std::vector<PlateRow> rows = {
      row(" 1234ABC ", " 7 ", "Garaje \"Sur\", plaza 4", "2024-01-01 00:00:00", "", "Active"),
      row("5678xyz", "", "Taller Norte", "-", " 2025-12-31 23:59:59 ", "Inactive"),
  };
  // The header ends in a comma but the records do not. An empty card leaves two commas in a row,
  // while an empty end time becomes a dash.
  const std::string expected =
      "No.,Plate No.,Parking Card Number,Owner Name,Start time,End time,Status,\r\n"
      "1,1234ABC,7,\"Garaje \"\"Sur\"\", plaza 4\",2024-01-01 00:00:00,-,Active\r\n"
      "2,5678xyz,,Taller Norte,-,2025-12-31 23:59:59,Inactive\r\n";
  const std::string csv = writeSystemCsv(rows);
  EXPECT_EQ(csv, expected);
  // 74 bytes of header, 68 and 56 of records, each count including its CR LF.
  EXPECT_EQ(csv.size(), 198u);
}

TEST(WriteSystemCsv, EmptyListIsTheHeaderLineOnly) {
  // Spelled out rather than taken from kSystemCsvHeader, so that a change to the constant fails
  // here.
  EXPECT_EQ(writeSystemCsv({}), line("No.,Plate No.,Parking Card Number,Owner Name,Start time,End time,Status,"));
}

TEST(WriteSystemCsv, TrimsTextFieldsAndKeepsEverythingElse) {
  // The first row trims down to nothing, no-break space included, yet still gets its line and
  // number. In the second the lower-case plate, the zeros of 007 and the two-dash date must all
  // survive.
  const std::vector<PlateRow> rows = {
      row("   ", " ", "\u00A0", "", ""),
      row(" abc ", "007", "José Núñez", "01/02/2024", "--", "Inactive"),
      row("X", "1", "Línea uno\nLínea dos", " - ", "   "),
      row("Y", "2", "a;b\tc", "-", "2025"),
  };
  const std::string header = line(kSystemCsvHeader);
  EXPECT_EQ(writeSystemCsv(rows),
            header + line("1,,,,-,-,Active") + line("2,abc,007,José Núñez,01/02/2024,--,Inactive") +
                line("3,X,1,\"Línea uno\nLínea dos\",-,-,Active") + line("4,Y,2,a;b\tc,-,2025,Active"));
  // 'é' is its two UTF-8 bytes, unchanged.
  EXPECT_NE(writeSystemCsv(rows).find("Jos\xC3\xA9"), std::string::npos);
}

TEST(WriteSystemCsv, NumbersFollowTheWholeList) {
  std::vector<PlateRow> rows;
  for (int index = 0; index < 12; ++index) rows.push_back(row("P" + std::to_string(index), "", "", "", ""));
  const std::string csv = writeSystemCsv(rows);
  // Numbers start at 1, so P9, the tenth row, gets 10. The line break in front ties the match to
  // the start of a line.
  EXPECT_NE(csv.find("\r\n10,P9,"), std::string::npos);
  EXPECT_NE(csv.find("\r\n12,P11,"), std::string::npos);
  EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
}

TEST(WriteSystemCsv, ImportedDatesThatWouldBreakTheLineAreQuoted) {
  // Such texts can only come from an imported file; unquoted they would
  // shift the following columns.
  const std::vector<PlateRow> rows = {row("X", "", "", "1 de enero, 2024", "\"fin\"")};
  // Each quote inside the field is doubled and the field is then enclosed, which makes three
  // quotes at either end of fin.
  EXPECT_EQ(writeSystemCsv(rows), line(kSystemCsvHeader) + line("1,X,,,\"1 de enero, 2024\",\"\"\"fin\"\"\",Active"));
}

// Spaces at the ends stay, since this step does not trim. The long cases put the trigger at the
// eighth byte, the ninth and the seventeenth, on both sides of a word's edge. In the last case,
// bytes AC and A2 are a comma (2C) and a quote (22) with the high bit set, so a search that
// ignored that bit would quote the text wrongly.
TEST(QuoteCsvField, QuotesOnlyForQuoteCommaAndLineBreaks) {
  // text, written
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"abc", "abc"},
      {" a b ", " a b "},
      {"a;b", "a;b"},
      {"a\tb", "a\tb"},
      {"007", "007"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"a\nb", "\"a\nb\""},
      {"a\rb", "\"a\rb\""},
      {"a\r\nb", "\"a\r\nb\""},
      // Longer texts are searched eight bytes at a time: a trigger in any
      // word or in the tail, and none among bytes above ASCII.
      {"abcdefgh,ijk", "\"abcdefgh,ijk\""},
      {"abcdefghijklmnop\r", "\"abcdefghijklmnop\r\""},
      {"abcdefg\"", "\"abcdefg\"\"\""},
      {"Jos\xC3\xA9 N\xC3\xBA\xC3\xB1"
       "ez Garc\xC3\xAD"
       "a \xC2\xAC\xC2\xA2",
       "Jos\xC3\xA9 N\xC3\xBA\xC3\xB1"
       "ez Garc\xC3\xAD"
       "a \xC2\xAC\xC2\xA2"},
  };
  for (const auto& [text, written] : cases) {
    EXPECT_EQ(quoteCsvField(text), written) << text;
  }
}

// The text is trimmed before it is tested for emptiness, so blanks alone also give the dash.
// Nothing is parsed as a date: two dashes or a day-first date pass through unchanged.
TEST(ExportDate, DashForNoLimitElseTrimmedText) {
  // text, field
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "-"},
      {"   ", "-"},
      {"-", "-"},
      {" - ", "-"},
      {"--", "--"},
      {"01/02/2024", "01/02/2024"},
      {" 2025-12-31 23:59:59 ", "2025-12-31 23:59:59"},
  };
  for (const auto& [text, field] : cases) {
    EXPECT_EQ(exportDate(text), field) << text;
  }
}

// The ending is matched in any letter case and the rest of the name keeps its own. Only the last
// ending goes, so a.xlsx.xlsx gives a.xlsx.csv, and an unknown one stays with .csv added after it.
// Without its dot, xlsx is a plain name.
TEST(ExportFileName, ReplacesOneKnownEndingAndNeverProposesTheTemplate) {
  struct Case {
    std::optional<std::string> source;
    bool systemCsv;
    std::string_view proposed;
  };
  const Case cases[] = {
      {std::nullopt, false, "lpr.csv"},
      {"", false, "lpr.csv"},
      {"plantilla.xlsx", false, "plantilla.csv"},
      {"PLANTILLA.XLSX", false, "PLANTILLA.csv"},
      {"lista.ods", false, "lista.csv"},
      {"Lista.ODS", false, "Lista.csv"},
      {"viejo.xls", false, "viejo.csv"},
      // A template CSV: proposing its own name would save over it.
      {"lista.csv", false, "lista (sistema).csv"},
      {"Lista.CsV", false, "Lista (sistema).csv"},
      {"11_excel_es.csv", false, "11_excel_es (sistema).csv"},
      // The system's own CSV read back is written back under its name.
      {"lista.csv", true, "lista.csv"},
      {"plantilla.xlsx", true, "plantilla.csv"},
      {"datos.txt", false, "datos.txt.csv"},
      {"a.xlsx.xlsx", false, "a.xlsx.csv"},
      {"a.xlsm", false, "a.xlsm.csv"},
      {".xlsx", false, ".csv"},
      {"xlsx", false, "xlsx.csv"},
      {"matrículas.xlsx", false, "matrículas.csv"},
  };
  for (const Case& item : cases) {
    // The fallback text tells a missing source from an empty one in a failure message.
    EXPECT_EQ(exportFileName(item.source, item.systemCsv), item.proposed)
        << item.source.value_or("(none)") << (item.systemCsv ? " (system CSV)" : "");
  }
}

// Only the header at the very start counts, after an optional byte order mark and with CR LF, LF
// or nothing behind it. The record in the first case ends in a comma, unlike those writeSystemCsv
// makes, and does not matter.
TEST(SystemCsvHeader, RecognisesTheWrittenFileOnly) {
  // text, written by this tool or the access system
  const std::pair<std::string_view, bool> cases[] = {
      {"No.,Plate No.,Parking Card Number,Owner Name,Start time,End time,Status,\r\n1,A,,,-,-,Active,\r\n", true},
      {"\xEF\xBB\xBFNo.,Plate No.,Parking Card Number,Owner Name,Start time,End time,Status,\n", true},
      {"No.,Plate No.,Parking Card Number,Owner Name,Start time,End time,Status", true},
      {"", false},
      {"Matrícula,Tarjeta,Propietario\r\n", false},
      {"No.;Plate No.;Parking Card Number;Owner Name;Start time;End time;Status;\r\n", false},
      {"1,No.,Plate No.,Parking Card Number,Owner Name,Start time,End time,Status,\r\n", false},
  };
  for (const auto& [text, written] : cases) {
    EXPECT_EQ(startsWithSystemCsvHeader(text), written) << text;
  }
  // Whatever the system wrote is recognised.
  EXPECT_TRUE(startsWithSystemCsvHeader(writeSystemCsv({})));
}

}  // namespace
}  // namespace lpr
