// lpr-convert's work, given its arguments as UTF-8 texts; each platform's
// entry point hands them over in that form.
#pragma once

namespace lpr::cli {

int convertMain(int argc, char** argv);

}  // namespace lpr::cli
