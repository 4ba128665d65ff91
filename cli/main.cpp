// lpr-convert's entry point: arguments arrive as the bytes the system gives.
#include "cli/convert_main.hpp"

int main(int argc, char** argv) { return lpr::cli::convertMain(argc, argv); }
