// The page's word that its core could not be loaded, written to the
// program's standard error, where nothing else is logged: the one place a
// load failure's reason is kept once the page has gone.
#pragma once

#include "host/bridge/bridge.hpp"

#include <cstddef>
#include <ostream>
#include <string_view>

namespace lpr::host {

// The most of a reason written, in bytes; a longer one is cut at a
// character's boundary.
inline constexpr std::size_t kCoreFailureReasonBytes = 1024;

// Adds report_core_failure {reason}: writes one line,
// "PROGRAM: the page's core did not load: REASON", to `log`, the reason
// cut to kCoreFailureReasonBytes and its control characters written as \xHH
// (so a reason is always one line, and cannot drive the terminal). Answers
// null.
void addCoreFailureCommand(CommandTable& commands, std::ostream& log, std::string_view programName);

}  // namespace lpr::host
