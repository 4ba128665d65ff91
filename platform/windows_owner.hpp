// Whose an open file or folder is, by the Windows security API: the owner
// recorded in its security descriptor, against the user the program runs as.
#pragma once

#include <windows.h>

namespace lpr::platform {

// True when the object open in `handle` (opened with READ_CONTROL) is owned
// by the user of this process, or by the Administrators group while that
// user is a member of it (what an administrator makes is owned by the
// group). False when the owner cannot be read.
bool ownedByThisUser(HANDLE handle);

}  // namespace lpr::platform
