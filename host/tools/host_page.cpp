// Build-time tool for the Windows program: copies the built page folder and
// places the host's scripts in its index.html, since that program serves
// the page's files as stored (Brotli) and cannot rewrite them when serving.
// Usage: lpr-host-page PAGE_DIR OUTPUT_DIR
#include "host/browser/browser_server.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: lpr-host-page PAGE_DIR OUTPUT_DIR\n";
    return 2;
  }
  try {
    const fs::path page = argv[1];
    const fs::path output = argv[2];
    std::ifstream in(page / "index.html", std::ios::binary);
    if (!in) throw std::runtime_error((page / "index.html").string() + " is missing: build the page first");
    std::stringstream html;
    html << in.rdbuf();
    const std::string bridged = lpr::host::withHostScripts(html.str());
    // Rewritten only when it changed, so an unchanged page rebuilds nothing.
    fs::create_directories(output);
    fs::copy(page, output, fs::copy_options::recursive | fs::copy_options::update_existing);
    // Files of an earlier page build (older asset names) go.
    for (auto entry = fs::recursive_directory_iterator(output); entry != fs::recursive_directory_iterator();) {
      const fs::path stale = entry->path();
      ++entry;
      if (!fs::exists(page / fs::relative(stale, output))) fs::remove_all(stale);
    }
    std::ifstream current(output / "index.html", std::ios::binary);
    std::stringstream existing;
    existing << current.rdbuf();
    if (existing.str() != bridged) {
      std::ofstream out(output / "index.html", std::ios::binary | std::ios::trunc);
      out << bridged;
    }
    return 0;
  } catch (const std::exception& failure) {
    std::cerr << "lpr-host-page: " << failure.what() << "\n";
    return 1;
  }
}
