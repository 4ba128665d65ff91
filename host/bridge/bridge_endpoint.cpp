// The one entry of the page's calls: the origin rule and "answer once" kept
// here so that no shell writes them again.
#include "host/bridge/bridge_endpoint.hpp"

#include "host/bridge/origin.hpp"

#include <atomic>
#include <memory>

namespace lpr::host {

BridgeEndpoint::BridgeEndpoint(std::string pageOrigin, const CommandTable* commands, ByteHandOff* handOff)
    : pageOrigin_(std::move(pageOrigin)), commands_(commands), handOff_(handOff) {}

bool BridgeEndpoint::isPageAddress(std::string_view address) const { return isUnderOrigin(address, pageOrigin_); }

std::string_view BridgeEndpoint::originOf(std::string_view address) {
  const std::size_t separator = address.find("://");
  if (separator == std::string_view::npos) return {};
  return address.substr(0, address.find_first_of("/?#", separator + 3));
}

void BridgeEndpoint::call(std::string_view callerOrigin, std::optional<std::string_view> message, Reply answer,
                          std::optional<CallContent> content) const {
  // Commands may keep the reply and call it again, from any thread.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  Reply once = [answered, answer = std::move(answer)](CallResult result) {
    if (!answered->exchange(true)) answer(std::move(result));
  };
  // The page's own origin is the only one that may call; the shells keep
  // the window on it, and this guards any moment in between.
  if (!isPageOrigin(callerOrigin)) {
    return once(CallResult::failure("host calls are only accepted from the program's own page"));
  }
  if (!message) return once(CallResult::failure("malformed host call: expected a JSON text"));
  if (commands_ == nullptr) return once(CallResult::failure("no commands"));
  commands_->dispatch(*message, std::move(content), once);
}

std::optional<platform::FileBytes> BridgeEndpoint::takeBytes(std::string_view address) const {
  if (handOff_ == nullptr) return std::nullopt;
  return handOff_->take(address);
}

}  // namespace lpr::host
