// Command dispatch for the host bridge: name lookup, argument checks and the
// reply envelope that lets a failure reach the page as a plain text.
#include "host/bridge/bridge.hpp"

namespace lpr::host {

// Turns a page's JSON message into one handler call, and a CallResult into the JSON text that goes
// back. dispatch parses the message, looks the name up in the table that add and addTakingContent
// fill, checks arguments and content, then runs the handler; a call it refuses is answered here
// and reaches no handler. Handlers read their text arguments through stringArgument. In
// encodeReply a success with a bytesAddress reports address and size and ignores valueJson.
std::string encodeReply(const CallResult& result) {
  std::string out;
  if (result.ok && !result.bytesAddress.empty()) {
    out += "{\"ok\":true,\"bytesAt\":";
    appendJsonString(out, result.bytesAddress);
    out += ",\"size\":" + std::to_string(result.byteCount) + '}';
  } else if (result.ok) {
    out += "{\"ok\":true,\"value\":";
    // Goes in unescaped because it already is JSON text: a handler that answers with a string must
    // quote and escape it first.
    out += result.valueJson;
    out += '}';
  } else {
    out += "{\"ok\":false,\"error\":";
    appendJsonString(out, result.error);
    out += '}';
  }
  return out;
}

void CommandTable::add(std::string name, CommandHandler handler) {
  // Both kinds of handler share one map, so adding a name again replaces the earlier handler,
  // whichever kind it was.
  handlers_.insert_or_assign(std::move(name), std::move(handler));
}

void CommandTable::addTakingContent(std::string name, ContentCommandHandler handler) {
  handlers_.insert_or_assign(std::move(name), std::move(handler));
}

void CommandTable::dispatch(std::string_view message, std::optional<CallContent> content, const Reply& reply) const {
  auto call = parseJson(message);
  // find gives null on anything but an object, so a message such as [1] gets the same refusal as
  // broken JSON.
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
  // Absent and null args both become an empty object, so a handler can look names up without
  // checking first.
  if (arguments == nullptr || arguments->isNull()) arguments = &noArguments;
  if (!arguments->isObject()) {
    reply(CallResult::failure("invalid arguments for command `" + command->string() +
                              "`: expected an object of named arguments"));
    return;
  }
  // The kind of handler decides whether content must come or must not; empty content still counts
  // as sent.
  if (const auto* takesContent = std::get_if<ContentCommandHandler>(&handler->second)) {
    if (!content) return reply(CallResult::failure("command `" + command->string() + "` is missing its content"));
    return (*takesContent)(*arguments, std::move(*content), reply);
  }
  if (content) return reply(CallResult::failure("command `" + command->string() + "` takes no content"));
  std::get<CommandHandler>(handler->second)(*arguments, reply);
}

std::string missingArgumentText(std::string_view argument, std::string_view command) {
  return "command `" + std::string(command) + "` is missing its argument `" + std::string(argument) + "`";
}

std::string invalidArgumentText(std::string_view argument, std::string_view command, std::string_view expected) {
  return "invalid argument `" + std::string(argument) + "` for command `" + std::string(command) + "`: expected " +
         std::string(expected);
}

std::optional<std::string> stringArgument(const JsonValue& arguments, std::string_view name, std::string_view command,
                                          std::string& error) {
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
