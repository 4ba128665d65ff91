// The host's calls into the page: numbers as decimals, texts as JSON string
// literals, which are safe script text whatever a file's name holds.
#include "host/page/page_calls.hpp"

#include "core/text/json_string.hpp"

namespace lpr::host {

// `method` goes into the script as it stands, so it must be a plain method name, as the fixed
// names passed below are; only `texts` are quoted and escaped.
std::string PageCalls::format(std::string_view method, PagePoint point, std::initializer_list<std::string_view> texts) {
  std::string script = "window.__lprHostDrop && window.__lprHostDrop.";
  script += method;
  script += '(' + std::to_string(point.x) + ',' + std::to_string(point.y);
  for (std::string_view text : texts) {
    script += ',';
    appendJsonString(script, text);
  }
  script += ')';
  return script;
}

// `entering` picks the page method: the point (10, 20) with true gives over(10,20), with false
// move(10,20).
void PageCalls::dragOver(PagePoint point, bool entering) { run_(format(entering ? "over" : "move", point, {})); }

void PageCalls::dragLeave(PagePoint point) { run_(format("leave", point, {})); }

void PageCalls::dropFile(PagePoint point, std::string_view name, std::string_view address, std::string_view type) {
  run_(format("drop", point, {name, address, type}));
}

void PageCalls::dropUnreadable(PagePoint point, std::string_view name, std::string_view reason) {
  run_(format("dropUnreadable", point, {name, reason}));
}

void PageCalls::dropNothing(PagePoint point) { run_(format("dropNothing", point, {})); }

// Returns before the read has ended. The callback holds `this` and `handOff` by reference, so both
// must outlive the read; the point, name and type are kept in the callback itself.
void PageCalls::dropFileAt(PagePoint point, std::string path, std::string name, std::string type, ByteHandOff& handOff,
                           const PostToMainLoop& post) {
  readFileBytesInBackground(std::move(path), post,
                            [this, point, name = std::move(name), type = std::move(type),
                             &handOff](platform::Result<platform::FileBytes> read) {
                              if (!read) return dropUnreadable(point, name, readFailureText(read.error()));
                              // The address text is a temporary that lasts until this call
                              // returns, long enough because format copies it into the script.
                              dropFile(point, name, handOff.offer(std::move(read.value())), type);
                            });
}

}  // namespace lpr::host
