/*
 * Builds what the server tests have in common: settings, player texts with their check values, a
 * server inside the test process, and single HTTP requests to it. A fixture test calls Start()
 * first, because that fills in the port which HubUrl and HttpRequest need. TearDown() then stops
 * the server. Replies from the hub go through Record, which turns one message into JSON.
 */
#include <utility>

#include "ServerTestSupport.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "server/ServerLog.h"
#include "wire/BeastTransport.h"
#include "wire/BlockingRun.h"
#include "wire/PayloadCipher.h"
#include "wire/PlayerRecord.h"

namespace servertest {

namespace {
// The server's log lines would drown the test output.
const bool quietServerLog = [] {
  server::ServerLog::SetQuiet(true);
  return true;
}();

namespace asio = boost::asio;
namespace transport = wire::transport;
using namespace std::chrono_literals;

// Larger than anything the server sends; the server's own limits are what the tests try.
constexpr std::size_t kMessageLimit = 64 * 1024 * 1024;

}  // namespace

// EXPECT_ macros let the function go on, so each check is repeated as an early return of JSON
// null. Only the final separator is checked: a message with a second separator inside it makes
// parse throw.
nlohmann::json Record(const std::optional<std::string>& message) {
  EXPECT_TRUE(message.has_value()) << "no message came";
  if (!message) return nullptr;
  EXPECT_TRUE(!message->empty() && message->back() == '\x1e') << "not one record: " << *message;
  if (message->empty() || message->back() != '\x1e') return nullptr;
  return nlohmann::json::parse(message->substr(0, message->size() - 1));
}

wire::Url HubUrl(uint16_t port, const std::string& target) {
  wire::Url url;
  url.host = "127.0.0.1";
  url.port = std::to_string(port);
  // "/hello?id=5" gives the path "/hello" and the query "id=5". Without a question mark, find
  // returns npos and substr takes the whole target as the path.
  const auto query = target.find('?');
  url.path = target.substr(0, query);
  if (query != std::string::npos) url.query = target.substr(query + 1);
  return url;
}

server::Settings TestSettings(const TempFolder& dir) {
  server::Settings s;
  s.listenHost = "127.0.0.1";
  s.listenPort = 0;
  s.databasePath = (dir / "rating.db").string();
  s.payloadKey = kTestKey;
  s.ioThreads = 2;
  // Most tests give scores without playing a run; the tests of the plausibility rule turn it on.
  s.plausibilityEnabled = false;
  return s;
}

std::string UserText(const std::string& guid, double score) {
  // The record holds a float, so whole scores above 16777216 may be rounded: 16777217 becomes
  // 16777216.
  return wire::PlayerRecordJson({guid, "Player", static_cast<float>(score), std::nullopt, std::nullopt});
}

server::PlayerText Player(const std::string& guid, double score) {
  server::PlayerText p;
  p.guid = guid;
  p.name = "Player";
  p.score = score;
  return p;
}

std::string CheckValue(int64_t score, const std::string& key) {
  return wire::EncryptString(key, std::to_string(score));
}

std::filesystem::path SourceDir() { return std::filesystem::path(ZUMI_TESTS_DIR).parent_path(); }

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void InProcessServerTest::Start(const std::function<void(server::Settings&)>& adjust) {
  server::Settings s = TestSettings(dir);
  if (adjust) adjust(s);
  // The settings must be final before this line, since the server is built from them. Port 0 in
  // them lets the system choose, and Start() returns the port actually taken.
  hub = std::make_unique<server::RatingServer>(s);
  port = hub->Start();
}

void InProcessServerTest::TearDown() {
  // A test that never called Start() has no server to stop.
  if (hub) hub->Stop();
}

// --- HTTP --------------------------------------------------------------------------------

HttpResult HttpRequest(uint16_t port, const std::string& method, const std::string& target,
                       const std::string& body, const std::string& authorization) {
  transport::Request request;
  // Beast matches verbs by exact case, so "GET" is known but "get" becomes the unknown verb.
  request.verb = transport::http::string_to_verb(method);
  request.url = HubUrl(port, target);
  if (!authorization.empty()) request.headers.emplace_back("Authorization", authorization);
  request.body = body;
  asio::io_context io;
  transport::TlsContextSource tls{{}};
  transport::Canceller canceller;
  const transport::Response response = wire::RunFor(
      io, transport::Exchange(tls, request, 30s, kMessageLimit, canceller), 60s, [&] { canceller.Cancel(); },
      method + " " + target);
  HttpResult result{static_cast<int>(response.result_int()), response.body(), {}};
  for (const auto& field : response) {
    std::string name(field.name_string());
    // tolower is undefined for negative values, hence the cast to unsigned char first.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A header that occurs twice keeps only its last value.
    result.headers[name] = std::string(field.value());
  }
  return result;
}

}  // namespace servertest
