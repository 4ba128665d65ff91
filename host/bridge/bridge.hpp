// The host bridge's host side: a table of named commands, each called with one
// JSON object of named arguments and answered once, possibly later.
#pragma once

#include "host/bridge/json.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lpr::host {

// The answer to one call: a JSON value on success, else a plain text. A
// file's content does not travel in the answer: it waits at a one-time
// address of the program's own (ByteHandOff), which the page's end of the
// bridge fetches as bytes and hands on as a Uint8Array.
struct CallResult {
  bool ok = true;
  std::string valueJson = "null";
  std::string error;
  std::string bytesAddress;   // set for a file's content
  std::size_t byteCount = 0;  // its size, so the page can make room first

  static CallResult success(std::string valueJson) { return {true, std::move(valueJson), {}, {}, 0}; }
  static CallResult failure(std::string error) { return {false, "null", std::move(error), {}, 0}; }
  static CallResult bytesAt(std::string address, std::size_t size) {
    return {true, "null", {}, std::move(address), size};
  }
};

// What travels back to the page, as JSON text: {"ok":true,"value":V},
// {"ok":true,"bytesAt":"address","size":N} or {"ok":false,"error":"text"}.
std::string encodeReply(const CallResult& result);

using Reply = std::function<void(CallResult)>;
using CommandHandler = std::function<void(const JsonValue& arguments, const Reply& reply)>;

// Bytes the page sends beside a call's arguments (a file's new content), as
// bytes rather than as JSON text; the command owns them.
using CallContent = std::string;
using ContentCommandHandler = std::function<void(const JsonValue& arguments, CallContent content, const Reply& reply)>;

class CommandTable {
 public:
  void add(std::string name, CommandHandler handler);
  // A command that takes content beside its arguments, and only with it.
  void addTakingContent(std::string name, ContentCommandHandler handler);
  // Runs the call described by `message`, the JSON text
  // {"command": name, "args": {...}}, with the content sent beside it if
  // any, and answers through `reply` once.
  void dispatch(std::string_view message, const Reply& reply) const { dispatch(message, std::nullopt, reply); }
  void dispatch(std::string_view message, std::optional<CallContent> content, const Reply& reply) const;

 private:
  std::map<std::string, std::variant<CommandHandler, ContentCommandHandler>, std::less<>> handlers_;
};

// The shell's own rejections for malformed calls.
std::string missingArgumentText(std::string_view argument, std::string_view command);
std::string invalidArgumentText(std::string_view argument, std::string_view command, std::string_view expected);

// Reads a required text argument; on failure fills `error` and gives nothing.
std::optional<std::string> stringArgument(const JsonValue& arguments, std::string_view name, std::string_view command,
                                          std::string& error);

}  // namespace lpr::host
