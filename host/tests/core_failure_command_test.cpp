// report_core_failure: the page's reason for a core that did not load, as
// one bounded line on the log with its control characters escaped.
#include "host/bridge/core_failure_command.hpp"

#include "host/bridge/json.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace lpr::host {
namespace {

using ::testing::HasSubstr;

// Takes the arguments as raw JSON, so a test can pass a wrong type or leave the reason out. The
// answers are collected in a local vector, so the command has to reply before dispatch returns,
// and exactly once.
CallResult report(const CommandTable& table, const std::string& arguments) {
  std::vector<CallResult> answers;
  table.dispatch(R"({"command":"report_core_failure","args":)" + arguments + "}",
                 [&](CallResult result) { answers.push_back(std::move(result)); });
  EXPECT_EQ(answers.size(), 1u) << arguments;
  // Calling front on an empty vector is undefined, so a missing answer becomes a failure the
  // caller can check.
  return answers.empty() ? CallResult::failure("no answer") : answers.front();
}

TEST(CoreFailureCommand, WritesOneEscapedBoundedLinePerReport) {
  std::ostringstream log;
  CommandTable table;
  addCoreFailureCommand(table, log, "Quorel LPR");
  const std::string prefix = "Quorel LPR: the page's core did not load: ";
  // The longest reason written, and past it a cut that keeps "ñ" whole.
  const std::string longest(kCoreFailureReasonBytes, 'a');
  // ñ takes two bytes in UTF-8. After one byte less than the limit, its first byte would fit and
  // its second would not, so the cut must drop both.
  const std::string cutInside = std::string(kCoreFailureReasonBytes - 1, 'b') + "ñ and more";
  struct Case {
    std::string reason;
    std::string written;
  } cases[] = {
      {"TypeError: Load failed", "TypeError: Load failed"},
      {"line\none\x1b[2J\x07 año", "line\\x0Aone\\x1B[2J\\x07 año"},
      {"", ""},
      {longest, longest},
      {longest + "x", longest},
      {cutInside, std::string(kCoreFailureReasonBytes - 1, 'b')},
  };
  for (const Case& testCase : cases) {
    // Emptied for each case, so the comparison below sees just one report's line.
    log.str("");
    CallResult result = report(table, "{\"reason\":" + jsonString(testCase.reason) + "}");
    EXPECT_TRUE(result.ok) << testCase.reason;
    EXPECT_EQ(result.valueJson, "null");
    EXPECT_EQ(log.str(), prefix + testCase.written + "\n") << testCase.reason;
  }
}

TEST(CoreFailureCommand, RefusesACallWithoutATextReasonAndWritesNothing) {
  std::ostringstream log;
  CommandTable table;
  addCoreFailureCommand(table, log, "Quorel LPR");
  // The reason is absent, a number, or null; only text is accepted, and the error has to name the
  // field.
  for (const char* arguments : {"{}", R"({"reason":3})", R"({"reason":null})"}) {
    CallResult result = report(table, arguments);
    EXPECT_FALSE(result.ok) << arguments;
    EXPECT_THAT(result.error, HasSubstr("reason")) << arguments;
  }
  // The log is not emptied between the cases, so this one check covers all three.
  EXPECT_EQ(log.str(), "");
}

}  // namespace
}  // namespace lpr::host
