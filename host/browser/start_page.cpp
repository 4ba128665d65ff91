// The start page's text and its file, made new and only for the user.
#include "host/browser/start_page.hpp"

#include "platform/random.hpp"

#if defined(_WIN32)
#include <windows.h>

#include "platform/windows_text.hpp"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdlib>

namespace lpr::host {
namespace {

// Gives two hex digits per byte, so the 8 bytes asked for by create become 16 digits. More than 16
// bytes, or a failing random source, gives an empty string, which the caller must take as failure.
std::string randomHex(std::size_t bytes) {
  std::uint8_t random[16] = {};
  if (bytes > sizeof random || !platform::fillRandom(random, bytes)) return {};
  std::string text;
  for (std::size_t index = 0; index < bytes; ++index) {
    // High half first, so the byte 0x3f becomes "3f".
    text += "0123456789abcdef"[random[index] >> 4];
    text += "0123456789abcdef"[random[index] & 15];
  }
  return text;
}

// The address inside an attribute and a script string: the page's own
// address holds none of these, but nothing else may break out either.
std::string escapedForHtml(std::string_view text) {
  std::string out;
  for (char letter : text) {
    switch (letter) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      // Inside the script string a backslash would begin an escape and could swallow the closing
      // quote.
      case '\\':
        out += "&#92;";
        break;
      default:
        out += letter;
    }
  }
  return out;
}

#if defined(_WIN32)
int processId() { return static_cast<int>(GetCurrentProcessId()); }

bool writeNewFile(const std::string& path, const std::string& text) {
  const std::optional<std::wstring> name = platform::toWide(path);
  if (!name) return false;
  // The user's temporary folder is the user's alone; CREATE_NEW never
  // opens what is already there.
  HANDLE file = CreateFileW(name->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // A short write counts as failure too, since a cut-off page might not lead anywhere.
  const bool ok =
      WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
  // Closed before the delete below: the file was opened without sharing, so deleting it while the
  // handle is open would fail.
  CloseHandle(file);
  if (!ok) DeleteFileW(name->c_str());
  return ok;
}

void removeFile(const std::string& path) {
  if (const std::optional<std::wstring> name = platform::toWide(path)) DeleteFileW(name->c_str());
}
#else
int processId() { return static_cast<int>(getpid()); }

bool writeNewFile(const std::string& path, const std::string& text) {
  // O_EXCL fails on a name that already exists, a link included, and the mode applies from
  // creation, so there is no moment when other users could open the file.
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0) return false;
  std::size_t done = 0;
  // write may take fewer bytes than asked, so each round goes on from what is already done.
  while (done < text.size()) {
    const ssize_t written = write(file, text.data() + done, text.size() - done);
    if (written <= 0) break;
    done += static_cast<std::size_t>(written);
  }
  close(file);
  // A false result leaves no partial file behind, so the caller has nothing to clean up.
  if (done != text.size()) unlink(path.c_str());
  return done == text.size();
}

void removeFile(const std::string& path) { unlink(path.c_str()); }
#endif

}  // namespace

std::string startPageText(std::string_view address) {
  const std::string target = escapedForHtml(address);
  // Two ways onward: the refresh works with scripts turned off, while location.replace keeps this
  // page out of the history.
  return "<!doctype html>\n<html><head><meta charset=\"utf-8\">\n"
         "<meta name=\"referrer\" content=\"no-referrer\">\n"
         "<meta http-equiv=\"refresh\" content=\"0;url=" +
         target + "\">\n<title>Quorel LPR</title>\n<script>location.replace('" + target +
         "');</script>\n</head><body></body></html>\n";
}

std::string StartPage::userFolder() {
#if defined(_WIN32)
  wchar_t temporary[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  std::string folder = platform::toUtf8(std::wstring(temporary, length));
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
#else
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // The folder must be absolute, writable and searchable; otherwise the choice falls through to
  // the temporary folder.
  if (runtime != nullptr && runtime[0] == '/' && access(runtime, W_OK | X_OK) == 0) return runtime;
  const char* temporary = std::getenv("TMPDIR");
  return temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp";
#endif
}

std::optional<StartPage> StartPage::create(const std::string& folder, std::string_view address) {
  const std::string random = randomHex(8);
  // Without random digits the name could be foreseen, so no page is made at all.
  if (random.empty()) return std::nullopt;
#if defined(_WIN32)
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  std::string path = folder + separator + "quorel-lpr-" + std::to_string(processId()) + "-" + random + ".html";
  if (!writeNewFile(path, startPageText(address))) return std::nullopt;
  // From here the object owns the file, and its destructor deletes it.
  return StartPage(std::move(path));
}

std::string StartPage::address() const {
  std::string out = "file://";
#if defined(_WIN32)
  out += '/';
#endif
  static constexpr char hex[] = "0123456789ABCDEF";
  for (char letter : path_) {
    // char may be signed, and a negative value would index outside the digits below.
    const auto byte = static_cast<unsigned char>(letter);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       letter == '-' || letter == '.' || letter == '_' || letter == '~' || letter == '/' ||
                       letter == ':';
    if (letter == '\\') {
      out += '/';
    } else if (plain) {
      out += letter;
    } else {
      // Encoded byte by byte: a space becomes "%20" and a UTF-8 "é" becomes "%C3%A9".
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 15];
    }
  }
  return out;
}

void StartPage::remove() {
  // An empty path means no file is owned, as after a move or an earlier removal.
  if (path_.empty()) return;
  removeFile(path_);
  path_.clear();
}

}  // namespace lpr::host
