// The bridge's host side without a window: JSON in, answers out, command
// dispatch with its argument errors, file reads off the main loop and their
// one-time addresses, the calls into the page, the dialog commands over a
// stand-in shell, and the serving of the embedded page files.
#include "host/bridge/bridge.hpp"
#include "host/bridge/bridge_endpoint.hpp"
#include "host/bridge/file_commands.hpp"
#include "host/bridge/recovery_commands.hpp"
#include "import/largest_import_file.hpp"
#include "platform/file_lock.hpp"
#include "host/bridge/shell_commands.hpp"
#include "host/web_process/file_hand_off.hpp"
#include "host/bridge/json.hpp"
#include "host/page/page_calls.hpp"
#include "host/page/page_files.hpp"
#include "host/shell.hpp"

#include <brotli/encode.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace lpr::host {
namespace {

using ::testing::HasSubstr;

// Feeds JSON texts to the parser, a command table or an endpoint and compares the envelopes,
// addresses and scripts that come out. Tasks that file commands post are queued by MainLoopStandIn
// and run on the test's own thread, where `call` pumps them until an answer arrives.
// FileCommandCalls gives its tests a fresh table, hand-off and temporary folder. StandInShell
// answers dialogs before returning, so its tests need no loop. The page-file tests compress their
// own table entries and expect the server to undo that.
TEST(Json, ParsesWhatTheBridgeCarries) {
  auto call = parseJson(R"( {"command":"dialog_open","args":{"title":"Abrir plantilla LPR","multiple":false,
        "filters":[{"name":"Excel o CSV","extensions":["xlsx","xls","csv"]}],"n":-1.5e2}} )");
  ASSERT_TRUE(call);
  const JsonValue* args = call->find("args");
  ASSERT_TRUE(args && args->isObject());
  EXPECT_EQ(args->find("title")->string(), "Abrir plantilla LPR");
  EXPECT_FALSE(args->find("multiple")->boolean());
  // Index 2 is the last of the three extensions, so this also checks that arrays nested in objects
  // keep their order.
  EXPECT_EQ(args->find("filters")->items()[0].find("extensions")->items()[2].string(), "csv");
  // Sign, fraction and exponent in one number: -1.5 times 100 is exactly -150.
  EXPECT_EQ(args->find("n")->number(), -150);
}

// The left side is raw JSON text, the right side the bytes expected from it. The pair d83d, de97
// joins to U+1F697, four bytes in UTF-8, while half a pair becomes the replacement character EF BF
// BD and the text after it is kept. The NUL case gives its length, 6, because a std::string built
// from the bare literal would end at `nul`.
TEST(Json, DecodesStringEscapesToUtf8) {
  // JSON text                      decoded UTF-8
  const std::pair<const char*, std::string> cases[] = {
      {R"("C:\\Datos\\a.csv")", "C:\\Datos\\a.csv"},
      {R"("a\r\nb\t\"\/")", "a\r\nb\t\"/"},
      {R"("Matr\u00edcula")", "Matrícula"},
      {R"("\ud83d\ude97")", "\xF0\x9F\x9A\x97"},  // surrogate pair
      {R"("\ud83d x")", "\xEF\xBF\xBD x"},        // lone high surrogate
      {R"("\ude97")", "\xEF\xBF\xBD"},            // lone low surrogate
      {"\"ñ raw\"", "ñ raw"},
      {R"("nul\u0000in")", std::string("nul\0in", 6)},
  };
  for (const auto& [json, expected] : cases) {
    auto value = parseJson(json);
    ASSERT_TRUE(value && value->isString()) << json;
    EXPECT_EQ(value->string(), expected) << json;
  }
}

// The cases cover input that stops early, trailing commas, a missing colon, a raw tab inside a
// string, an unknown escape, a leading zero, a point with no digits after it, single quotes, and a
// second value or stray text after the first.
TEST(Json, RefusesMalformedText) {
  const char* cases[] = {
      "",   "{",  "{\"a\":}", "[1,]", "{\"a\" 1}", "\"open", "\"tab\there\"", "\"\\x\"",
      "01", "1.", "-",        "tru",  "{} []",     "[1] x",  "{'a':1}",
  };
  for (const char* json : cases) EXPECT_FALSE(parseJson(json)) << json;
  // The brackets balance, so only their depth can be the reason to refuse. With the next line this
  // places the bound at 100 or more and below 10000.
  EXPECT_FALSE(parseJson(std::string(10000, '[') + std::string(10000, ']')));  // nesting bound
  EXPECT_TRUE(parseJson(std::string(100, '[') + std::string(100, ']')));
}

// Copies the text into an array the result owns, so the view may end after the call. For an empty
// text the array has no elements but its pointer is not null, which gives a content of size 0.
platform::FileBytes bytesOf(std::string_view text) {
  std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[text.size()]);
  std::copy(text.begin(), text.end(), data.get());
  return {std::move(data), text.size()};
}

// Built from pointer and length, so a zero byte in the content does not cut the text short.
std::string textOf(const platform::FileBytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A success value is already JSON and goes into the envelope as it is, so `null` arrives as null
// and not as a string. A failure text is quoted, and waiting bytes are announced by address and
// size without their content.
TEST(Bridge, RepliesInAnEnvelopeThatKeepsFailuresPlainText) {
  EXPECT_EQ(encodeReply(CallResult::success("[1,2]")), R"({"ok":true,"value":[1,2]})");
  EXPECT_EQ(encodeReply(CallResult::success("null")), R"({"ok":true,"value":null})");
  EXPECT_EQ(encodeReply(CallResult::bytesAt("lpr://app/.host/bytes/0f", 20000000)),
            R"({"ok":true,"bytesAt":"lpr://app/.host/bytes/0f","size":20000000})");
  EXPECT_EQ(encodeReply(CallResult::failure("No se pudo leer el archivo: x")),
            R"({"ok":false,"error":"No se pudo leer el archivo: x"})");
}

// The one entry of the page's calls, whatever shell carries them: only the
// page's own origin is heard, and every call is answered exactly once.
TEST(BridgeEndpoint, HearsOnlyThePageItselfAndAnswersOnce) {
  CommandTable table;
  int runs = 0;
  // The count lives outside the command, so the end of the test can tell a refused call from one
  // that ran and had its answer replaced.
  table.add("twice", [&runs](const JsonValue&, const Reply& reply) {
    ++runs;
    reply(CallResult::success("1"));
    reply(CallResult::success("2"));  // a command that answers again is not heard
  });
  // No hand-off is given, since this test only makes calls.
  const BridgeEndpoint endpoint("lpr://app", &table, nullptr);
  const std::string_view call = R"({"command":"twice"})";
  struct Case {
    std::string_view callerOrigin;
    std::optional<std::string_view> message;
    std::string_view envelope;
  };
  const std::string_view foreign = R"({"ok":false,"error":"host calls are only accepted from the program's own page"})";
  for (const Case& example : std::vector<Case>{
           {"lpr://app", call, R"({"ok":true,"value":1})"},
           {"lpr://app", std::nullopt, R"({"ok":false,"error":"malformed host call: expected a JSON text"})"},
           {"lpr://app.other", call, foreign},
           {"lpr://app:8080", call, foreign},
           {"http://127.0.0.1:1", call, foreign},
           {"", call, foreign},
       }) {
    std::vector<std::string> answers;
    endpoint.call(example.callerOrigin, example.message,
                  [&answers](CallResult result) { answers.push_back(BridgeEndpoint::envelope(result)); });
    // ElementsAre wants exactly one answer, so both silence and the command's second reply would
    // fail here.
    EXPECT_THAT(answers, ::testing::ElementsAre(std::string(example.envelope))) << example.callerOrigin;
  }
  // Of the six examples only the first reaches the command; the missing message and the four
  // foreign origins are stopped before dispatch.
  EXPECT_EQ(runs, 1);

  // Origins as a shell finds them in a document's address.
  EXPECT_EQ(BridgeEndpoint::originOf("lpr://app/index.html#x"), "lpr://app");
  // The query follows the port directly, so the origin has to end at the question mark even
  // without a slash.
  EXPECT_EQ(BridgeEndpoint::originOf("http://127.0.0.1:4000?x"), "http://127.0.0.1:4000");
  // An address with no host part gives an empty origin, which the endpoint refuses as shown above.
  EXPECT_EQ(BridgeEndpoint::originOf("about:blank"), "");
  EXPECT_TRUE(endpoint.isPageAddress("lpr://app/assets/a.js"));
  for (std::string_view outside : {"lpr://app", "lpr://app.other/", "lpr://app:1/", "lpr://ap/", "http://app/"}) {
    EXPECT_FALSE(endpoint.isPageAddress(outside)) << outside;
  }
}

// A file's content is taken from the hand-off through the endpoint, once.
TEST(BridgeEndpoint, HandsWaitingBytesOutOnce) {
  ByteHandOff handOff;
  const BridgeEndpoint endpoint("lpr://app", nullptr, &handOff);
  const std::string address = handOff.offer(bytesOf("PK"));
  auto taken = endpoint.takeBytes(address);
  ASSERT_TRUE(taken);
  EXPECT_EQ(textOf(*taken), "PK");
  EXPECT_FALSE(endpoint.takeBytes(address));
  // An endpoint without a hand-off answers with nothing instead of following the null pointer.
  EXPECT_FALSE(BridgeEndpoint("lpr://app", nullptr, nullptr).takeBytes(address));
}

TEST(ByteHandOff, EachAddressHandsItsBytesOutOnce) {
  ByteHandOff handOff;
  std::string first = handOff.offer(bytesOf("PK\x03\x04"));
  std::string second = handOff.offer(bytesOf(""));
  EXPECT_THAT(first, ::testing::MatchesRegex("lpr://app/\\.host/bytes/[0-9a-f]{32}"));
  EXPECT_NE(first, second);
  // Neither the bare prefix nor an address one digit short finds anything, and neither uses up the
  // waiting bytes: the full address still works below.
  EXPECT_FALSE(handOff.take("lpr://app/.host/bytes/"));
  EXPECT_FALSE(handOff.take(first.substr(0, first.size() - 1)));
  // A query after the address is ignored in the lookup.
  auto taken = handOff.take(first + "?again=1");
  ASSERT_TRUE(taken);
  EXPECT_EQ(textOf(*taken), "PK\x03\x04");
  EXPECT_FALSE(handOff.take(first));  // once only
  auto empty = handOff.take(second);
  // Empty content is still a result; only an unknown or used address gives nothing.
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), 0u);
}

// Open files wait like contents: each address hands its file out once, and
// files never taken are closed, oldest first.
TEST(FileHandOff, EachAddressHandsItsOpenFileOutOnce) {
  const std::string path = ::testing::TempDir() + "file_hand_off.bin";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fputs("PK\x03\x04", out);
  std::fclose(out);
  FileHandOff handOff;
  std::vector<std::string> addresses;
  // The loop runs mostWaiting + 1 times, one more than may wait, so the last offer pushes out the
  // first.
  for (std::size_t index = 0; index <= FileHandOff::mostWaiting; ++index) {
    auto opened = platform::openRegularFile(path);
    ASSERT_TRUE(opened);
    // The open file is moved into the hand-off, which holds it until it is taken or dropped.
    addresses.push_back(handOff.offer(std::move(opened.value())));
  }
  EXPECT_THAT(addresses.back(), ::testing::MatchesRegex("lpr://app/\\.host/file/[0-9a-f]{32}"));
  EXPECT_FALSE(handOff.take(addresses.front()));  // closed to make room
  auto taken = handOff.take(addresses.back() + "#again");
  ASSERT_TRUE(taken);
  // Four bytes were written: P, K, 3 and 4.
  EXPECT_EQ(taken->size(), 4u);
  auto read = platform::readWholeFile(*taken);
  ASSERT_TRUE(read);
  EXPECT_EQ(textOf(read.value()), "PK\x03\x04");
  EXPECT_FALSE(handOff.take(addresses.back()));  // once only
  EXPECT_FALSE(handOff.take(std::string(ByteHandOff::addressPrefix) + addresses[1].substr(21)));
  std::remove(path.c_str());
}

TEST(ByteHandOff, ContentsNeverFetchedAreDroppedOldestFirst) {
  ByteHandOff handOff;
  std::vector<std::string> addresses;
  // One offer more than may wait, each holding its own index as text.
  for (std::size_t index = 0; index <= ByteHandOff::mostWaiting; ++index) {
    addresses.push_back(handOff.offer(bytesOf(std::to_string(index))));
  }
  EXPECT_FALSE(handOff.take(addresses.front()));
  // Starts at 1 because address 0 was dropped; the remaining mostWaiting contents must all still
  // be there.
  for (std::size_t index = 1; index < addresses.size(); ++index) EXPECT_TRUE(handOff.take(addresses[index]));
}

// The calls into the page: a file's name, whatever it holds, stays one
// text argument of the call.
TEST(PageCalls, EveryCallIsOneSafeScriptStatement) {
  std::vector<std::string> scripts;
  PageCalls page([&](const std::string& script) { scripts.push_back(script); });
  // The flag chooses the method: true calls `over`, false calls `move`.
  page.dragOver({10, 20}, true);
  page.dragOver({11, 21}, false);
  // Coordinates may be negative, as when the pointer leaves past the left edge, and go into the
  // script with their sign.
  page.dragLeave({-1, 0});
  page.dropNothing({5, 6});
  // The double quote must come out escaped or it would end the argument; the apostrophe and
  // bracket are harmless inside double quotes and stay as they are.
  page.dropFile({1, 2}, "a\"b').csv", "lpr://app/.host/bytes/ff", "text/csv");
  // The name holds a closing script tag and a real U+2028 line separator. The script must carry
  // `<\/script>` and the six characters of the escape; the expected text is a raw literal, where
  // the escape is not turned into the character.
  page.dropUnreadable({1, 2}, "</script>\u2028.xlsx", "No se pudo leer el archivo: x");
  EXPECT_THAT(
      scripts,
      ::testing::ElementsAre(
          "window.__lprHostDrop && window.__lprHostDrop.over(10,20)",
          "window.__lprHostDrop && window.__lprHostDrop.move(11,21)",
          "window.__lprHostDrop && window.__lprHostDrop.leave(-1,0)",
          "window.__lprHostDrop && window.__lprHostDrop.dropNothing(5,6)",
          R"(window.__lprHostDrop && window.__lprHostDrop.drop(1,2,"a\"b').csv","lpr://app/.host/bytes/ff","text/csv"))",
          R"(window.__lprHostDrop && window.__lprHostDrop.dropUnreadable(1,2,"<\/script>\u2028.xlsx","No se pudo leer el archivo: x"))"));
}

// The main loop in these tests: tasks posted from any thread wait in a
// queue and run, on the test's thread, as the test waits for an answer.
class MainLoopStandIn {
 public:
  // The function returned holds a pointer to this loop, so the loop must outlive whatever may
  // still post through it.
  PostToMainLoop poster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      ready_.notify_one();
    };
  }
  // Runs tasks until `done` holds; false after ten seconds without.
  bool runUntil(const std::function<bool()>& done) {
    // Fixed once before the loop, so the ten seconds cover the whole wait and not each task.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Checked between tasks without the lock: the conditions passed in here read state that tasks
    // change on this same thread.
    while (!done()) {
      std::unique_lock lock(mutex_);
      // The predicate lets a task queued before the wait count at once and ignores wake-ups with
      // an empty queue.
      if (!ready_.wait_until(lock, deadline, [&] { return !tasks_.empty(); })) return false;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      // Unlocked before the task runs, because a task that posts another would lock the same mutex
      // again and hang. It also keeps other threads from waiting on a slow task.
      lock.unlock();
      task();
    }
    return true;
  }

 private:
  // Guards tasks_, which worker threads fill and the test's thread empties.
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
};

// Dispatches one call and returns its only answer, running the main loop
// until it comes when one is given.
CallResult call(const CommandTable& table, std::string_view message, MainLoopStandIn* loop = nullptr,
                std::optional<CallContent> content = std::nullopt) {
  std::vector<CallResult> answers;
  table.dispatch(message, std::move(content), [&](CallResult result) { answers.push_back(std::move(result)); });
  if (loop != nullptr) {
    EXPECT_TRUE(loop->runUntil([&] { return !answers.empty(); })) << message;
  }
  EXPECT_EQ(answers.size(), 1u) << message;
  return answers.empty() ? CallResult::failure("no answer") : std::move(answers.front());
}

class FileCommandCalls : public ::testing::Test {
 protected:
  // SetUp registers commands that work through handOff and loop, so the three belong together for
  // the length of one test.
  CommandTable table;
  ByteHandOff handOff;
  MainLoopStandIn loop;
  std::filesystem::path folder;

  void SetUp() override {
    addFileCommands(table, offerFileBytes(handOff), loop.poster());
    // mkdtemp replaces the six X characters in place, so it needs a writable string; afterwards
    // `pattern` holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "lpr-bridge-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  // jsonString adds the quotes and escapes, so callers place the result straight after `"path":`.
  std::string pathJson(std::string_view name) const { return jsonString((folder / name).string()); }
  CallResult read(std::string_view name) {
    // The raw literal ends at the bracket and quote after `"path":`, and the quoted path and
    // closing braces are appended to it.
    return call(table, R"({"command":"read_file_bytes","args":{"path":)" + pathJson(name) + "}}", &loop);
  }
};

TEST_F(FileCommandCalls, ReadAndWriteRoundTrip) {
  std::string contents = "No.,Plate\r\n1,ABC-123\r\n";
  // The unknown argument `extra` must be ignored, not refused.
  auto write = call(table,
                    R"({"command":"write_file_text","args":{"path":)" + pathJson("out.csv") + R"(,"contents":)" +
                        jsonString(contents) + R"(,"extra":1}})",
                    &loop);
  ASSERT_TRUE(write.ok) << write.error;
  EXPECT_EQ(write.valueJson, "null");
  auto answer = read("out.csv");
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_THAT(answer.bytesAddress, ::testing::StartsWith(ByteHandOff::addressPrefix));
  // The size is announced with the address, before the bytes are taken, and must match the content
  // written.
  EXPECT_EQ(answer.byteCount, contents.size());
  auto bytes = handOff.take(answer.bytesAddress);
  ASSERT_TRUE(bytes);
  // An exact comparison, so the CR LF line ends must pass through writing and reading unchanged.
  EXPECT_EQ(textOf(*bytes), contents);
}

// A named pipe nobody writes to is refused at once, off the main loop or
// not: the window never waits on it.
TEST_F(FileCommandCalls, ReadOfANamedPipeIsRefusedAtOnce) {
  // Opening a pipe for reading normally blocks until a writer comes, so a reader that did not
  // check first would hang and run into the loop's ten-second limit.
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  auto answer = read("pipe");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, "No se pudo leer el archivo: not a file that can be read whole: the path names a named pipe");
}

// The GTK shell with its web-process part offers open files instead of
// contents: the same command, argument checks and failure texts.
TEST_F(FileCommandCalls, OpenFileOfferAnswersTheSameCall) {
  FileHandOff openFiles;
  CommandTable openTable;
  // A second table beside the fixture's, differing only in how a file is offered; both post to the
  // same loop.
  addFileCommands(openTable, offerOpenFile(openFiles), loop.poster());
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before it is read.
  std::ofstream(folder / "list.csv", std::ios::binary) << "1,ABC-123\r\n";
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  const auto readWith = [&](std::string_view name) {
    return call(openTable, R"({"command":"read_file_bytes","args":{"path":)" + pathJson(name) + "}}", &loop);
  };
  auto answer = readWith("list.csv");
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_THAT(answer.bytesAddress, ::testing::StartsWith(FileHandOff::addressPrefix));
  // `1,ABC-123` is 9 characters, and CR LF makes 11.
  EXPECT_EQ(answer.byteCount, 11u);
  auto file = openFiles.take(answer.bytesAddress);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 11u);
  for (std::string_view name : {"pipe", "missing.csv"}) {
    // `readWith` asks the open-file table and `read` the fixture's, so the two failure texts are
    // compared with each other and not with a fixed wording.
    EXPECT_EQ(readWith(name).error, read(name).error) << name;
  }
}

// A file larger than the page may import is refused from its size, before
// a byte of it is read or handed on, whichever way the shell offers files.
TEST_F(FileCommandCalls, AFileLargerThanThePageMayImportIsRefusedUnread) {
  FileHandOff openFiles;
  CommandTable openTable;
  addFileCommands(openTable, offerOpenFile(openFiles), loop.poster());
  const auto sparse = [&](std::string_view name, std::uint64_t size) {
    std::ofstream(folder / name) << "";
    std::filesystem::resize_file(folder / name, size);
  };
  sparse("at-the-limit.csv", kLargestPageImportFile);
  sparse("past-the-limit.csv", kLargestPageImportFile + 1);
  sparse("a-gigabyte.csv", std::uint64_t{1} << 30);
  const auto readWith = [&](std::string_view name) {
    return call(openTable, R"({"command":"read_file_bytes","args":{"path":)" + pathJson(name) + "}}", &loop);
  };
  for (std::string_view name : {"past-the-limit.csv", "a-gigabyte.csv"}) {
    EXPECT_EQ(read(name).error,
              "No se pudo leer el archivo: the file is larger than the 192 MiB a file may have to be read")
        << name;
    EXPECT_EQ(readWith(name).error, read(name).error) << name;
  }
  // The open file at the limit is handed on without being read.
  auto answer = readWith("at-the-limit.csv");
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(answer.byteCount, kLargestPageImportFile);
}

TEST_F(FileCommandCalls, BadCallsNameTheirFaultAndTouchNoFile) {
  std::string target = pathJson("never.csv");
  struct Case {
    std::string message;
    std::vector<std::string> mentions;
  };
  // Each call is paired with words its error must contain: the command and, where one is at fault,
  // the argument. Names are matched by case, a missing `args` acts like an empty one, and null
  // does not pass for a text.
  const Case cases[] = {
      {R"({"command":"read_file_byte","args":{}})", {"unknown command", "read_file_byte"}},
      {R"({"command":"READ_FILE_BYTES","args":{"path":"/etc/hostname"}})", {"unknown command"}},
      {R"({"command":"read_file_bytes","args":{}})", {"`path`", "read_file_bytes"}},
      {R"({"command":"read_file_bytes"})", {"`path`", "read_file_bytes"}},
      {R"({"command":"read_file_bytes","args":{"path":5}})", {"`path`", "read_file_bytes", "string"}},
      {R"({"command":"write_file_text","args":{"path":5}})", {"`path`", "write_file_text"}},
      {R"({"command":"write_file_text","args":{"path":)" + target + "}}", {"`contents`", "write_file_text"}},
      {R"({"command":"write_file_text","args":{"path":)" + target + R"(,"contents":null}})", {"`contents`"}},
      {R"({"command":"write_file_text","args":[1]})", {"write_file_text", "object"}},
      {R"(not json)", {"malformed"}},
      {R"({"args":{}})", {"malformed"}},
  };
  for (const Case& testCase : cases) {
    // No loop is passed, so each refusal has to come during dispatch, before any file work is
    // posted.
    auto result = call(table, testCase.message);
    EXPECT_FALSE(result.ok) << testCase.message;
    for (const std::string& mention : testCase.mentions) {
      EXPECT_THAT(result.error, HasSubstr(mention)) << testCase.message;
    }
  }
  // `never.csv` was named in two write calls with bad contents; an empty folder shows that neither
  // created it.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(FileCommandCalls, FailuresArriveAsTheCommandsTexts) {
  auto missing = read("missing.xlsx");
  EXPECT_FALSE(missing.ok);
  EXPECT_THAT(missing.error, ::testing::StartsWith("No se pudo leer el archivo: "));
  // Error 2 is ENOENT, no such file.
  EXPECT_THAT(missing.error, ::testing::EndsWith(" (os error 2)"));
  // The folders `no/such` do not exist, and writing does not create them, so the call fails.
  auto write = call(
      table, R"({"command":"write_file_text","args":{"path":)" + pathJson("no/such/x.csv") + R"(,"contents":"x"}})",
      &loop);
  EXPECT_THAT(write.error, ::testing::StartsWith("No se pudo guardar el archivo: "));
}

// One program's run of the recovery copy's commands over a data folder. A
// run destroyed without end() leaves its files and frees its lock, as a
// killed program does.
class RecoveryRun {
 public:
  RecoveryRun(const std::filesystem::path& data, ByteHandOff& handOff, MainLoopStandIn& loop)
      : loop_(loop), handOff_(handOff) {
    file_ = std::make_unique<RecoveryFile>([data]() -> platform::Result<std::string> { return data.string() + "/"; });
    addRecoveryCommands(table, *file_, offerFileBytes(handOff), loop.poster());
  }
  CallResult write(std::string_view piece, bool first = true, bool last = true) {
    return call(table,
                std::string(R"({"command":"recovery_write","args":{"first":)") + (first ? "true" : "false") +
                    R"(,"last":)" + (last ? "true" : "false") + "}}",
                last ? &loop_ : nullptr, CallContent(piece));
  }
  // The copy the host offers; nothing when it has none.
  std::optional<std::string> read() {
    auto answer = call(table, R"({"command":"recovery_read","args":{}})", &loop_);
    EXPECT_TRUE(answer.ok) << answer.error;
    if (answer.bytesAddress.empty()) return std::nullopt;
    auto bytes = handOff_.take(answer.bytesAddress);
    return bytes ? std::optional<std::string>(textOf(*bytes)) : std::nullopt;
  }
  CallResult remove() { return call(table, R"({"command":"recovery_remove","args":{}})", &loop_); }
  CallResult pass() { return call(table, R"({"command":"recovery_pass","args":{}})", &loop_); }
  void end() { file_->endRun(); }

  CommandTable table;

 private:
  MainLoopStandIn& loop_;
  ByteHandOff& handOff_;
  std::unique_ptr<RecoveryFile> file_;
};

// The recovery copy's commands in a data folder of the test's own.
class RecoveryCommandCalls : public FileCommandCalls {
 protected:
  std::filesystem::path data;

  void SetUp() override {
    FileCommandCalls::SetUp();
    data = folder / "data";
    std::filesystem::create_directories(data);
  }
  // A new run of the program over the data folder.
  std::unique_ptr<RecoveryRun> startRun() { return std::make_unique<RecoveryRun>(data, handOff, loop); }
  // The names in the data folder, in order; run ids shown as "<id>".
  std::vector<std::string> dataFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
      std::string name = entry.path().filename().string();
      if (name.starts_with("recovery-copy-") && name.size() > 30) name.replace(14, name.find('.') - 14, "<id>");
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // A copy left in the data folder, saved `minutesAgo` before now.
  void leaveCopy(const std::string& name, std::string_view contents, int minutesAgo) {
    std::ofstream(data / name, std::ios::binary) << contents;
    std::filesystem::last_write_time(data / name,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
  }
};

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(RecoveryCommandCalls, PiecesAreSavedWholeAndReadBack) {
  auto run = startRun();
  EXPECT_EQ(run->read(), std::nullopt);
  ASSERT_TRUE(run->write("one ", true, false).ok);
  EXPECT_THAT(dataFiles(), IsEmpty()) << "nothing is saved before the last piece";
  ASSERT_TRUE(run->write("two ", false, false).ok);
  ASSERT_TRUE(run->write("três\n", false, true).ok);
  EXPECT_EQ(run->read(), "one two três\n");
  // A new copy starts afresh and replaces the old one whole; no temporary file stays.
  ASSERT_TRUE(run->write("new").ok);
  EXPECT_EQ(run->read(), "new");
  EXPECT_THAT(dataFiles(), ElementsAre("recovery-copy-<id>.lock", "recovery-copy-<id>.txt"));
  auto removed = run->remove();
  EXPECT_TRUE(removed.ok) << removed.error;
  EXPECT_EQ(run->read(), std::nullopt);
  // Removing what is not there is no failure.
  EXPECT_TRUE(run->remove().ok);
  // The run holds its lock to its end, which removes it.
  EXPECT_THAT(dataFiles(), ElementsAre("recovery-copy-<id>.lock"));
  run->end();
  EXPECT_THAT(dataFiles(), IsEmpty());
}

TEST_F(RecoveryCommandCalls, ANormalEndRemovesOnlyTheCopyItsRunSaved) {
  auto run = startRun();
  ASSERT_TRUE(run->write("earlier run").ok);
  // A run that ended without the normal end (a crash) leaves its copy.
  run = startRun();
  EXPECT_EQ(run->read(), "earlier run");
  // A run that only read it ends normally: the unanswered copy stays.
  run->end();
  run = startRun();
  EXPECT_EQ(run->read(), "earlier run");
  // This run's own copy replaces the one it was offered, lock file and all.
  ASSERT_TRUE(run->write("this run").ok);
  EXPECT_THAT(dataFiles(), ElementsAre("recovery-copy-<id>.lock", "recovery-copy-<id>.txt"));
  run->end();
  EXPECT_THAT(dataFiles(), IsEmpty());
}

// The page read a copy but never showed it (the list had changes by then):
// the copy stays for a later start, and this run's own copy leaves it be.
TEST_F(RecoveryCommandCalls, ACopyReadButNeverShownIsLeftForALaterStart) {
  startRun()->write("dead run");
  auto run = startRun();
  ASSERT_EQ(run->read(), "dead run");
  EXPECT_TRUE(run->pass().ok);
  ASSERT_TRUE(run->write("this run").ok);
  EXPECT_EQ(startRun()->read(), "dead run");
  run->end();
  EXPECT_THAT(dataFiles(), ElementsAre("recovery-copy-<id>.lock", "recovery-copy-<id>.txt"));
}

// Two programs at once: neither is offered, nor removes, the other's live
// copy; the copy of one that dies goes to the next start.
TEST_F(RecoveryCommandCalls, RunsAtOnceKeepEachTheirOwnCopy) {
  auto first = startRun();
  ASSERT_TRUE(first->write("first's list").ok);
  auto second = startRun();
  EXPECT_EQ(second->read(), std::nullopt) << "the first run is alive";
  ASSERT_TRUE(second->write("second's list").ok);
  EXPECT_EQ(first->read(), "first's list");
  first->end();
  EXPECT_EQ(second->read(), "second's list");
  EXPECT_THAT(dataFiles(), ElementsAre("recovery-copy-<id>.lock", "recovery-copy-<id>.txt"));

  // Killed: its copy stays, and its lock is free.
  second.reset();
  auto third = startRun();
  EXPECT_EQ(third->read(), "second's list");
  // A run starting beside the one that was offered it is not offered it too.
  EXPECT_EQ(startRun()->read(), std::nullopt);
  EXPECT_TRUE(third->remove().ok);
  EXPECT_THAT(dataFiles(), IsEmpty()) << "the dead run's lock file goes with its copy";
}

// Several copies no live run holds: each start is offered the newest one
// left; the others stay. The single copy of earlier versions is one of
// them, and a lock file without a copy is cleared away.
TEST_F(RecoveryCommandCalls, TheNewestCopyNoLiveRunHoldsIsOffered) {
  leaveCopy("recovery-copy.txt", "earlier version", 50);
  leaveCopy("recovery-copy-0000000000000001.txt", "dead run", 40);
  leaveCopy("recovery-copy-0000000000000002.txt", "dead run with its lock file", 30);
  leaveCopy("recovery-copy-0000000000000002.lock", "", 30);
  leaveCopy("recovery-copy-0000000000000003.txt", "live run", 20);
  leaveCopy("recovery-copy-0000000000000004.txt", "", 10);   // empty: no copy
  leaveCopy("recovery-copy-0000000000000005.lock", "", 10);  // died before saving
  leaveCopy("unrelated.txt", "not ours", 0);
  auto live = platform::lockFile((data / "recovery-copy-0000000000000003.lock").string());
  ASSERT_TRUE(live && live.value().held());

  auto first = startRun();
  EXPECT_EQ(first->read(), "dead run with its lock file");
  EXPECT_FALSE(std::filesystem::exists(data / "recovery-copy-0000000000000005.lock"));
  auto second = startRun();
  EXPECT_EQ(second->read(), "dead run");
  // A new change replaces what was offered; recovery_remove removes it.
  ASSERT_TRUE(first->write("first's list").ok);
  EXPECT_TRUE(second->remove().ok);
  for (const char* gone : {"recovery-copy-0000000000000001.txt", "recovery-copy-0000000000000001.lock",
                           "recovery-copy-0000000000000002.txt", "recovery-copy-0000000000000002.lock"}) {
    EXPECT_FALSE(std::filesystem::exists(data / gone)) << gone;
  }
  EXPECT_EQ(startRun()->read(), "earlier version");
  live.value().release();
  EXPECT_EQ(startRun()->read(), "live run") << "its run has ended";
}

TEST_F(RecoveryCommandCalls, BadCallsAndFailuresAnswerWithTheirText) {
  auto run = startRun();
  // A piece travels only as content, never as a JSON text.
  EXPECT_FALSE(call(run->table, R"({"command":"recovery_write","args":{"piece":"x","last":true}})").ok);
  for (std::string_view message : {R"({"command":"recovery_write","args":{"first":1}})",
                                   R"({"command":"recovery_write","args":{"last":"yes"}})"}) {
    EXPECT_FALSE(call(run->table, message, nullptr, CallContent("x")).ok) << message;
  }
  // A failed save answers with its reason alone, which the page puts in
  // its own sentence; the next save tries again.
  std::filesystem::remove_all(data);
  auto saved = run->write("x");
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.error, "No such file or directory (os error 2)");
  std::filesystem::create_directory(data);
  EXPECT_TRUE(run->write("x").ok);
}

// A data folder that anyone but the user may change, or that is a link, or
// another user's, keeps no copy and offers none (a planted copy stays
// there, unread), and the save says why. Control characters in the
// folder's name are written out, as in every message.
TEST_F(RecoveryCommandCalls, AFolderOthersMayChangeKeepsNoCopyAndOffersNone) {
  namespace fs = std::filesystem;
  const fs::path elsewhere = folder / "elsewhere";
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"writable by all", [&] { fs::permissions(data, fs::perms::all); }},
      {"writable by its group", [&] { fs::permissions(data, static_cast<fs::perms>(0770)); }},
      {"a link to a folder",
       [&] {
         fs::remove(data);
         fs::create_directory_symlink(elsewhere, data);
       }},
      {"another user's", [&] { ASSERT_EQ(::chown(data.c_str(), 65534, 65534), 0); }},
  };
  for (const Case& c : cases) {
    if (std::string_view(c.what) == "another user's" && ::geteuid() != 0) continue;
    fs::remove_all(data);
    fs::remove_all(elsewhere);
    fs::create_directory(data);
    fs::create_directory(elsewhere);
    c.make();
    leaveCopy("recovery-copy-0000000000000001.txt", "planted", 5);
    auto run = startRun();
    EXPECT_EQ(run->read(), std::nullopt) << c.what;
    auto saved = run->write("the user's list");
    EXPECT_FALSE(saved.ok) << c.what;
    EXPECT_EQ(saved.error, "la carpeta " + data.string() + " no es segura") << c.what;
    run->end();
    EXPECT_THAT(dataFiles(), ElementsAre("recovery-copy-<id>.txt")) << c.what << ": only the planted copy";
  }
  const fs::path odd = folder / "shared\x1B[2J\x07";
  fs::create_directory(odd);
  fs::permissions(odd, fs::perms::all);
  RecoveryRun run(odd, handOff, loop);
  EXPECT_EQ(run.write("x").error, "la carpeta " + folder.string() + "/shared\\x1B[2J\\x07 no es segura");
}

// No link in the folder is followed: a copy replaced by a link to the
// user's workbook is replaced in turn, the workbook untouched; a dead run's
// lock that is a dangling link creates nothing; a copy that is a link, a
// pipe or too large for the page is never offered, nor read.
TEST_F(RecoveryCommandCalls, NoLinkIsFollowedAndOnlyPlainCopiesOfTheUsersOwnAreOffered) {
  namespace fs = std::filesystem;
  const fs::path workbook = folder / "important.xlsx";
  std::ofstream(workbook) << "the user's workbook";
  const auto readFileText = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  auto run = startRun();
  ASSERT_TRUE(run->write("first").ok);
  fs::path copy;
  for (const auto& entry : fs::directory_iterator(data)) {
    if (entry.path().extension() == ".txt") copy = entry.path();
  }
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(fs::status(copy).permissions(), static_cast<fs::perms>(0600));
  fs::remove(copy);
  fs::create_symlink(workbook, copy);
  ASSERT_TRUE(run->write("second").ok);
  EXPECT_EQ(readFileText(workbook), "the user's workbook");
  EXPECT_EQ(fs::symlink_status(copy).type(), fs::file_type::regular);
  EXPECT_EQ(fs::status(copy).permissions(), static_cast<fs::perms>(0600));
  EXPECT_EQ(run->read(), "second");
  run->end();

  leaveCopy("recovery-copy-0000000000000001.txt", "dead run", 10);
  fs::create_symlink(folder / "created-through-the-link", data / "recovery-copy-0000000000000001.lock");
  fs::create_symlink(workbook, data / "recovery-copy-0000000000000002.txt");
  ASSERT_EQ(::mkfifo((data / "recovery-copy-0000000000000003.txt").c_str(), 0600), 0);
  leaveCopy("recovery-copy-0000000000000004.txt", "", 10);
  fs::resize_file(data / "recovery-copy-0000000000000004.txt", kLargestPageImportFile + 1);
  leaveCopy("recovery-copy-0000000000000005.txt", "another user's", 10);
  const bool asRoot = ::geteuid() == 0;
  if (asRoot) {
    ASSERT_EQ(::chown((data / "recovery-copy-0000000000000005.txt").c_str(), 65534, 65534), 0);
  }
  EXPECT_EQ(startRun()->read(), asRoot ? std::nullopt : std::optional<std::string>("another user's"));
  EXPECT_FALSE(fs::exists(folder / "created-through-the-link"));
  EXPECT_EQ(readFileText(workbook), "the user's workbook");
  EXPECT_TRUE(fs::exists(data / "recovery-copy-0000000000000004.txt")) << "left where it is";
}

// Records the dialogs asked for and answers them as the test says.
class StandInShell : public Shell {
 public:
  // No value stands for a cancelled dialog; a test sets this before each call.
  std::optional<std::vector<std::string>> openAnswer;
  std::optional<std::string> saveAnswer;
  OpenDialogRequest lastOpen;
  SaveDialogRequest lastSave;
  std::vector<std::string> opened;

  void showOpenDialog(const OpenDialogRequest& request, OpenDialogDone done) override {
    lastOpen = request;
    done(openAnswer);
  }
  void showSaveDialog(const SaveDialogRequest& request, SaveDialogDone done) override {
    lastSave = request;
    done(saveAnswer);
  }
  void openExternal(const std::string& address) override { opened.push_back(address); }
  // At once, unless the test gives a main loop.
  PostToMainLoop mainLoop;
  void postToMainLoop(std::function<void()> task) override { mainLoop ? mainLoop(std::move(task)) : task(); }
  int run() override { return 0; }
};

TEST(ShellCommands, OpenDialogGivesOnePathAListOrNull) {
  StandInShell shell;
  CommandTable table;
  addShellCommands(table, shell);
  const std::string request = R"({"command":"dialog_open","args":{"title":"Abrir plantilla LPR","multiple":false,
        "filters":[{"name":"Excel o CSV","extensions":["xlsx","xls","csv"]},{"name":"CSV","extensions":["csv"]}]}})";

  shell.openAnswer = std::vector<std::string>{"/datos/Plantilla ñ.xlsx"};
  // With `multiple` false the one path comes back as a plain JSON string, not a list, and its ñ
  // stays as UTF-8.
  EXPECT_EQ(call(table, request).valueJson, "\"/datos/Plantilla ñ.xlsx\"");
  EXPECT_EQ(shell.lastOpen.title, "Abrir plantilla LPR");
  ASSERT_EQ(shell.lastOpen.filters.size(), 2u);
  EXPECT_EQ(shell.lastOpen.filters[0].name, "Excel o CSV");
  EXPECT_EQ(shell.lastOpen.filters[0].extensions, (std::vector<std::string>{"xlsx", "xls", "csv"}));

  shell.openAnswer = std::nullopt;
  EXPECT_EQ(call(table, request).valueJson, "null");

  shell.openAnswer = std::vector<std::string>{"/a.csv", "/b.csv"};
  // With `multiple` true the answer is a list, in the order the dialog gave.
  EXPECT_EQ(call(table, R"({"command":"dialog_open","args":{"multiple":true}})").valueJson, R"(["/a.csv","/b.csv"])");

  // `extensions` is a text where a list is wanted. The shell still has two paths ready, so the
  // error can only come from the argument check.
  auto bad = call(table, R"({"command":"dialog_open","args":{"filters":[{"name":"CSV","extensions":"csv"}]}})");
  EXPECT_THAT(bad.error, HasSubstr("`filters`"));
}

TEST(ShellCommands, SaveDialogPassesTitleNameAndFilters) {
  StandInShell shell;
  CommandTable table;
  addShellCommands(table, shell);
  shell.saveAnswer = "/datos/Plantilla.csv";
  auto saved = call(table, R"({"command":"dialog_save","args":{"title":"Guardar CSV LPR","defaultPath":"Plantilla.csv",
        "filters":[{"name":"CSV","extensions":["csv"]}]}})");
  EXPECT_EQ(saved.valueJson, "\"/datos/Plantilla.csv\"");
  EXPECT_EQ(shell.lastSave.title, "Guardar CSV LPR");
  EXPECT_EQ(shell.lastSave.defaultPath, "Plantilla.csv");
  shell.saveAnswer = std::nullopt;
  // All arguments may be left out, and a cancelled dialog is a success with null, not a failure.
  EXPECT_EQ(call(table, R"({"command":"dialog_save","args":{}})").valueJson, "null");
  // An optional argument that is present must still have the right type.
  EXPECT_THAT(call(table, R"({"command":"dialog_save","args":{"defaultPath":3}})").error, HasSubstr("`defaultPath`"));
}

// save_file_as: the dialog, then the call's bytes saved there as they came,
// off the main loop; the page learns only the file's name.
class SaveFileAsCalls : public FileCommandCalls {
 protected:
  StandInShell shell;
  CommandTable shellTable;

  void SetUp() override {
    FileCommandCalls::SetUp();
    shell.mainLoop = loop.poster();
    addShellCommands(shellTable, shell);
  }
  CallResult saveAs(std::string_view arguments, std::optional<CallContent> content) {
    return call(shellTable, R"({"command":"save_file_as","args":)" + std::string(arguments) + "}", &loop,
                std::move(content));
  }
};

TEST_F(SaveFileAsCalls, SavesTheBytesAsTheyCameAndAnswersTheName) {
  // CR LF, UTF-8, a NUL and a byte that is no UTF-8: nothing is decoded.
  const char raw[] = "No.,Plate No.\r\n1,ÑÁ-1\r\n\0\xff\r\n";
  const CallContent content(raw, sizeof raw - 1);
  shell.saveAnswer = (folder / "salida ñ.csv").string();
  auto saved = saveAs(R"({"title":"Guardar CSV LPR","defaultPath":"/datos/Plantilla.csv",
      "filters":[{"name":"CSV","extensions":["csv"]}]})",
                      content);
  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_EQ(saved.valueJson, "\"salida ñ.csv\"");
  EXPECT_EQ(shell.lastSave.title, "Guardar CSV LPR");
  EXPECT_EQ(shell.lastSave.defaultPath, "/datos/Plantilla.csv");
  ASSERT_EQ(shell.lastSave.filters.size(), 1u);
  std::ifstream file(folder / "salida ñ.csv", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), content);

  // An empty list's file is still a file: empty content is content.
  shell.saveAnswer = (folder / "empty.csv").string();
  EXPECT_EQ(saveAs("{}", CallContent()).valueJson, "\"empty.csv\"");
  EXPECT_EQ(std::filesystem::file_size(folder / "empty.csv"), 0u);
}

TEST_F(SaveFileAsCalls, CancelAndFailuresLeaveNoFile) {
  shell.saveAnswer = std::nullopt;
  EXPECT_EQ(saveAs("{}", CallContent("x")).valueJson, "null");

  shell.saveAnswer = (folder / "no" / "such" / "x.csv").string();
  auto failed = saveAs("{}", CallContent("x"));
  EXPECT_FALSE(failed.ok);
  EXPECT_THAT(failed.error, ::testing::StartsWith("No se pudo guardar el archivo: "));

  shell.saveAnswer = (folder / "never.csv").string();
  struct Case {
    std::string arguments;
    std::optional<CallContent> content;
    std::string mention;
  };
  const Case cases[] = {
      {"{}", std::nullopt, "missing its content"},
      {R"({"defaultPath":3})", CallContent("x"), "`defaultPath`"},
      {R"({"filters":"csv"})", CallContent("x"), "`filters`"},
  };
  for (const Case& testCase : cases) {
    auto result = saveAs(testCase.arguments, testCase.content);
    EXPECT_FALSE(result.ok) << testCase.arguments;
    EXPECT_THAT(result.error, HasSubstr(testCase.mention)) << testCase.arguments;
    EXPECT_THAT(result.error, HasSubstr("save_file_as")) << testCase.arguments;
  }
  // Content given to a command that takes none is refused too.
  EXPECT_THAT(call(shellTable, R"({"command":"dialog_save","args":{}})", nullptr, CallContent("x")).error,
              HasSubstr("takes no content"));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(ShellCommands, OnlyWebAndContactAddressesGoToTheSystem) {
  StandInShell shell;
  CommandTable table;
  addShellCommands(table, shell);
  // The upper-case `HTTP` shows that the scheme is compared without regard to case.
  for (const char* address : {"https://example.org/a", "HTTP://example.org", "mailto:a@b.c", "tel:+34600000000"}) {
    EXPECT_TRUE(call(table, R"({"command":"open_external","args":{"address":)" + jsonString(address) + "}}").ok);
  }
  // The program's own scheme is refused like `file:` and `javascript:`, and so is a text with no
  // scheme at all.
  for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "lpr://app/index.html", "nocolon"}) {
    EXPECT_FALSE(call(table, R"({"command":"open_external","args":{"address":)" + jsonString(address) + "}}").ok);
  }
  // Four accepted addresses and no more: the refused ones never reached openExternal.
  EXPECT_EQ(shell.opened.size(), 4u);
}

std::vector<std::uint8_t> brotli(std::string_view text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  std::vector<std::uint8_t> out(size);
  // `size` goes in as the room available and comes back as the bytes written.
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  // Trimmed to the real length, because the table entry takes its compressed size from this
  // vector.
  out.resize(size);
  return out;
}

TEST(PageFiles, ServesEachFileDecompressedWithItsTypeAndPolicy) {
  const std::string html = "<!doctype html><title>x</title>";
  const std::string script = "console.log(1)";
  // The length is given because the first byte is zero, and a string built from the literal alone
  // would be empty.
  const std::string wasm("\0asm\1\0\0\0", 8);
  auto htmlBytes = brotli(html);
  auto scriptBytes = brotli(script);
  auto wasmBytes = brotli(wasm);
  // The entries only view the compressed vectors, so those must stay alive and unchanged while
  // `files` is used. The last field is the size before compression, which the server checks after
  // unpacking.
  const EmbeddedFile files[] = {
      {"/index.html", htmlBytes, html.size()},
      {"/assets/index-4f2a.js", scriptBytes, script.size()},
      {"/assets/core-9c1e.wasm", wasmBytes, wasm.size()},
  };
  // Returns the first header of that name, or a marker no header holds, so a missing header shows
  // up as a plain mismatch.
  auto header = [](const PageResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers) {
      if (key == name) return value;
    }
    return std::string("(none)");
  };

  // All three lead to one entry: the bare slash stands for `/index.html`, and the query and
  // fragment are cut off.
  for (const char* address : {"lpr://app/", "lpr://app/index.html", "lpr://app/index.html?x=1#top"}) {
    auto page = servePageRequest(address, files);
    EXPECT_EQ(page.status, 200) << address;
    EXPECT_EQ(std::string(page.body.begin(), page.body.end()), html);
    EXPECT_EQ(header(page, "Content-Type"), "text/html; charset=utf-8");
    EXPECT_THAT(header(page, "Content-Security-Policy"), HasSubstr("default-src 'self'"));
    EXPECT_THAT(header(page, "Content-Security-Policy"), HasSubstr("'wasm-unsafe-eval'"));
    EXPECT_THAT(header(page, "Content-Security-Policy"), ::testing::Not(HasSubstr("unsafe-inline")));
    EXPECT_EQ(header(page, "Access-Control-Allow-Origin"), "lpr://app");
    EXPECT_EQ(header(page, "Referrer-Policy"), "no-referrer");
  }
  auto module = servePageRequest("lpr://app/assets/index-4f2a.js", files);
  EXPECT_EQ(header(module, "Content-Type"), "text/javascript; charset=utf-8");
  auto core = servePageRequest("lpr://app/assets/core-9c1e.wasm", files);
  EXPECT_EQ(header(core, "Content-Type"), "application/wasm");
  // Compared with an explicit length, so the zero bytes count too.
  EXPECT_EQ(std::string(core.body.begin(), core.body.end()), wasm);

  // Paths are matched as exact text, so a folder and `/../index.html` find nothing; the latter is
  // not resolved to `/index.html`. Another host or scheme fails before the table is searched.
  for (const char* address : {"lpr://app/missing.js", "lpr://app/assets/", "lpr://other/index.html",
                              "https://app/index.html", "lpr://app/../index.html"}) {
    EXPECT_EQ(servePageRequest(address, files).status, 404) << address;
  }
}

TEST(PageFiles, ContentTypesFollowTheExtension) {
  EXPECT_EQ(contentTypeFor("/logo.png"), "image/png");
  EXPECT_EQ(contentTypeFor("/assets/index-a1.css"), "text/css; charset=utf-8");
  // An extension in capitals finds the same type.
  EXPECT_EQ(contentTypeFor("/assets/X.WASM"), "application/wasm");
  // The only dot belongs to the folder name, so the general binary type is given.
  EXPECT_EQ(contentTypeFor("/assets.d/noextension"), "application/octet-stream");
}

}  // namespace
}  // namespace lpr::host
