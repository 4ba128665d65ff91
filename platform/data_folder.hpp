// The user's data folder of the program, where what must outlive a run (the
// recovery copy of a list with unexported changes) is kept: on Linux
// $XDG_DATA_HOME/quorel-lpr/ (else ~/.local/share/quorel-lpr/), on Windows
// %LOCALAPPDATA%\Quorel LPR\.
#pragma once

#include <string>

#include "platform/files.hpp"

namespace lpr::platform {

// The folder's path, ending in the system's separator; made when missing
// (on Linux readable by the user alone).
Result<std::string> userDataFolder();

// Removes the file at `path`; a file that is not there is no failure.
Status removeFile(const std::string& path);

}  // namespace lpr::platform
