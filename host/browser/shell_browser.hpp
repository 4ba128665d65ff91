// The shell that shows the page in a separate browser, served over loopback
// HTTP: the Windows program's shell, and the Linux program's when no display
// can be opened.
#pragma once

#include "host/shell.hpp"

namespace lpr::host {

std::unique_ptr<Shell> createBrowserShell(ShellConfig config, std::string& error);

}  // namespace lpr::host
