// Left-out rows taken as records through the report's columns.
#include "import/left_out_record.hpp"

#include <gtest/gtest.h>

namespace lpr {
namespace {

// Each pair goes to the slot given by the field's enum value, so the order of the pairs does not
// matter. A field that is not listed keeps the slot of a fresh ImportReport, which counts as
// having no column.
ImportReport reportWithColumns(std::initializer_list<std::pair<PlateField, std::size_t>> columns) {
  ImportReport report;
  for (const auto& [field, column] : columns) {
    report.columns[static_cast<std::size_t>(field)] = FieldColumn{ColumnSource::Title, column};
  }
  return report;
}

TEST(LeftOutRecord, CellsAreReadThroughTheReportsColumnsAsAnImportReadsThem) {
  ImportReport report = reportWithColumns({{PlateField::Plate, 1},
                                           {PlateField::Card, 0},
                                           {PlateField::Owner, 2},
                                           {PlateField::Start, 4},
                                           {PlateField::End, 5},
                                           {PlateField::Status, 6}});
  report.surnameColumn = 3;
  // The cells stand in column order, not field order. 01/05/2024 is read day first, as 1 May, and
  // an end without a time runs to the last second of its day.
  const LeftOutRow row{7, {"30", " TOTAL ", "Ana", "López", "01/05/2024", "31/12/2024", "Baja"}, kNotAPlateReason};
  const PlateRow record = recordOfLeftOutRow(report, row);
  EXPECT_EQ(record.plate, "TOTAL");
  EXPECT_EQ(record.card, "30");
  EXPECT_EQ(record.owner, "Ana López");
  EXPECT_EQ(record.start, "2024-05-01 00:00:00");
  EXPECT_EQ(record.end, "2024-12-31 23:59:59");
  EXPECT_EQ(record.status, kStatusInactive);
}

TEST(LeftOutRecord, FieldsWithoutAColumnOrPastTheRowsCellsAreEmpty) {
  // Column 9 lies past the two cells, and the "7" in column 1 belongs to no field, so it must not
  // turn up as the card.
  const ImportReport report = reportWithColumns({{PlateField::Plate, 0}, {PlateField::Owner, 9}});
  const PlateRow record = recordOfLeftOutRow(report, LeftOutRow{3, {"", "7"}, kNoPlateReason});
  EXPECT_EQ(record.plate, "");
  EXPECT_EQ(record.card, "");
  EXPECT_EQ(record.owner, "");
  EXPECT_EQ(record.start, "");
  EXPECT_EQ(record.status, kStatusActive);
}

}  // namespace
}  // namespace lpr
