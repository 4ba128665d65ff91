// The recognised rows of lpr-convert --json: one object per record with its
// fields by name, in record order (no id), and its validation messages.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/plate_row_view.hpp"
#include "core/validation.hpp"
#include "import/import_report.hpp"

namespace lpr::cli {

// A JSON array with one object per row, in list order, e.g.
// {"plate":"1234ABC","card":"7","owner":"Ana","start":"","end":"",
//  "status":"Active","issues":{"plate":"Matrícula duplicada (fila 3)"}}
// "issues" holds only the messages the row has. The array stands in an
// object beside the import report (import_report_json.hpp) and, for a file whose
// reading was guessed, the note that says how it was read:
// {"reading":"Leído como …","report":{…},"rows":[…]}; a comparison with the
// system (a JSON object, comparison_output.hpp), where given, stands between
// the report and the rows as "comparison". The text goes to `write` in
// pieces of whole rows; stops as soon as write returns false, and then
// returns false.
bool writeRowsJson(const PlateRowSource& rows, const RowFindings& findings, const ImportReport& report,
                   const std::function<bool(std::string_view)>& write, std::string_view comparisonJson = {});

}  // namespace lpr::cli
