// Where every call from the page enters the host, whatever carries it (the
// GTK shell's script message handler, the browser shell's loopback server):
// the page-origin check, one answer per call, the reply envelope, and the
// file contents waiting for the page at one-time addresses.
#pragma once

#include "host/bridge/bridge.hpp"
#include "host/bridge/byte_hand_off.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace lpr::host {

class BridgeEndpoint {
 public:
  // `pageOrigin`: "scheme://host[:port]" of the page the shell shows.
  // `commands` and `handOff` outlive the endpoint; either may be absent.
  BridgeEndpoint(std::string pageOrigin, const CommandTable* commands, ByteHandOff* handOff);

  const std::string& pageOrigin() const { return pageOrigin_; }
  // Whether `origin` is the page's own, exactly.
  bool isPageOrigin(std::string_view origin) const { return origin == pageOrigin_; }
  // Whether `address` is a document or file under the page's own origin.
  bool isPageAddress(std::string_view address) const;
  // The origin part of `address` ("lpr://app" of "lpr://app/index.html");
  // empty when it has none.
  static std::string_view originOf(std::string_view address);

  // Runs one call. `callerOrigin` is the origin of the document that made
  // it, as the shell saw it; `message` the JSON text {"command": name,
  // "args": {...}}, or nothing when the page sent no text. A caller other
  // than the page, or no text, is refused without running anything.
  // `answer` runs exactly once, possibly later and on another thread;
  // later calls of the reply the commands hold do nothing. `content` is
  // what the page sent as bytes beside the call, if anything.
  void call(std::string_view callerOrigin, std::optional<std::string_view> message, Reply answer,
            std::optional<CallContent> content = std::nullopt) const;

  // The answer as one JSON text, for the page's end that unwraps it and
  // fetches a file's content from its address (encodeReply).
  static std::string envelope(const CallResult& result) { return encodeReply(result); }

  // The file content waiting at `address`, handed out once; nothing when
  // none waits there.
  std::optional<platform::FileBytes> takeBytes(std::string_view address) const;

 private:
  std::string pageOrigin_;
  const CommandTable* commands_;
  ByteHandOff* handOff_;
};

}  // namespace lpr::host
