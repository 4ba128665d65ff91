// Spreadsheet day serials as wall-clock date-times.
#pragma once

#include "core/plate_row.hpp"

namespace lpr {

// The date-time of a day serial, cut to whole seconds except that a remainder
// within a ten-thousandth of a second below the next second rounds up. In the
// 1900 system serial 61 is 1 March 1900; in the 1904 system 0 is 1 January 1904.
DateTimeFields serialToDateTime(double serial, bool date1904);

// True when a plain number read as a start or end date is a day serial:
// strictly between 20000 and 80000.
inline bool looksLikeDaySerial(double value) { return value > 20000.0 && value < 80000.0; }

}  // namespace lpr
