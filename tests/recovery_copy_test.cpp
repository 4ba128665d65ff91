// The recovery copy: every field of every row back byte for byte, in order,
// with the file name and the time; any damaged or cut copy refused whole.
#include "core/recovery_copy.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/list_session.hpp"
#include "core/plate_field.hpp"
#include "core/text/utf8.hpp"

namespace lpr {
namespace {

PlateRow row(std::string plate, std::string card, std::string owner, std::string start, std::string end,
             std::string status) {
  return newPlateRow(
      {std::move(plate), std::move(card), std::move(owner), std::move(start), std::move(end), std::move(status)});
}

void expectSameFields(const std::vector<PlateRow>& expected, const std::vector<PlateRow>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    SCOPED_TRACE("row " + std::to_string(index));
    for (const PlateFieldInfo& info : kPlateFields) {
      EXPECT_EQ(fieldOf(expected[index], info.field), fieldOf(actual[index], info.field)) << info.name;
    }
  }
}

// Texts that a format with separators, quotes or line ends would bend.
const std::vector<PlateRow>& oddRows() {
  static const std::vector<PlateRow> rows = {
      //  plate              card        owner                        start           end           status
      row("1234ABC", "7", "Ana", "2024-01-01 00:00:00", "2024-12-31 23:59:59", "Active"),
      row("", "", "", "", "", "Inactive"),
      row(" a b ", "007", "line\nfeed", "15/03/2024", "45000", "Active"),
      row("cr\rlf\r\n", "tab\there", "\"quoted\", comma", "—", "-", "Inactive"),
      row("back\\slash", "\\x41", "\\n is not a line feed", "\\", "\\\\", "Active"),
      row("ñandú Ωμέγα 🚗", "١٢٣", std::string("nul\0inside", 10), "\x01\x1f\x7f", "\t", "Active"),
      // Ill-formed UTF-8: a lone continuation byte, a cut sequence, a surrogate's form.
      row("\x80", "\xe2\x82", "\xed\xa0\x80", "\xff\xfe", "ok\xc3", "Active"),
  };
  return rows;
}

TEST(RecoveryCopy, KeepsEveryFieldOfEveryRowByteForByte) {
  struct Case {
    const char* name;
    std::optional<std::string> fileName;
    std::vector<PlateRow> rows;
  };
  const std::vector<Case> cases = {
      {"odd texts", std::string("Plantilla año.xlsx"), oddRows()},
      {"empty list, no file", std::nullopt, {}},
      {"empty file name", std::string(), {row("X", "", "", "", "", "Active")}},
      {"file name with tab and line feed", std::string("a\tb\nc.csv"), oddRows()},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string text = writeRecoveryCopy({test.fileName, 1767322920000, test.rows});
    const auto copy = readRecoveryCopy(text);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->fileName, test.fileName);
    EXPECT_EQ(copy->savedAtMilliseconds, 1767322920000);
    expectSameFields(test.rows, copy->rows);
  }
}

// A copy as this version writes it, byte for byte: the fields in record
// order on each row line. Copies kept by earlier runs must read back, and
// the same list must give the same bytes.
constexpr std::string_view kFirstVersionCopy =
    "quorel-lpr recovery copy 1\n"
    "saved 1767322920000\n"
    "file Plantilla año.xlsx\n"
    "rows 2\n"
    "1234ABC\t7\tAna\t2024-01-01 00:00:00\t2024-12-31 23:59:59\tActive\n"
    "M-1\\t2\t\tlínea\\nnueva\t-\t\tInactive\n"
    "end 6f0e6b45881dac37\n";

TEST(RecoveryCopy, AFirstVersionCopyReadsBackAndIsWrittenTheSame) {
  const std::vector<PlateRow> rows = {
      row("1234ABC", "7", "Ana", "2024-01-01 00:00:00", "2024-12-31 23:59:59", "Active"),
      row("M-1\t2", "", "línea\nnueva", "-", "", "Inactive"),
  };
  const auto copy = readRecoveryCopy(kFirstVersionCopy);
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(copy->fileName, "Plantilla año.xlsx");
  EXPECT_EQ(copy->savedAtMilliseconds, 1767322920000);
  expectSameFields(rows, copy->rows);
  EXPECT_EQ(writeRecoveryCopy({std::string("Plantilla año.xlsx"), 1767322920000, rows}), kFirstVersionCopy);
}

TEST(RecoveryCopy, ACopyThatNamesItsFieldsReadsThemByName) {
  // Fields in another order; those it lacks take a new record's values.
  const auto copy = readRecoveryCopy(
      "quorel-lpr recovery copy 2\nfields status\tplate\towner\nsaved 5\nnofile\nrows 1\n"
      "Inactive\t1234ABC\tAna\nend b33d76d1638f0640\n");
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(copy->savedAtMilliseconds, 5);
  expectSameFields({row("1234ABC", "", "Ana", "", "", "Inactive")}, copy->rows);

  // Intact copies whose fields this record cannot hold.
  const std::string_view refused[] = {
      "quorel-lpr recovery copy 2\nfields plate\tcolour\nsaved 5\nnofile\nrows 1\nA\tred\nend d687563729f96302\n",
      "quorel-lpr recovery copy 2\nfields plate\tplate\nsaved 5\nnofile\nrows 1\nA\tB\nend a1b13e7fbed9a3a5\n",
      "quorel-lpr recovery copy 2\nfields \nsaved 5\nnofile\nrows 1\nA\nend 333ee3136b6157d9\n",
  };
  for (const std::string_view text : refused) EXPECT_FALSE(readRecoveryCopy(text).has_value()) << text;
}

TEST(RecoveryCopy, IsOneLinePerRowOfValidUtf8) {
  // The copy travels as JSON text: no byte of it may be ill-formed.
  const std::string text = writeRecoveryCopy({std::nullopt, 0, oddRows()});
  std::size_t lines = 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t index = 0; index < text.size();) {
    const Utf8Sequence sequence = measureUtf8Sequence(bytes + index, bytes + text.size());
    ASSERT_TRUE(sequence.wellFormed) << "at byte " << index;
    if (text[index] == '\n') ++lines;
    index += sequence.length;
  }
  EXPECT_EQ(lines, oddRows().size() + 5);  // header, time, file, count, rows, trailer
}

TEST(RecoveryCopy, KeepsAHundredThousandRowsInOrder) {
  std::vector<PlateRow> rows;
  for (int index = 0; index < 100000; ++index) {
    rows.push_back(row("P" + std::to_string(index), std::to_string(index), "Owner " + std::to_string(index % 97),
                       "2024-01-01 00:00:00", index % 3 == 0 ? "" : "2025-06-30 23:59:59",
                       index % 2 == 0 ? "Active" : "Inactive"));
  }
  const auto copy = readRecoveryCopy(writeRecoveryCopy({std::string("big.xlsx"), 5, rows}));
  ASSERT_TRUE(copy.has_value());
  expectSameFields(rows, copy->rows);
}

TEST(RecoveryCopy, WrittenInPiecesIsTheSameCopy) {
  const std::vector<PlateRow>& rows = oddRows();
  std::vector<std::string> pieces(1);
  RecoveryCopyWriter writer(std::string("f.csv"), 42, rows.size(), pieces.back());
  for (const PlateRow& plateRow : rows) {
    pieces.emplace_back();
    writer.addRow(plateRow, pieces.back());
  }
  pieces.emplace_back();
  writer.finish(pieces.back());
  std::string joined;
  for (const std::string& piece : pieces) joined += piece;
  EXPECT_EQ(joined, writeRecoveryCopy({std::string("f.csv"), 42, rows}));
}

TEST(RecoveryCopy, RefusesACopyCutAnywhere) {
  const std::string text = writeRecoveryCopy({std::string("f.csv"), 42, oddRows()});
  for (std::size_t length = 0; length < text.size(); ++length) {
    EXPECT_FALSE(readRecoveryCopy(std::string_view(text).substr(0, length)).has_value()) << "cut at " << length;
  }
}

TEST(RecoveryCopy, RefusesACopyWithAnyByteChanged) {
  const std::string text = writeRecoveryCopy({std::string("f.csv"), 42, oddRows()});
  for (std::size_t index = 0; index < text.size(); ++index) {
    std::string damaged = text;
    damaged[index] = static_cast<char>(damaged[index] ^ 0x20);
    EXPECT_FALSE(readRecoveryCopy(damaged).has_value()) << "byte " << index;
  }
}

TEST(RecoveryCopy, RefusesOtherTexts) {
  const std::string good = writeRecoveryCopy({std::nullopt, 1, {row("A", "", "", "", "", "Active")}});
  const std::vector<std::string> refused = {
      "",
      "quorel-lpr recovery copy 3\n" + good.substr(good.find('\n') + 1),  // a later version
      "quorel-lpr recovery copy 2\n" + good.substr(good.find('\n') + 1),  // fields not named
      good + "x",                                                         // bytes after the trailer
      good + good,
      // A writer that announced two rows and got one leaves no trailer.
      [] {
        std::string out;
        RecoveryCopyWriter writer(std::nullopt, 1, 2, out);
        writer.addRow(row("A", "", "", "", "", "Active"), out);
        writer.finish(out);
        return out;
      }(),
      // A count far beyond what the text holds is refused before room is made.
      "quorel-lpr recovery copy 1\nsaved 1\nnofile\nrows 999999999999\nend 0000000000000000\n",
  };
  for (const std::string& text : refused) EXPECT_FALSE(readRecoveryCopy(text).has_value()) << text;
}

TEST(RecoveryCopy, RestoredRowsAreUnexportedChangesThatUndoTakesBack) {
  ListSession session;
  session.showMessage(MessageType::Info, "offer");
  const auto savedAt = session.offerRecoveryCopy(writeRecoveryCopy({std::string("f.xlsx"), 1234, oddRows()}));
  EXPECT_EQ(savedAt, std::optional<std::int64_t>(1234));
  EXPECT_EQ(session.restoreRecoveryCopy(), oddRows().size());
  const PlateListState& state = session.list();
  expectSameFields(oddRows(), state.rows());
  EXPECT_EQ(state.fileName(), std::optional<std::string>("f.xlsx"));
  EXPECT_TRUE(state.dirty());
  EXPECT_FALSE(session.message().has_value());
  // The copy is taken once.
  EXPECT_EQ(session.restoreRecoveryCopy(), 0u);
  EXPECT_EQ(state.rowCount(), oddRows().size());
  session.list().undo();
  EXPECT_EQ(state.rowCount(), 0u);
  EXPECT_FALSE(state.dirty());
}

TEST(RecoveryCopy, ADamagedCopyOfferedReplacesTheOneKeptAndRestoresNothing) {
  ListSession session;
  const std::string good = writeRecoveryCopy({std::nullopt, 1, {row("A", "", "", "", "", "Active")}});
  ASSERT_TRUE(session.offerRecoveryCopy(good).has_value());
  EXPECT_FALSE(session.offerRecoveryCopy(good.substr(0, good.size() - 1)).has_value());
  session.showMessage(MessageType::Info, "kept");
  EXPECT_EQ(session.restoreRecoveryCopy(), 0u);
  EXPECT_EQ(session.list().rowCount(), 0u);
  EXPECT_FALSE(session.list().dirty());
  EXPECT_TRUE(session.message().has_value());
}

}  // namespace
}  // namespace lpr
