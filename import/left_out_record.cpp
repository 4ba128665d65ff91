// Left-out rows read as records through the report's columns.
#include "import/left_out_record.hpp"

#include <string>
#include <string_view>

#include "core/text/text.hpp"
#include "import/date_text.hpp"
#include "import/status_words.hpp"

namespace lpr {
namespace {

std::string_view cellAt(const LeftOutRow& row, std::size_t column) {
  return column < row.cells.size() ? trim(row.cells[column]) : std::string_view();
}

std::string dateOf(std::string_view cell, DateBound bound) {
  StoredDateText buffer;
  return std::string(readDateText(cell, bound, buffer).text);
}

}  // namespace

PlateRow recordOfLeftOutRow(const ImportReport& report, const LeftOutRow& row) {
  PlateFields fields;
  for (const PlateFieldInfo& info : kPlateFields) {
    const FieldColumn& at = report.columnOf(info.field);
    const std::string_view cell = at.source == ColumnSource::None ? std::string_view() : cellAt(row, at.column);
    std::string& field = fieldOf(fields, info.field);
    switch (info.field) {
      case PlateField::Start:
        field = dateOf(cell, DateBound::Start);
        break;
      case PlateField::End:
        field = dateOf(cell, DateBound::End);
        break;
      case PlateField::Status:
        field = std::string(normalizeStatus(cell));
        break;
      default:
        field = std::string(cell);
        break;
    }
  }
  if (report.surnameColumn) {
    const std::string_view surname = cellAt(row, *report.surnameColumn);
    if (!surname.empty()) {
      if (!fields.owner.empty()) fields.owner += ' ';
      fields.owner += surname;
    }
  }
  return newPlateRow(std::move(fields));
}

}  // namespace lpr
