// The host bridge's host side: a table of named commands, each called with one
// JSON object of named arguments and answered once, possibly later.
#pragma once

#include "host/json.hpp"
#include "platform/files.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lpr::host {

// The answer to one call: a JSON value on success, else a plain text. A
// file's content travels as bytes, which the page receives as a Uint8Array
// rather than a plain array of numbers: 20 MB of numbers in a plain array
// take seconds to build in the page, a byte array one copy.
struct CallResult {
    bool ok = true;
    std::string valueJson = "null";
    std::string error;
    std::optional<platform::FileBytes> bytes;

    static CallResult success(std::string valueJson) { return {true, std::move(valueJson), {}, {}}; }
    static CallResult failure(std::string error) { return {false, "null", std::move(error), {}}; }
    static CallResult byteSuccess(platform::FileBytes bytes) { return {true, "null", {}, std::move(bytes)}; }
};

// What travels back to the page, as JSON text: {"ok":true,"value":V},
// {"ok":true,"bytes":"<base64>"} or {"ok":false,"error":"text"}.
std::string encodeReply(const CallResult& result);

// Standard base64 (RFC 4648, with padding).
void appendBase64(std::string& out, std::span<const std::uint8_t> bytes);

using Reply = std::function<void(CallResult)>;
using CommandHandler = std::function<void(const JsonValue& arguments, const Reply& reply)>;

class CommandTable {
public:
    void add(std::string name, CommandHandler handler);
    // Runs the call described by `message`, the JSON text
    // {"command": name, "args": {...}}, and answers through `reply` once.
    void dispatch(std::string_view message, const Reply& reply) const;

private:
    std::map<std::string, CommandHandler, std::less<>> handlers_;
};

// The shell's own rejections for malformed calls.
std::string missingArgumentText(std::string_view argument, std::string_view command);
std::string invalidArgumentText(std::string_view argument, std::string_view command, std::string_view expected);

// Reads a required text argument; on failure fills `error` and gives nothing.
std::optional<std::string> stringArgument(const JsonValue& arguments, std::string_view name,
                                          std::string_view command, std::string& error);

}  // namespace lpr::host
