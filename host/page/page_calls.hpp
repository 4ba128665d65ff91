// Every call the host makes into the page's scripts, formatted in one place:
// a shell backend only says how a script runs in its web view. Each call
// goes to window.__lprHostDrop (drop.js) and does nothing without it.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "host/bridge/byte_hand_off.hpp"
#include "host/bridge/file_commands.hpp"

namespace lpr::host {

// A point in the page, in its CSS pixels from the top left of the view.
struct PagePoint {
  int x = 0;
  int y = 0;
};

class PageCalls {
 public:
  // Runs one script in the page's own world and ignores its result.
  using RunScript = std::function<void(const std::string& script)>;

  explicit PageCalls(RunScript run) : run_(std::move(run)) {}

  // A drag of files from another program: entering, moving, leaving.
  void dragOver(PagePoint point, bool entering);
  void dragLeave(PagePoint point);
  // The drop of a file whose content waits at a one-time `address`.
  void dropFile(PagePoint point, std::string_view name, std::string_view address, std::string_view type);
  // The drop of a file that could not be read; `reason` is the failure text.
  void dropUnreadable(PagePoint point, std::string_view name, std::string_view reason);
  // A drop that carried no file.
  void dropNothing(PagePoint point);

  // The drop of the file at `path`: read off the main loop, then handed to
  // the page through `handOff`, or reported unreadable. `name` is shown.
  void dropFileAt(PagePoint point, std::string path, std::string name, std::string type, ByteHandOff& handOff,
                  const PostToMainLoop& post);

  // The script text of one call: window.__lprHostDrop.method(x,y,"text",...).
  static std::string format(std::string_view method, PagePoint point, std::initializer_list<std::string_view> texts);

 private:
  RunScript run_;
};

}  // namespace lpr::host
