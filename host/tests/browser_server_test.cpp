// The browser shell's loopback server over real sockets: the page's files
// with the Linux program's headers, the host's scripts placed ahead of the
// page's, and the bridge's rules — a call without the secret, with a wrong
// one, from a foreign Origin or under a foreign Host is refused and touches
// no file; a path outside the embedded table is 404 — and what any local
// client may try: huge announced bodies, idle connections by the hundred,
// connections that never finish their headers, a stop with calls running.
#include <utility>

#include "host/browser/browser_server.hpp"
#include "host/bridge/file_commands.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <brotli/encode.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <system_error>
#include <thread>

namespace lpr::host {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The buffer starts at the encoder's worst-case bound plus 16 spare bytes. BrotliEncoderCompress
// reads that capacity from size and writes back the length it produced, so the resize leaves
// exactly the compressed bytes.
std::vector<std::uint8_t> brotli(std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

// The module script in the head is the landmark for the script order test: the host's tags must
// land ahead of it. With the bridge off, this text must come back unchanged.
const std::string kIndex =
    "<!doctype html><html><head><title>Quorel LPR</title>"
    "<script type=\"module\" src=\"/assets/index-abc.js\"></script></head><body></body></html>";
const std::string kScript = "console.log('page');";
const std::string kBridgeScript = "window.lprHost = {};";

// An answer reduced to plain values. Header names are matched by exact case, and reading an absent
// one with [] yields an empty string, so a missing header fails a comparison with any non-empty
// value. Tests that need absence use count instead. Inside this namespace the name hides the
// host's own Reply, which the slow command therefore spells in full.
struct Reply {
  unsigned status = 0;
  std::map<std::string, std::string> headers;
  std::string body;
};

// Starts a fresh server for each test and talks to it as a client. Member order matters: the byte
// vectors come before the table built from them, and the server comes after the command table and
// hand-off it points to, so it is destroyed before them.
class BrowserServerTest : public ::testing::Test {
 protected:
  std::vector<std::uint8_t> indexBytes = brotli(kIndex);
  std::vector<std::uint8_t> scriptBytes = brotli(kScript);
  // Each entry holds the path, the compressed bytes and the length of the text before compression.
  std::vector<EmbeddedFile> files{{"/index.html", indexBytes, kIndex.size()},
                                  {"/assets/index-abc.js", scriptBytes, kScript.size()}};
  CommandTable commands;
  ByteHandOff handOff;
  std::unique_ptr<BrowserServer> server;
  fs::path folder;

  // The server gets the address of the command table, not a copy, so a test may add a command
  // after the start and still call it over the socket. Tests change single fields of this result
  // and pass it to restart.
  BrowserServerConfig config() {
    BrowserServerConfig settings{files, &commands, {"window.linkScript = 1;"}, true, &handOff, kBridgeScript, {},
                                 {},    {}};
    return settings;
  }
  // The old server is gone before the new one starts. Port, origin and secret belong to the
  // running server, so a test must ask for them after this call and not keep earlier values.
  void restart(BrowserServerConfig settings) {
    server.reset();
    server = std::make_unique<BrowserServer>(std::move(settings));
    server->start();
  }

  void SetUp() override {
    // The server has no main loop: a finished read answers at once.
    addFileCommands(commands, offerFileBytes(handOff), [](std::function<void()> task) { task(); });
    restart(config());
    // The process id keeps test processes that run side by side out of each other's folder. Tests
    // within one process reuse the name, which works because TearDown removes the folder.
    folder = fs::temp_directory_path() / ("lpr-browser-server-" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override {
    // The server goes first, so that it is no longer there to run calls when the folder is
    // removed.
    server.reset();
    fs::remove_all(folder);
  }

  // The numeric address with the port is the form the server accepts as Host; the same port under
  // the name localhost is refused.
  std::string host() const { return "127.0.0.1:" + std::to_string(server->port()); }

  // Makes one request on a connection of its own and blocks until the whole answer is read.
  // Failures to connect, write or read are thrown as exceptions, which the test that stops the
  // server during calls has to catch.
  Reply send(http::verb method, std::string target, std::map<std::string, std::string> headers, std::string body = {}) {
    asio::io_context context;
    asio::ip::tcp::socket socket(context);
    socket.connect({asio::ip::make_address_v4("127.0.0.1"), server->port()});
    http::request<http::string_body> request{method, target, 11};
    // The default Host is added only if the caller gave none, so a test can put a foreign one in
    // its place.
    if (!headers.count("Host")) request.set(http::field::host, host());
    for (const auto& [name, value] : headers) request.set(name, value);
    request.body() = std::move(body);
    // Sets Content-Length from the body. A GET with an empty body gets no such header, which keeps
    // it apart from the GET with a body that the server answers with 400.
    request.prepare_payload();
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    Reply reply{response.result_int(), {}, response.body()};
    for (const auto& field : response) reply.headers[std::string(field.name_string())] = std::string(field.value());
    return reply;
  }

  // A bridge call as the page makes it, with any header replaced.
  Reply call(const std::string& json, std::map<std::string, std::string> replaced = {}) {
    // The three headers a correct call carries. A replacement overwrites one of them; replacing
    // with an empty string still sends the header, only without a value.
    std::map<std::string, std::string> headers{{"Origin", server->origin()},
                                               {std::string(secretHeader), server->secret()},
                                               {"Content-Type", "application/json"}};
    for (auto& [name, value] : replaced) headers[name] = value;
    return send(http::verb::post, std::string(bridgeCallPath), headers, json);
  }

  // In the raw string \r\n stays as four characters of JSON escapes; the JSON parser turns them
  // into CR and LF, so the file holds the three bytes a, CR, LF. The path goes in unescaped and so
  // must contain no quote or backslash.
  std::string writeCall(const fs::path& path) {
    return R"({"command":"write_file_text","args":{"path":")" + path.string() + R"(","contents":"a\r\n"}})";
  }
};

TEST_F(BrowserServerTest, ServesThePageWithTheHostScriptsAheadOfItsOwn) {
  Reply index = send(http::verb::get, "/index.html", {});
  EXPECT_EQ(index.status, 200u);
  EXPECT_EQ(index.headers["Content-Type"], "text/html; charset=utf-8");
  const auto bridge = index.body.find("<script src=\"/lpr-host/bridge.js\"></script>");
  const auto link = index.body.find("<script src=\"/lpr-host/page-scripts.js\"></script>");
  const auto page = index.body.find("<script type=\"module\"");
  // npos is the largest possible position, so a missing link tag would fail the comparison with
  // the page's tag by itself. This check stops the test early and prints the page received.
  ASSERT_NE(bridge, std::string::npos) << index.body;
  EXPECT_LT(bridge, link);
  EXPECT_LT(link, page);

  // The bare root must give the same page, host scripts included.
  EXPECT_EQ(send(http::verb::get, "/", {}).body, index.body);
  EXPECT_THAT(send(http::verb::get, "/lpr-host/bridge.js", {}).body, HasSubstr("lprHost"));
  EXPECT_THAT(send(http::verb::get, "/lpr-host/page-scripts.js", {}).body, HasSubstr("window.linkScript = 1;"));
}

TEST_F(BrowserServerTest, EveryAnswerCarriesTheSecurityHeaders) {
  // One target for each kind of answer: the page, a file from the table, a 404 and a script that
  // the host itself supplies. A header set on only some of these paths would be caught here.
  for (const char* target : {"/index.html", "/assets/index-abc.js", "/missing.js", "/lpr-host/bridge.js"}) {
    Reply reply = send(http::verb::get, target, {});
    EXPECT_EQ(reply.headers["Content-Security-Policy"], pageContentSecurityPolicy) << target;
    EXPECT_EQ(reply.headers["X-Content-Type-Options"], "nosniff") << target;
    EXPECT_EQ(reply.headers["Cache-Control"], "no-store") << target;
    EXPECT_EQ(reply.headers["Referrer-Policy"], "no-referrer") << target;
    EXPECT_EQ(reply.headers["Cross-Origin-Resource-Policy"], "same-origin") << target;
    EXPECT_EQ(reply.headers["Access-Control-Allow-Origin"], server->origin()) << target;
  }
}

TEST_F(BrowserServerTest, FilesGoCompressedToBrowsersThatTakeBrotliAndWholeToOthers) {
  Reply compressed = send(http::verb::get, "/assets/index-abc.js", {{"Accept-Encoding", "gzip, deflate, br"}});
  EXPECT_EQ(compressed.headers["Content-Encoding"], "br");
  EXPECT_EQ(compressed.headers["Content-Type"], "text/javascript; charset=utf-8");
  // The body equals the table's bytes, so the file is sent as stored and not compressed again.
  EXPECT_EQ(std::vector<std::uint8_t>(compressed.body.begin(), compressed.body.end()), scriptBytes);
  // The name brx begins with br but is another encoding, so the header must be compared by whole
  // names. The query is left out of the lookup, or this target would be a 404.
  Reply whole = send(http::verb::get, "/assets/index-abc.js?v=1", {{"Accept-Encoding", "gzip, brx"}});
  EXPECT_EQ(whole.headers.count("Content-Encoding"), 0u);
  EXPECT_EQ(whole.body, kScript);
}

TEST_F(BrowserServerTest, PathsOutsideTheTableAndOtherMethodsAreRefused) {
  // Targets are matched as they arrive: dot segments are not resolved, a trailing slash is not
  // dropped, and %69, the escape for the letter i, is not decoded. The last three resemble entries
  // or their folder, yet none equals a path in the table.
  for (const char* target : {"/etc/passwd", "/../index.html", "/assets/", "/index.html/", "/%69ndex.html"}) {
    EXPECT_EQ(send(http::verb::get, target, {}).status, 404u) << target;
  }
  EXPECT_EQ(send(http::verb::put, "/index.html", {}).status, 405u);
  // This is the preflight a browser sends before a cross-origin call with special headers. An
  // error status makes the browser give up the call itself.
  EXPECT_EQ(send(http::verb::options, std::string(bridgeCallPath), {{"Origin", "http://evil.example"}}).status, 405u);
}

TEST_F(BrowserServerTest, BridgeRunsTheCallsOfThePageItself) {
  // The space and the non-ASCII letter check that a UTF-8 path gets through JSON to the file
  // system unchanged.
  const fs::path target = folder / "salida ñ.csv";
  const Reply saved = call(writeCall(target));
  EXPECT_EQ(saved.status, 200u) << saved.body;
  EXPECT_EQ(saved.body, "null");
  ASSERT_TRUE(fs::exists(target));

  // A read answers with the file's raw bytes as the body, not with JSON, hence the octet-stream
  // type.
  Reply read = call(R"({"command":"read_file_bytes","args":{"path":")" + target.string() + R"("}})");
  EXPECT_EQ(read.status, 200u);
  EXPECT_EQ(read.headers["Content-Type"], "application/octet-stream");
  EXPECT_EQ(read.body, "a\r\n");

  // The call keeps every rule of the bridge but its command fails: that is 422 with the message as
  // plain text, as opposed to the 403 of a refused call. Error 2 is Linux's number for a file that
  // does not exist.
  Reply failed = call(R"({"command":"read_file_bytes","args":{"path":")" + (folder / "no").string() + R"("}})");
  EXPECT_EQ(failed.status, 422u);
  EXPECT_EQ(failed.headers["Content-Type"], "text/plain; charset=utf-8");
  EXPECT_THAT(failed.body, HasSubstr("No se pudo leer el archivo: "));
  EXPECT_THAT(failed.body, HasSubstr("(os error 2)"));
}

// A call with content: the bytes are the body as sent, the call itself is
// the header's ASCII-only JSON; the rules are those of every call.
TEST_F(BrowserServerTest, ContentTravelsAsTheBodyAndTheCallInItsHeader) {
  // Stays empty until the handler runs, so it shows both what arrived and whether the command was
  // reached at all.
  std::optional<CallContent> kept;
  commands.addTakingContent("keep_content", [&kept](const JsonValue& arguments, CallContent content,
                                                    const std::function<void(CallResult)>& reply) {
    kept = std::move(content);
    reply(CallResult::success(jsonString(arguments.find("name")->string())));
  });
  // The content holds a NUL and the byte 0xFF, which is never valid in UTF-8, so it survives only
  // if nobody treats it as text. Taking the length from sizeof, less the closing NUL, keeps the
  // inner one, where a plain C string would end early.
  const char raw[] = "No.,Plate No.\r\n1,\xc3\x91\r\n\0\xff";
  const std::string bytes(raw, sizeof raw - 1);
  const std::string keepCall = R"({"command":"keep_content","args":{"name":"salida \u00f1.csv"}})";
  const std::map<std::string, std::string> withContent{{"Content-Type", "application/octet-stream"},
                                                       {std::string(callHeader), keepCall}};
  const auto sendContent = [&](std::map<std::string, std::string> headers) {
    // No Content-Type is set by default here, unlike in call; it comes from the map each case
    // passes in.
    std::map<std::string, std::string> all{{"Origin", server->origin()}, {std::string(secretHeader), server->secret()}};
    for (auto& [name, value] : headers) all[name] = value;
    return send(http::verb::post, std::string(bridgeCallPath), all, bytes);
  };

  const Reply saved = sendContent(withContent);
  EXPECT_EQ(saved.status, 200u) << saved.body;
  EXPECT_EQ(saved.body, "\"salida ñ.csv\"");
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, bytes);

  // Emptied once for all the cases that follow, so the last check shows that none of them reached
  // the command.
  kept.reset();
  auto noCall = withContent;
  noCall.erase(std::string(callHeader));
  // Content without the header that names its command is a malformed request, 400, though origin
  // and secret are right.
  EXPECT_EQ(sendContent(noCall).status, 400u);
  auto foreign = withContent;
  foreign["Origin"] = "http://evil.example";
  EXPECT_EQ(sendContent(foreign).status, 403u);
  auto noSecret = withContent;
  noSecret[std::string(secretHeader)] = "";
  EXPECT_EQ(sendContent(noSecret).status, 403u);
  // The same call as plain JSON, without content, is refused by the command table.
  const Reply plain = call(keepCall);
  // Origin and secret are right, so the server lets the call through and the refusal comes back as
  // a failed command, 422 and not 403.
  EXPECT_EQ(plain.status, 422u);
  EXPECT_THAT(plain.body, HasSubstr("missing its content"));
  EXPECT_FALSE(kept);
}

TEST_F(BrowserServerTest, BridgeCallsThatBreakARuleAreRefusedAndTouchNoFile) {
  std::string wrongSecret = server->secret();
  // Changing just the last character keeps the length and the hex alphabet, so only a comparison
  // that reaches the end can tell the two apart.
  wrongSecret.back() = wrongSecret.back() == '0' ? '1' : '0';
  // Each case starts from a correct call and spoils one header, so the refusal can have no other
  // cause. The secret has 64 characters; the cut and extended ones, 63 and 65 long, agree with it
  // as far as they go.
  const std::vector<std::pair<std::string, std::map<std::string, std::string>>> cases = {
      {"no secret", {{std::string(secretHeader), ""}}},
      {"wrong secret", {{std::string(secretHeader), wrongSecret}}},
      {"secret cut short", {{std::string(secretHeader), server->secret().substr(0, 63)}}},
      {"secret with more", {{std::string(secretHeader), server->secret() + "0"}}},
      {"foreign origin", {{"Origin", "http://evil.example"}}},
      {"other port", {{"Origin", "http://127.0.0.1:1"}}},
      {"no origin", {{"Origin", ""}}},
      {"foreign host", {{"Host", "evil.example:" + std::to_string(server->port())}}},
      {"localhost by name", {{"Host", "localhost:" + std::to_string(server->port())}}},
  };
  for (const auto& [label, headers] : cases) {
    // The label names the file, so a file that should not exist points to the case that wrote it.
    const fs::path target = folder / (label + ".csv");
    const Reply reply = call(writeCall(target), headers);
    EXPECT_EQ(reply.status, 403u) << label;
    EXPECT_FALSE(fs::exists(target)) << label;
  }
  // The Host rule holds for the page's files too, not only for bridge calls.
  EXPECT_EQ(send(http::verb::get, "/index.html", {{"Host", "evil.example"}}).status, 403u);
}

TEST_F(BrowserServerTest, RepeatedRuleHeadersAreRefused) {
  const fs::path target = folder / "repeated.csv";
  for (const std::string& name : {std::string("Origin"), std::string(secretHeader), std::string("Host")}) {
    asio::io_context context;
    asio::ip::tcp::socket socket(context);
    socket.connect({asio::ip::make_address_v4("127.0.0.1"), server->port()});
    http::request<http::string_body> request{http::verb::post, std::string(bridgeCallPath), 11};
    request.set(http::field::host, host());
    request.set("Origin", server->origin());
    request.set(std::string(secretHeader), server->secret());
    // insert adds a second field where set would replace the first. Both copies carry the right
    // value, so only the repetition can be the reason for the 403.
    request.insert(name, name == "Host" ? host() : name == "Origin" ? server->origin() : server->secret());
    request.body() = writeCall(target);
    request.prepare_payload();
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    EXPECT_EQ(response.result_int(), 403u) << name;
  }
  EXPECT_FALSE(fs::exists(target));
}

// A connection of its own, for requests written by hand.
class RawClient {
 public:
  // Connects at once and throws if that fails. The connection then stays open until the object is
  // destroyed, which the tests with idle or stalled clients depend on.
  explicit RawClient(std::uint16_t port) { socket_.connect({asio::ip::make_address_v4("127.0.0.1"), port}); }
  void write(std::string_view text) { asio::write(socket_, asio::buffer(text.data(), text.size())); }
  // The status of the next answer; 0 when the connection ends without one.
  unsigned status() {
    // A read may take in bytes beyond the answer. They stay in the member buffer for the next
    // call, so several requests can follow each other on one connection.
    http::response_parser<http::string_body> parser;
    beast::error_code error;
    http::read(socket_, buffer_, parser, error);
    return error ? 0u : parser.get().result_int();
  }
  // Whether the server ended the connection (a read finds its end).
  bool endedByServer() {
    // Blocks until a byte or the end of the connection arrives, so it returns only once the server
    // has sent something or closed. An answer must be read with status first, or its first byte
    // would make this false.
    char byte = 0;
    beast::error_code error;
    socket_.read_some(asio::buffer(&byte, 1), error);
    // A reset counts as an end as well: TCP sends one when a socket is closed with received bytes
    // still unread, as can happen to a request whose body was cut off.
    return error == asio::error::eof || error == asio::error::connection_reset;
  }

 private:
  asio::io_context context_;
  asio::ip::tcp::socket socket_{context_};
  beast::flat_buffer buffer_;
};

// This process's figure from /proc/self/status ("VmSize", "Threads").
long procStatus(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The colon makes the whole field name match. stol skips the blanks before the number and
    // stops at the unit, so a line "VmSize:   1234 kB" gives 1234.
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  }
  return -1;
}

// Builds the head of a bridge call up to its blank line. The caller supplies the length line, so
// the announced size need not match what is sent, and may append the start of a body to the
// result.
std::string callHeaders(const BrowserServer& server, std::string_view lengthLine,
                        std::map<std::string, std::string> replaced = {}) {
  std::map<std::string, std::string> headers{{"Host", "127.0.0.1:" + std::to_string(server.port())},
                                             {"Origin", server.origin()},
                                             {std::string(secretHeader), server.secret()}};
  for (auto& [name, value] : replaced) headers[name] = value;
  std::string text = "POST " + std::string(bridgeCallPath) + " HTTP/1.1\r\n";
  for (const auto& [name, value] : headers) text += name + ": " + value + "\r\n";
  return text + std::string(lengthLine) + "\r\n\r\n";
}

TEST_F(BrowserServerTest, RefusedRequestsAreAnsweredBeforeAByteOfTheirBody) {
  // Each announces a gibibyte and sends none of it: the answer must come
  // from the headers alone, and the connection end there.
  const std::string gibibyte = "Content-Length: 1073741824";
  const std::string port = std::to_string(server->port());
  // The last case breaks two rules at once, Host and size, and expects 403: Host is checked before
  // the announced length. 4294967296 bytes are 4 GiB.
  const std::vector<std::tuple<std::string, std::string, unsigned>> cases = {
      // label, request head, status
      {"foreign host", callHeaders(*server, gibibyte, {{"Host", "evil.example:" + port}}), 403u},
      {"no secret", callHeaders(*server, gibibyte, {{std::string(secretHeader), ""}}), 403u},
      {"foreign origin", callHeaders(*server, gibibyte, {{"Origin", "http://evil.example"}}), 403u},
      {"other method", "PUT /index.html HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n" + gibibyte + "\r\n\r\n", 405u},
      {"GET with a body", "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n" + gibibyte + "\r\n\r\n", 400u},
      {"past the body limit", callHeaders(*server, "Content-Length: 4294967296"), 413u},
      {"past the limit, foreign host", callHeaders(*server, "Content-Length: 4294967296", {{"Host", "evil.example"}}),
       403u},
  };
  for (const auto& [label, head, status] : cases) {
    RawClient client(server->port());
    client.write(head);
    // No body follows, so a server that waited for one would leave this read blocked instead of
    // giving a status.
    EXPECT_EQ(client.status(), status) << label;
    EXPECT_TRUE(client.endedByServer()) << label;
  }
}

TEST_F(BrowserServerTest, AnnouncedBodiesReserveNothing) {
  // Eight calls that pass every rule announce 500 MiB each and send ten
  // bytes: the address space grows by what arrived, not by 4 GB.
  const long before = procStatus("VmSize");
  // Holding the clients here keeps all eight connections open while the memory is measured.
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int index = 0; index < 8; ++index) {
    clients.push_back(std::make_unique<RawClient>(server->port()));
    clients.back()->write(callHeaders(*server, "Content-Length: 524288000") + "{\"command\"");
  }
  // Gives the server time to read the heads and the first bytes; measured at once, the figure
  // could miss what it sets aside for them.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long grown = procStatus("VmSize") - before;
  // VmSize counts reserved address space even if it was never touched. Eight bodies reserved in
  // full would add 4,096,000 kB, far past this bound of 524,288 kB.
  EXPECT_LT(grown, 512 * 1024) << "kB";
  // The server still answers.
  EXPECT_EQ(send(http::verb::get, "/index.html", {}).status, 200u);
}

TEST_F(BrowserServerTest, BodiesLargerThanOnePieceArriveWhole) {
  // The same call is sent with a Content-Length and in chunks, since the server learns where the
  // body ends in a different way for each.
  for (const bool chunked : {false, true}) {
    const fs::path target = folder / (chunked ? "chunked.csv" : "sized.csv");
    // 1,048,576 letters that JSON does not escape, so the file must have exactly this size; a lost
    // or repeated piece would change it.
    const std::string contents(1 << 20, 'x');
    asio::io_context context;
    asio::ip::tcp::socket socket(context);
    socket.connect({asio::ip::make_address_v4("127.0.0.1"), server->port()});
    http::request<http::string_body> request{http::verb::post, std::string(bridgeCallPath), 11};
    request.set(http::field::host, host());
    request.set("Origin", server->origin());
    request.set(std::string(secretHeader), server->secret());
    request.body() =
        R"({"command":"write_file_text","args":{"path":")" + target.string() + R"(","contents":")" + contents + "\"}}";
    request.prepare_payload();
    // Has to come after prepare_payload, which sets a Content-Length; switching to chunked removes
    // that header again.
    if (chunked) request.chunked(true);
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    EXPECT_EQ(response.result_int(), 200u) << chunked << response.body();
    EXPECT_EQ(fs::file_size(target), contents.size()) << chunked;
  }
}

TEST_F(BrowserServerTest, IdleConnectionsByTheHundredShareOneThreadAndMakeRoom) {
  const std::string page = "GET /index.html HTTP/1.1\r\nHost: " + host() + "\r\n\r\n";
  // Opened before all the idle connections and used once. Being the oldest, it would be the first
  // to go if age alone decided.
  RawClient pageConnection(server->port());
  pageConnection.write(page);
  ASSERT_EQ(pageConnection.status(), 200u);
  // Counted after a first answer, so the threads the server needs for serving already exist. The
  // clients run in this same process but start no threads, so any growth would be the server's.
  const long threads = procStatus("Threads");
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int index = 0; index < 300; ++index) idle.push_back(std::make_unique<RawClient>(server->port()));
  // The page is answered past them all, on a new connection.
  EXPECT_EQ(send(http::verb::get, "/index.html", {}).status, 200u);
  EXPECT_LE(procStatus("Threads"), threads);
  // The connections idle the longest gave way to the newcomers, but not
  // the one the page had already used, though it is older.
  EXPECT_TRUE(idle.front()->endedByServer());
  // Sent on the old connection itself, which must still be open after 300 newcomers.
  pageConnection.write(page);
  EXPECT_EQ(pageConnection.status(), 200u);
}

TEST_F(BrowserServerTest, ConnectionsThatStallAreClosed) {
  BrowserServerConfig settings = config();
  // The first two limits are cut to 200 ms so that the stalls below end quickly; the third stays
  // long, at 60 seconds.
  settings.timeouts = {std::chrono::milliseconds(200), std::chrono::milliseconds(200), std::chrono::seconds(60)};
  restart(std::move(settings));
  RawClient headers(server->port());
  // The blank line that would end the headers is never sent.
  headers.write("GET /index.html HTTP/1.1\r\nHost: " + host() + "\r\n");
  RawClient body(server->port());
  // Here the head is complete, but only 5 of the 100 announced bytes follow.
  body.write(callHeaders(*server, "Content-Length: 100") + "{\"com");
  // These reads wait for the server to close. The clients do nothing more, so only its time limits
  // can end them.
  EXPECT_TRUE(headers.endedByServer());
  EXPECT_TRUE(body.endedByServer());
}

TEST_F(BrowserServerTest, StopWaitsForTheCallsThatAreRunning) {
  // Atomic because the handlers count on the server's threads while the test reads from its own.
  std::atomic<int> started{0}, finished{0};
  commands.add("slow", [&](const JsonValue&, const lpr::host::Reply& reply) {
    ++started;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ++finished;
    reply(CallResult::success("1"));
  });
  std::vector<std::thread> clients;
  for (int index = 0; index < 4; ++index) {
    clients.emplace_back([this] {
      // An exception that leaves a thread's function ends the whole process, so a connection cut
      // by the stop must be caught here.
      try {
        call(R"({"command":"slow","args":{}})");
      } catch (const std::exception&) {
        // the connection ends with the server
      }
    });
  }
  while (started < 4) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // At this point all four handlers have been entered and each sleeps 300 ms. Were stop to return
  // without waiting, finished would still be below 4.
  server->stop();
  EXPECT_EQ(finished, 4);
  // Joined only after the stop: by then each client has its answer or a closed connection, so none
  // stays blocked in its read.
  for (std::thread& client : clients) client.join();
}

TEST_F(BrowserServerTest, ACallWithoutAThreadIsRefusedWithServiceUnavailableAndTheServerGoesOn) {
  std::atomic<bool> noThreads{true};
  BrowserServerConfig settings = config();
  // Stands in for the making of a call's thread and throws what std::thread throws when the system
  // has none left. The flag is captured by reference, so the running server can be switched back
  // without a restart.
  settings.callThread = [&noThreads](std::function<void()> run) {
    if (noThreads) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(run));
  };
  restart(std::move(settings));
  const fs::path target = folder / "refused.csv";
  Reply refused = call(writeCall(target));
  EXPECT_EQ(refused.status, 503u);
  EXPECT_EQ(refused.body, "the program cannot take more calls now");
  EXPECT_EQ(refused.headers["Connection"], "close");
  EXPECT_EQ(refused.headers["X-Content-Type-Options"], "nosniff");
  EXPECT_FALSE(fs::exists(target));
  // The page and, once a thread can be made again, the bridge are served.
  EXPECT_EQ(send(http::verb::get, "/index.html", {}).status, 200u);
  noThreads = false;
  // The same call as the refused one now succeeds, so the failure left nothing behind in the
  // server that blocks later calls.
  EXPECT_EQ(call(writeCall(target)).status, 200u);
  EXPECT_TRUE(fs::exists(target));
}

TEST_F(BrowserServerTest, WithoutTheBridgeNoHostCommandIsServed) {
  BrowserServerConfig settings = config();
  settings.bridgeInPage = false;
  restart(std::move(settings));
  const fs::path target = folder / "no-bridge.csv";
  // Origin and secret are right, so the 404 is not a refused call: without the bridge its paths do
  // not exist.
  EXPECT_EQ(call(writeCall(target)).status, 404u);
  EXPECT_EQ(send(http::verb::post, std::string(bridgeAlivePath),
                 {{"Origin", server->origin()}, {std::string(secretHeader), server->secret()}}, "{}")
                .status,
            404u);
  EXPECT_EQ(send(http::verb::get, std::string(bridgeScriptPath), {}).status, 404u);
  EXPECT_FALSE(fs::exists(target));
  // Byte for byte the page as embedded, with no host script tags put in.
  EXPECT_EQ(send(http::verb::get, "/index.html", {}).body, kIndex);
}

TEST_F(BrowserServerTest, TheKeptWholeCopyGoesToClientsWithoutBrotli) {
  // As in the Windows program: no Brotli decoder there, so each file is
  // also kept whole; the compressed bytes here would not decompress.
  const std::vector<std::uint8_t> notBrotli{1, 2, 3};
  const std::vector<std::uint8_t> whole(kScript.begin(), kScript.end());
  const std::vector<EmbeddedFile> kept{{"/assets/index-abc.js", notBrotli, kScript.size(), whole}};
  BrowserServerConfig settings = config();
  settings.files = kept;
  restart(std::move(settings));
  // Asked twice, so that a later answer is checked as well as the first.
  for (int repeat = 0; repeat < 2; ++repeat) {
    Reply plainReply = send(http::verb::get, "/assets/index-abc.js", {});
    EXPECT_EQ(plainReply.status, 200u);
    EXPECT_EQ(plainReply.headers.count("Content-Encoding"), 0u);
    EXPECT_EQ(plainReply.body, kScript);
  }
  Reply compressed = send(http::verb::get, "/assets/index-abc.js", {{"Accept-Encoding", "br"}});
  EXPECT_EQ(compressed.headers["Content-Encoding"], "br");
  EXPECT_EQ(compressed.body, "\x01\x02\x03");
}

// Only the address the start page holds tells that the browser has left
// it: another local client fetching the page, with or without a guessed
// token, leaves the start page in place.
TEST_F(BrowserServerTest, OnlyThePageAtTheStartAddressIsToldOnce) {
  std::atomic<int> opened{0};
  BrowserServerConfig settings = config();
  settings.pageOpened = [&opened] { ++opened; };
  restart(std::move(settings));
  const std::string start = server->startAddress(false);
  // The start address begins with the origin; cutting that off leaves the path and query that a
  // request line needs.
  const std::string startTarget = start.substr(server->origin().size());
  ASSERT_EQ(startTarget.rfind("/index.html?opened=", 0), 0u);
  // The secret travels as the fragment, the part after #, which browsers keep to themselves and do
  // not send in the request.
  EXPECT_EQ(server->startAddress(true), start + "#" + server->secret());
  std::string wrongToken = startTarget;
  // Same length, wrong only in the last character.
  wrongToken.back() = wrongToken.back() == '0' ? '1' : '0';
  // All of these are served with 200 but must not count as the opened page: a file, the page
  // without a token, and tokens that are empty, altered, one character too long or replaced by the
  // secret.
  for (const std::string& target :
       {std::string("/assets/index-abc.js"), std::string("/"), std::string("/index.html"),
        std::string("/index.html?opened="), wrongToken, startTarget + "0", "/index.html?opened=" + server->secret()}) {
    EXPECT_EQ(send(http::verb::get, target, {}).status, 200u) << target;
    EXPECT_EQ(opened, 0) << target;
  }
  // The token is right here but the Host is foreign, so the request is refused and must not count
  // either.
  send(http::verb::get, startTarget, {{"Host", "evil.example"}});
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(send(http::verb::get, startTarget, {}).status, 200u);
  // A second visit to the same address, such as a reload, leaves the count at one.
  send(http::verb::get, startTarget, {});
  EXPECT_EQ(opened, 1);
}

TEST(BridgeSecret, IsFreshFullLengthHexAndComparedWhole) {
  const std::string first = makeBridgeSecret();
  EXPECT_EQ(first.size(), 64u);
  // 64 lowercase hex digits carry 32 bytes.
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first, makeBridgeSecret());
  EXPECT_TRUE(sameSecret(first, first));
  EXPECT_FALSE(sameSecret("", first));
  // Lengths are checked in both directions: one character missing here, one too many below.
  EXPECT_FALSE(sameSecret(first.substr(1), first));
  EXPECT_FALSE(sameSecret(first + "a", first));
}

}  // namespace
}  // namespace lpr::host
