// The desktop program's entry: everything happens in the host's start routine.
#include "host/host.hpp"

int main() { return lpr::host::start(); }
