// The import report as one JSON object: what lpr-convert --json carries and
// what the page reads after an import.
#pragma once

#include <string>

#include "import/import_report.hpp"

namespace lpr {

// Appends the report as a JSON object, e.g.
// {"sheet":"Matriculas","chosenSheetWithoutRecords":null,"otherSheets":[],
//  "layout":"header","headerRow":2,"headerCells":["Matrícula",…],
//  "columns":{"plate":{"column":1,"from":"title"},…,"status":{"column":null,"from":"none"}},
//  "surnameColumn":null,"rowsRead":31,"rowsTaken":29,"rowsLeftOut":1,
//  "leftOut":[{"row":7,"reason":"sin matrícula","cells":["","","Ana"]}],
//  "datesConverted":58,"endsSetToDayEnd":29,"statusWordsRead":3,
//  "statusesKept":[{"text":"Pendiente","row":9,"count":2}],"datesKept":[],
//  "statusesKeptUnlisted":0,"datesKeptUnlisted":0}
// "leftOut" lists the first rows left out (see kListedLeftOutRows), so it
// may be shorter than "rowsLeftOut"; the kept values past kListedKeptValues
// texts are counted in the "…Unlisted" fields.
// Columns are counted from 1, from the first column read; "sheet" is null
// for a CSV file; "layout" is "header", "template" or "system"; "from" is
// "title", "titleAbove", "position", "chosen" or "none".
void appendReportJson(std::string& out, const ImportReport& report);

}  // namespace lpr
