// Command dispatch for the host bridge: name lookup, argument checks and the
// reply envelope that lets a failure reach the page as a plain text.
#include "host/bridge.hpp"

namespace lpr::host {

// Turns the page's JSON message into a handler call, and a handler's result into the JSON text
// that goes back. dispatch looks the command up in the table that add fills and gives the handler
// its arguments together with the reply to answer through. Calls refused before a handler runs are
// answered through that same reply, so the caller sees one kind of result. encodeReply is a
// separate step that picks the envelope from the result's fields.
std::string encodeReply(const CallResult& result) {
    std::string out;
    if (result.ok && result.bytes) {
        // Three bytes become four characters. The fixed text takes 22 and a padded last group at
        // most 4, so 32 extra spares a second allocation.
        out.reserve(result.bytes->size() / 3 * 4 + 32);
        out += "{\"ok\":true,\"bytes\":\"";
        appendBase64(out, result.bytes->bytes());
        out += "\"}";
    } else if (result.ok) {
        out += "{\"ok\":true,\"value\":";
        // The value goes in unescaped, so it must already be valid JSON; the error below is plain
        // text and needs quoting.
        out += result.valueJson;
        out += '}';
    } else {
        out += "{\"ok\":false,\"error\":";
        appendJsonString(out, result.error);
        out += '}';
    }
    return out;
}

void appendBase64(std::string& out, std::span<const std::uint8_t> bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t start = out.size();
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters. The pointer is taken
    // after this, since growing may move the buffer.
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    char* next = out.data() + start;
    const std::uint8_t* in = bytes.data();
    std::size_t whole = bytes.size() / 3 * 3;
    for (std::size_t index = 0; index < whole; index += 3) {
        // Three bytes form 24 bits, read as four 6-bit indexes: 4D 61 6E gives 19, 22, 5, 46,
        // which is "TWFu".
        std::uint32_t group = (std::uint32_t{in[index]} << 16) | (std::uint32_t{in[index + 1]} << 8) | in[index + 2];
        next[0] = alphabet[group >> 18];
        next[1] = alphabet[(group >> 12) & 63];
        next[2] = alphabet[(group >> 6) & 63];
        next[3] = alphabet[group & 63];
        next += 4;
    }
    std::size_t rest = bytes.size() - whole;
    if (rest > 0) {
        // One or two bytes left over are filled up with zero bits, and '=' marks the absent ones:
        // 4D alone gives "TQ==", 4D 61 gives "TWE=".
        std::uint32_t group = std::uint32_t{in[whole]} << 16;
        if (rest == 2) group |= std::uint32_t{in[whole + 1]} << 8;
        next[0] = alphabet[group >> 18];
        next[1] = alphabet[(group >> 12) & 63];
        next[2] = rest == 2 ? alphabet[(group >> 6) & 63] : '=';
        next[3] = '=';
    }
}

void CommandTable::add(std::string name, CommandHandler handler) {
    // A second handler under the same name replaces the first.
    handlers_.insert_or_assign(std::move(name), std::move(handler));
}

void CommandTable::dispatch(std::string_view message, const Reply& reply) const {
    auto call = parseJson(message);
    const JsonValue* command = call ? call->find("command") : nullptr;
    if (command == nullptr || !command->isString()) {
        reply(CallResult::failure("malformed host call: expected {\"command\": text, \"args\": object}"));
        return;
    }
    auto handler = handlers_.find(command->string());
    if (handler == handlers_.end()) {
        reply(CallResult::failure("unknown command `" + command->string() + "`"));
        return;
    }
    static const JsonValue noArguments = JsonValue::makeObject({});
    const JsonValue* arguments = call->find("args");
    if (arguments == nullptr || arguments->isNull()) arguments = &noArguments;
    if (!arguments->isObject()) {
        reply(CallResult::failure("invalid arguments for command `" + command->string() +
                                  "`: expected an object of named arguments"));
        return;
    }
    // The arguments usually point into the local parsed call, so a handler that answers later must
    // copy what it needs before it returns.
    handler->second(*arguments, reply);
}

std::string missingArgumentText(std::string_view argument, std::string_view command) {
    return "command `" + std::string(command) + "` is missing its argument `" + std::string(argument) + "`";
}

std::string invalidArgumentText(std::string_view argument, std::string_view command, std::string_view expected) {
    return "invalid argument `" + std::string(argument) + "` for command `" + std::string(command) +
           "`: expected " + std::string(expected);
}

std::optional<std::string> stringArgument(const JsonValue& arguments, std::string_view name,
                                          std::string_view command, std::string& error) {
    const JsonValue* value = arguments.find(name);
    if (value == nullptr) {
        error = missingArgumentText(name, command);
        return std::nullopt;
    }
    if (!value->isString()) {
        error = invalidArgumentText(name, command, "a string");
        return std::nullopt;
    }
    return value->string();
}

}  // namespace lpr::host
