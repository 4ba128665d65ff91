// The commands the shell carries out for the page: the system's dialogs and
// the hand-over of outside addresses. The file commands are in
// file_commands.hpp.
#pragma once

#include "host/bridge/bridge.hpp"

namespace lpr::host {

class Shell;

// Adds dialog_open {title, multiple, filters}, dialog_save {title,
// defaultPath, filters} and open_external {address}, carried out by `shell`,
// and save_file_as {title, defaultPath, filters} with the file's content as
// the call's bytes: the save dialog, then the save off the main loop by
// write_file_text's rules; answered with the saved file's name, null when
// the user cancelled, or write_file_text's failure text.
void addShellCommands(CommandTable& commands, Shell& shell);

}  // namespace lpr::host
