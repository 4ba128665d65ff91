// The recognised rows of lpr-convert --json: one object per record with its
// fields by name, in record order (no id), and its validation messages.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/plate_row_view.hpp"
#include "core/validation.hpp"

namespace lpr::cli {

// A JSON array with one object per row, in list order, e.g.
// {"plate":"1234ABC","card":"7","owner":"Ana","start":"","end":"",
//  "status":"Active","issues":{"plate":"Matrícula duplicada (fila 3)"}}
// "issues" holds only the messages the row has. A file whose reading was
// guessed (readingNote not empty) gives an object instead, with the note
// beside the same array: {"reading":"Leído como …","rows":[…]}. The text goes
// to `write` in pieces of whole rows; stops as soon as write returns false,
// and then returns false.
bool writeRowsJson(const PlateRowSource& rows, const RowFindings& findings, std::string_view readingNote,
                   const std::function<bool(std::string_view)>& write);

}  // namespace lpr::cli
