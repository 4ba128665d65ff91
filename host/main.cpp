// The desktop program's entry: everything happens in the host's start
// routine, given the file the program was started with, if any.
#include "host/bridge/start_file.hpp"
#include "host/host.hpp"

int main(int argc, char** argv) { return lpr::host::start(lpr::host::startFileArgument(argc, argv)); }
