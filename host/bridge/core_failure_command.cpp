// report_core_failure: one bounded, escaped line on the program's standard error.
#include "host/bridge/core_failure_command.hpp"

#include "core/text/control_characters.hpp"

#include <string>
#include <string_view>

namespace lpr::host {
namespace {

// At most `limit` bytes of `text`, never ending inside a UTF-8 sequence.
std::string_view cutAtCharacter(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

void addCoreFailureCommand(CommandTable& commands, std::ostream& log, std::string_view programName) {
  commands.add("report_core_failure", [&log, prefix = std::string(programName) + ": the page's core did not load: "](
                                          const JsonValue& arguments, const Reply& reply) {
    std::string error;
    auto reason = stringArgument(arguments, "reason", "report_core_failure", error);
    if (!reason) return reply(CallResult::failure(error));
    std::string line = prefix + escapeControlCharacters(cutAtCharacter(*reason, kCoreFailureReasonBytes)) + "\n";
    log << line << std::flush;
    reply(CallResult::success("null"));
  });
}

}  // namespace lpr::host
