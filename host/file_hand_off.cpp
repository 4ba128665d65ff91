// Open files at one-time addresses, and the read_file_bytes that offers them.
#include "host/file_hand_off.hpp"

#include "host/byte_hand_off.hpp"

namespace lpr::host {

// The read_file_bytes command opens the file through a background task, whose completion offers it
// here and replies with the address. A later take moves the file out and erases its entry under
// the mutex, so an address works once. An address pushed out by later offers finds nothing.
std::string FileHandOff::offer(platform::OpenFile file) {
  std::string address = newOneTimeAddress(addressPrefix);
  std::lock_guard lock(mutex_);
  waiting_.emplace_back(address, std::move(file));
  while (waiting_.size() > mostWaiting) waiting_.pop_front();
  return address;
}

std::optional<platform::OpenFile> FileHandOff::take(std::string_view address) {
  address = address.substr(0, address.find_first_of("?#"));
  std::lock_guard lock(mutex_);
  for (auto entry = waiting_.begin(); entry != waiting_.end(); ++entry) {
    if (entry->first != address) continue;
    platform::OpenFile file = std::move(entry->second);
    waiting_.erase(entry);
    return file;
  }
  return std::nullopt;
}

void addOpenFileCommand(CommandTable& commands, FileHandOff& handOff, PostToMainLoop post) {
  // The hand-off is held by reference, so it must outlive the command and any open still under
  // way.
  commands.add("read_file_bytes", [&handOff, post](const JsonValue& arguments, const Reply& reply) {
    std::string error;
    auto path = stringArgument(arguments, "path", "read_file_bytes", error);
    if (!path) return reply(CallResult::failure(error));
    runInBackground<platform::OpenFile>([path = *path] { return platform::openRegularFile(path); }, post,
                                        [&handOff, reply](platform::Result<platform::OpenFile> opened) {
                                          if (!opened)
                                            return reply(CallResult::failure(readFailureText(opened.error())));
                                          // Read before the offer moves the file away: as
                                          // arguments of one call, the two could be evaluated in
                                          // either order.
                                          const auto size = static_cast<std::size_t>(opened.value().size());
                                          reply(CallResult::bytesAt(handOff.offer(std::move(opened.value())), size));
                                        });
  });
}

}  // namespace lpr::host
