// The commands of the host bridge: what the page may ask of the host.
#pragma once

#include "host/bridge.hpp"

namespace lpr::host {

class Shell;

// Adds read_file_bytes {path} and write_file_text {path, contents}.
void addFileCommands(CommandTable& commands);

// Adds dialog_open {title, multiple, filters}, dialog_save {title,
// defaultPath, filters} and open_external {address}, carried out by `shell`.
void addShellCommands(CommandTable& commands, Shell& shell);

}  // namespace lpr::host
