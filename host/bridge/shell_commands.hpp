// The commands the shell carries out for the page: the system's dialogs and
// the hand-over of outside addresses. The file commands are in
// file_commands.hpp.
#pragma once

#include "host/bridge/bridge.hpp"

namespace lpr::host {

class Shell;

// Adds dialog_open {title, multiple, filters}, dialog_save {title,
// defaultPath, filters} and open_external {address}, carried out by `shell`.
void addShellCommands(CommandTable& commands, Shell& shell);

}  // namespace lpr::host
