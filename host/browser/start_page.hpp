// The page the browser is started on: a small file only the user can read
// that moves on to the page's address with its secret. The browser's
// command line, which every user of the machine can read, then carries the
// file's path and never the secret.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lpr::host {

// The start page's text: an HTML document that replaces itself with
// `address` at once.
std::string startPageText(std::string_view address);

class StartPage {
 public:
  // Writes the start page for `address` as a new file (0600, never through
  // a link) named "quorel-lpr-<pid>-<random>.html" in `folder`; nothing when
  // it cannot be made.
  static std::optional<StartPage> create(const std::string& folder, std::string_view address);
  // Where the user's own start pages go: $XDG_RUNTIME_DIR, else the
  // temporary folder (on Windows the user's temporary folder).
  static std::string userFolder();

  StartPage(StartPage&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  StartPage& operator=(StartPage&& other) noexcept {
    if (this != &other) {
      remove();
      path_ = std::move(other.path_);
      other.path_.clear();
    }
    return *this;
  }
  StartPage(const StartPage&) = delete;
  ~StartPage() { remove(); }

  const std::string& path() const { return path_; }
  // "file:///…" of the path, for a browser that takes addresses.
  std::string address() const;
  // Removes the file; later calls do nothing.
  void remove();

 private:
  explicit StartPage(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace lpr::host
