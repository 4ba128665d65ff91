// The commands of the host bridge: what the page may ask of the host.
#pragma once

#include "host/bridge/bridge.hpp"
#include "host/bridge/byte_hand_off.hpp"
#include "host/bridge/file_commands.hpp"

namespace lpr::host {

class Shell;

// Adds read_file_bytes {path} and write_file_text {path, contents}. A read
// runs off the main loop (`post` brings its answer back there) and leaves
// the content in `handOff` for the page to fetch.
void addFileCommands(CommandTable& commands, ByteHandOff& handOff, PostToMainLoop post);

// Adds dialog_open {title, multiple, filters}, dialog_save {title,
// defaultPath, filters} and open_external {address}, carried out by `shell`.
void addShellCommands(CommandTable& commands, Shell& shell);

}  // namespace lpr::host
