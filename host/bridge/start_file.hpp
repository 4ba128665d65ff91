// The file the program was started with ("quorel-lpr FILE", "Abrir con", a
// file dropped on the program's icon): read from the command line once, and
// handed to the page by take_start_file, which imports it as if it had been
// chosen in the open dialog.
#pragma once

#include "host/bridge/bridge.hpp"

#include <optional>
#include <string>

namespace lpr::host {

// The first argument that is not an option, as an absolute UTF-8 path;
// nothing without one. On Windows the arguments are read from the system's
// wide command line, so any Unicode path arrives whole.
std::optional<std::string> startFileArgument(int argc, char** argv);

// Adds take_start_file {}: the start file's path the first time, JSON null
// ever after (a reloaded page does not import it again).
void addStartFileCommand(CommandTable& commands, std::optional<std::string> startFile);

}  // namespace lpr::host
