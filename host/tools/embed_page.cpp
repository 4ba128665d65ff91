// Build-time tool: compresses every file of the built page folder with Brotli
// and writes them, with the window icon and the host's own page scripts
// (SCRIPTS_DIR/*.js, kept as text), as a C++ table for the program.
// Usage: lpr-embed-page [--keep-whole] PAGE_DIR ICON_PNG SCRIPTS_DIR OUTPUT_CPP
// --keep-whole also keeps each file as it is, for a program that has no
// Brotli decoder and serves clients that take no Brotli (Windows).
// The output is rewritten only when one of those files changed, so an
// unchanged page costs no recompilation.
#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line endings as stored, so the bytes and the size recorded from them match the
// file. An empty file gives an empty vector; one that cannot be opened throws, which ends the run
// in main.
std::vector<std::uint8_t> readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The answer only chooses Brotli's mode, so a wrong one may cost some size but never changes the
// decoded content. The length check comes first because a name shorter than the suffix would wrap
// the unsigned subtraction: "a.js" against ".html" is 4 - 5.
bool isText(const std::string& name) {
  for (const char* suffix : {".html", ".js", ".mjs", ".css", ".svg", ".json", ".txt", ".map"}) {
    std::string end(suffix);
    if (name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0) return true;
  }
  return false;
}

std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& bytes, bool text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  // Brotli returns 0 when the bound does not fit in size_t, so a guess takes its place; if that is
  // too small, the call below fails and throws.
  if (size == 0) size = bytes.size() + 1024;
  std::vector<std::uint8_t> out(size);
  // size goes in as the room in out and comes back as the bytes written, which is why out is cut
  // to it afterwards.
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC,
                             bytes.size(), bytes.data(), &size, out.data())) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

void writeArray(std::ostream& out, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  out << "alignas(16) constexpr std::uint8_t " << name << "[] = {";
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    if (index % 24 == 0) out << "\n";
    // High half first, then low: the byte 63 is 3 * 16 + 15 and is written as 0x3f.
    out << "0x" << hex[bytes[index] >> 4] << hex[bytes[index] & 15] << ',';
  }
  // C++ has no arrays of length zero, so empty input still gets one element.
  if (bytes.empty()) out << "0";
  out << "\n};\n";
}

// A script as a raw string literal; its text must not hold the delimiter.
void writeScript(std::ostream& out, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  if (text.find(")script\"") != std::string::npos) throw std::runtime_error(name + " holds )script\"");
  out << "constexpr std::string_view " << name << " = R\"script(" << text << ")script\";\n";
}

std::string quote(const std::string& text) {
  std::string out = "\"";
  for (char letter : text) {
    if (letter == '"' || letter == '\\') out += '\\';
    out += letter;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  // Dropping the option shifts the four paths to argv[1] to argv[4] with or without it; argc == 5
  // then counts those four and the slot before them.
  const bool keepWhole = argc > 1 && std::string_view(argv[1]) == "--keep-whole";
  if (keepWhole) {
    --argc;
    ++argv;
  }
  if (argc != 5) {
    std::cerr << "usage: lpr-embed-page [--keep-whole] PAGE_DIR ICON_PNG SCRIPTS_DIR OUTPUT_CPP\n";
    return 2;
  }
  try {
    fs::path pageDir = argv[1];
    fs::path icon = argv[2];
    fs::path scriptsDir = argv[3];
    fs::path output = argv[4];
    if (!fs::is_directory(pageDir) || !fs::exists(pageDir / "index.html")) {
      std::cerr << "lpr-embed-page: " << pageDir.string()
                << " holds no built page (index.html); build the page first\n";
      return 1;
    }

    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(pageDir)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // Directory iteration has no set order. Sorting keeps the manifest, and the numbers in file0,
    // file1 and so on, the same from run to run for the same files.
    std::sort(files.begin(), files.end());
    std::vector<fs::path> scripts;
    for (const auto& entry : fs::directory_iterator(scriptsDir)) {
      if (entry.is_regular_file() && entry.path().extension() == ".js") scripts.push_back(entry.path());
    }
    std::sort(scripts.begin(), scripts.end());
    // An empty list would also produce an array without elements, which does not compile. The page
    // files cannot be empty here, since index.html was found above.
    if (scripts.empty()) throw std::runtime_error("no page scripts (*.js) in " + scriptsDir.string());

    // What the output depends on: the headers it includes (which move with
    // the program's sources), each file's name, size and time.
    const std::string_view includes =
        "#include \"host/page/page_files.hpp\"\n#include \"host/page/page_scripts.hpp\"\n";
    std::ostringstream manifest;
    // The option is part of the manifest, so switching --keep-whole on or off rewrites the output
    // even when no file changed.
    manifest << includes << (keepWhole ? "whole;" : ";");
    for (const fs::path& file : files) {
      // Paths are taken relative to the page folder, so the folder's own location does not count.
      // Contents are not read for this: a file saved again with the same bytes gets a new time and
      // causes a rewrite.
      manifest << fs::relative(file, pageDir).generic_string() << ' ' << fs::file_size(file) << ' '
               << fs::last_write_time(file).time_since_epoch().count() << ';';
    }
    for (const fs::path& script : scripts) {
      manifest << "script " << script.filename().string() << ' ' << fs::file_size(script) << ' '
               << fs::last_write_time(script).time_since_epoch().count() << ';';
    }
    manifest << "icon " << fs::file_size(icon) << ' ' << fs::last_write_time(icon).time_since_epoch().count();
    // The hash is only compared with one that an earlier run wrote. A tool built with another
    // standard library may hash differently, which costs one extra rewrite.
    std::string stamp = "// manifest: " + std::to_string(std::hash<std::string>{}(manifest.str())) + "\n";
    {
      std::ifstream previous(output);
      std::string firstLine;
      // getline drops the newline, so it is added back before comparing. With no previous output
      // the test fails and the file is written; on a match the output keeps its old time, which is
      // what spares the recompilation.
      if (previous && std::getline(previous, firstLine) && firstLine + "\n" == stamp) return 0;
    }

    std::ostringstream out;
    out << stamp << "// The built page's files, Brotli-compressed; written by lpr-embed-page.\n"
        << includes << "\n"
        << "namespace lpr::host {\nnamespace {\n\n";
    // The arrays go straight to out while their table rows are held back here, because the table
    // must come after every array it names.
    std::vector<std::string> entries;
    for (std::size_t index = 0; index < files.size(); ++index) {
      std::string path = fs::relative(files[index], pageDir).generic_string();
      // Table paths start with a slash: assets/app.js in the folder becomes /assets/app.js.
      path.insert(0, 1, '/');
      std::vector<std::uint8_t> bytes = readWhole(files[index]);
      std::string name = "file";
      name += std::to_string(index);
      writeArray(out, name, compress(bytes, isText(path)));
      std::ostringstream entry;
      // The number in a row is the size before compression, as in {"/index.html", file0, 5000} for
      // a file of 5000 bytes. With --keep-whole a fourth value, file0Whole, follows.
      entry << '{' << quote(path) << ", " << name << ", " << bytes.size();
      if (keepWhole) {
        writeArray(out, name + "Whole", bytes);
        entry << ", " << name << "Whole";
      }
      entry << '}';
      entries.push_back(entry.str());
    }
    // The icon is embedded as it is, without compression.
    writeArray(out, "windowIcon", readWhole(icon));
    out << "\nconstexpr EmbeddedFile files[] = {\n";
    for (const std::string& entry : entries) out << "    " << entry << ",\n";
    out << "};\n\n";
    std::vector<std::string> scriptEntries;
    for (std::size_t index = 0; index < scripts.size(); ++index) {
      std::string name = "script" + std::to_string(index);
      writeScript(out, name, readWhole(scripts[index]));
      std::ostringstream entry;
      entry << '{' << quote(scripts[index].filename().string()) << ", " << name << '}';
      scriptEntries.push_back(entry.str());
    }
    out << "\nconstexpr EmbeddedScript scripts[] = {\n";
    for (const std::string& entry : scriptEntries) out << "    " << entry << ",\n";
    out << "};\n\n}  // namespace\n\n"
        << "std::span<const EmbeddedFile> embeddedPageFiles() { return files; }\n"
        << "std::span<const EmbeddedScript> embeddedHostScripts() { return scripts; }\n"
        << "std::span<const std::uint8_t> embeddedWindowIcon() { return windowIcon; }\n\n"
        << "}  // namespace lpr::host\n";

    // The new text goes to a neighbouring file and takes the output's place by rename, after the
    // inner block has closed it. If anything throws before that, the old output keeps its old
    // stamp, so the next run tries again.
    fs::path temporary = output;
    temporary += ".new";
    {
      std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
      file << out.str();
      if (!file) throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, output);
    std::cout << "Embedded " << files.size() << " page files from " << pageDir.string() << "\n";
  } catch (const std::exception& failure) {
    // Errors from std::filesystem calls arrive here too, such as a missing icon or scripts folder.
    // The exit code is 1 for these and 2 for wrong usage.
    std::cerr << "lpr-embed-page: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
