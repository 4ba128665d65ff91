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

// Whether `folder` may keep what is the user's alone: a real folder (not a
// link to one) that belongs to the user and that no group or other user may
// write to, so that nobody else can add, replace or remove a name in it. On
// Windows: a folder, not a reparse point, whose owner is the user (or the
// Administrators group, which owns what an administrator makes, when the
// user is one). An error when the folder cannot be looked at.
Result<bool> isPrivateFolder(const std::string& folder);

// Removes the file at `path`; a file that is not there is no failure.
Status removeFile(const std::string& path);

}  // namespace lpr::platform
