// The server in-process, spoken to over loopback with real HTTP requests and WebSocket frames.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "ServerTestSupport.h"
#include "wire/PayloadCipher.h"
#include "server/RatingServer.h"
#include "server/RatingService.h"

namespace {

using namespace servertest;
using nlohmann::json;

// Runs a server for each test with an operator token already set, so the admin paths are on unless
// a test turns them off.
class HubTransportTest : public InProcessServerTest {
 protected:
  // The test's own changes come after the token is set and can therefore override it, as the last
  // test does by clearing it. The check on adjust is needed because calling an empty std::function
  // throws.
  void Start(const std::function<void(server::Settings&)>& adjust = {}) {
    InProcessServerTest::Start([&](server::Settings& s) {
      s.adminToken = "operator-secret";
      if (adjust) adjust(s);
    });
  }
};

TEST_F(HubTransportTest, NegotiatedConnectionInvokesMethods) {
  Start();
  const auto negotiate = json::parse(HttpRequest(port, "POST", "/hello/negotiate?negotiateVersion=1").body);
  EXPECT_EQ(negotiate["negotiateVersion"], 1);
  EXPECT_EQ(negotiate["availableTransports"],
            json::parse(R"([{"transport":"WebSockets","transferFormats":["Text","Binary"]}])"));
  EXPECT_FALSE(negotiate.contains("useStatefulReconnect"));

  BlockingHubClient client(HubUrl(port));
  const std::string u = UserText("p-1");
  // The answer is the string "false", not a boolean. The ids show that the client numbers its
  // calls from 0.
  EXPECT_EQ(client.Invoke("CheckUser", json::array({u})),
            json::parse(R"({"type":3,"invocationId":"0","result":"false"})"));
  // A method without a value completes with no result key at all, and the exact comparison would
  // fail on a null one.
  EXPECT_EQ(client.Invoke("Registration", json::array({u})), json::parse(R"({"type":3,"invocationId":"1"})"));
  // The only registered player stands first even before scoring.
  EXPECT_EQ(client.Invoke("GetRating", json::array({u}))["result"], 1);
  // The check value has to be computed from the same score that the player text carries; a
  // mismatch is refused.
  EXPECT_EQ(client.Invoke("SetScore", json::array({UserText("p-1", 42), CheckValue(42)})).count("error"), 0u);
  EXPECT_EQ(client.Invoke("GetScore", json::array({u}))["result"], 42);
}

TEST_F(HubTransportTest, ConnectionTokensAreRedeemedOnceAndOnlyWhenIssued) {
  Start();
  // The negotiate answer carries the token that the WebSocket request then passes as its id.
  const auto token = json::parse(HttpRequest(port, "POST", "/hello/negotiate?negotiateVersion=1").body)
                         .at("connectionToken")
                         .get<std::string>();
  BlockingWebSocket first(HubUrl(port, "/hello?id=" + token));
  // The constructor performs the WebSocket upgrade, so a refused request surfaces as an exception.
  // The first socket is still open here, and its token cannot be used a second time.
  EXPECT_THROW(BlockingWebSocket(HubUrl(port, "/hello?id=" + token)), std::exception);      // 409: taken
  EXPECT_THROW(BlockingWebSocket(HubUrl(port, "/hello?id=never-issued")), std::exception);  // 404
  EXPECT_EQ(HttpRequest(port, "GET", "/hello/negotiate").status, 405);
}

TEST_F(HubTransportTest, ClientsThatSkipNegotiateAreServedToo) {
  Start();
  // The address carries no id, so no token is looked up and the connection starts directly with
  // the handshake.
  BlockingWebSocket socket(HubUrl(port));
  socket.Send(kHandshake);
  EXPECT_EQ(socket.Read(), std::string("{}\x1e"));
  socket.Send(R"({"type":1,"invocationId":"a","target":"GetAccess","arguments":[]})"
              "\x1e");
  EXPECT_EQ(Record(socket.Read()), json::parse(R"({"type":3,"invocationId":"a","result":true})"));
}

TEST_F(HubTransportTest, AnotherProtocolGetsAHandshakeErrorAndTheDoorClosed) {
  Start();
  BlockingWebSocket socket(HubUrl(port));
  socket.Send("{\"protocol\":\"messagepack\",\"version\":1}\x1e");
  // The refusal has the shape of a handshake answer, an error without a type, because the hub
  // protocol has not begun yet.
  EXPECT_EQ(Record(socket.Read()), json({{"error", "The protocol 'messagepack' is not supported."}}));
  EXPECT_TRUE(socket.WaitClosed());
}

TEST_F(HubTransportTest, AClientThatNeverHandshakesIsTimedOut) {
  Start([](server::Settings& s) { s.handshakeTimeoutMs = 200; });
  // The socket is opened but nothing is sent, so the 200 ms handshake limit is what ends it.
  BlockingWebSocket silent(HubUrl(port));
  EXPECT_EQ(Record(silent.Read()), json({{"error", "Handshake was canceled."}}));
  EXPECT_TRUE(silent.WaitClosed());
}

TEST_F(HubTransportTest, AnOversizedFrameClosesThatConnectionOnly) {
  Start([](server::Settings& s) { s.maxMessageBytes = 4096; });
  BlockingHubClient bystander(HubUrl(port));
  BlockingHubClient offender(HubUrl(port));
  // The call is written to the raw socket because no completion will come back for it. Its 10000
  // bytes of padding alone exceed the limit of 4096.
  offender.Socket().Send(R"({"type":1,"target":"CountUsers","arguments":[")" + std::string(10000, 'x') +
                         "\"]}\x1e");
  // The client is told twice: first by a hub close record with a readable error, then by WebSocket
  // close code 1009, which means message too big.
  const json close = Record(offender.Socket().Read());
  EXPECT_EQ(close["type"], 7);
  EXPECT_NE(close["error"].get<std::string>().find("larger than the server accepts"), std::string::npos);
  EXPECT_TRUE(offender.Socket().WaitClosed());
  EXPECT_EQ(offender.Socket().CloseCode(), 1009);

  // The bystander connected before the offence, so its answer shows that the server kept its other
  // connections running.
  EXPECT_EQ(bystander.Invoke("GetAccess", json::array())["result"], true);
}

TEST_F(HubTransportTest, BadCallsGetErrorCompletionsAndTheConnectionStays) {
  Start();
  BlockingHubClient client(HubUrl(port));
  BlockingHubClient other(HubUrl(port));
  EXPECT_EQ(client.Invoke("Fly", json::array())["error"], "Unknown hub method 'Fly'");
  // The expected words are searched for, not compared, as the error may hold more text around
  // them.
  EXPECT_NE(client.Invoke("GetRating", json::array())["error"].get<std::string>().find(
                "Invocation provides 0 argument(s) but target expects 1."),
            std::string::npos);
  // The argument is a valid JSON string, but its content has to be JSON as well, and that second
  // parse is what fails here.
  EXPECT_NE(client.Invoke("GetRating", json::array({"not json"}))["error"].get<std::string>().find(
                "not valid JSON"),
            std::string::npos);
  // The same connection still works after three failed calls, and so does the second one.
  EXPECT_EQ(client.Invoke("CountUsers", json::array())["result"], 0.0);
  EXPECT_EQ(other.Invoke("GetMaxAddsAttempts", json::array())["result"], 3);
}

TEST_F(HubTransportTest, AnIdleConnectionIsPingedAndASilentClientIsDropped) {
  // Pings are due 20 times as often as the silence limit runs out, so the client sees some before
  // it is dropped. It only reads from here on and sends nothing that would restart the limit.
  Start([](server::Settings& s) {
    s.keepAliveMs = 50;
    s.clientTimeoutMs = 1000;
  });
  BlockingHubClient client(HubUrl(port));
  EXPECT_EQ(Record(client.Socket().Read()), json({{"type", 6}}));
  // Only pings come until the client's silence runs out, then a close with an error.
  json last;
  while (const auto message = client.Socket().Read()) last = Record(message);
  // The loop ends when Read has no more messages, which leaves the final record in last: the close
  // that followed the pings.
  EXPECT_EQ(last["type"], 7);
  EXPECT_NE(last["error"].get<std::string>().find("Server timeout elapsed"), std::string::npos);
}

TEST_F(HubTransportTest, StoppingTheServerSaysGoodbyeToEveryConnection) {
  Start();
  BlockingHubClient a(HubUrl(port));
  BlockingHubClient b(HubUrl(port));
  // Both clients have finished their handshakes by now, so each is due a hub close record and not
  // a handshake error.
  hub->Stop();
  for (BlockingHubClient* c : {&a, &b}) {
    // The whole record is compared, so a close that carried an error would fail: an orderly stop
    // is not reported as a fault.
    EXPECT_EQ(Record(c->Socket().Read()), json({{"type", 7}}));
    EXPECT_TRUE(c->Socket().WaitClosed());
  }
}

// With every duration a setting, a real clock runs a refill and a period in moments. Nothing is
// timed: the test only waits, with a generous limit, for what must happen.
TEST_F(HubTransportTest, ShortSettingsRunARefillAndAPeriodOnTheRealClock) {
  Start([](server::Settings& s) {
    s.attemptRefillMs = 300;
    s.periodMs = 1500;
    s.tournamentStartMs = server::SystemClock().NowMs();
  });
  BlockingHubClient client(HubUrl(port));
  const std::string u = UserText("quick");
  client.Invoke("Registration", json::array({u}));
  // A refill is due every 300 ms and may fall between these calls, so the count is not checked
  // here, only that it gets back to 5.
  for (int i = 0; i < 5; ++i) client.Invoke("ReduceAttempt", json::array({u}));
  // Repeats the call every 20 ms until the result matches and gives up after 20 seconds. The
  // steady clock keeps the limit independent of changes to the system time.
  auto eventually = [&](const char* method, const json& expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (client.Invoke(method, json::array({u}))["result"] == expected) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  EXPECT_TRUE(eventually("GetAttemps", 5));

  client.Invoke("SetScore", json::array({UserText("quick", 10), CheckValue(10)}));
  // The winner is decided by the server's own timer or by this call, whichever comes first.
  EXPECT_TRUE(eventually("CheckWinner", true));
  // Once the winner is decided a new period runs, and the score of 10 from the old one no longer
  // counts.
  EXPECT_EQ(client.Invoke("GetScore", json::array({u}))["result"], 0);
}

TEST_F(HubTransportTest, TheWebPathsAnswerAsTheGameExpects) {
  Start();
  // The Cyrillic text makes sure that multi-byte UTF-8 survives storing, encryption and transfer.
  const std::string list =
      R"([{"TextQuestion":"Столица России?","Answer":["Москва","Казань","Сочи"],"Weight":0}])";
  // Before the first publication the version is 0 and there is no list to fetch, hence the 404.
  EXPECT_EQ(HttpRequest(port, "GET", "/weatherforecast/versionofquestions").body, "0");
  EXPECT_EQ(HttpRequest(port, "GET", "/weatherforecast").status, 404);
  hub->Rating().PublishQuestions(list);

  EXPECT_EQ(HttpRequest(port, "GET", "/weatherforecast/versionofquestions").body, "1");
  const HttpResult questions = HttpRequest(port, "GET", "/weatherforecast");
  EXPECT_EQ(questions.status, 200);
  // The list travels encrypted, and decrypting it must give back the published text byte for byte.
  EXPECT_EQ(wire::DecryptString(kTestKey, questions.body), list);
  EXPECT_EQ(HttpRequest(port, "GET", "/weatherforecast/versionofapp").body, "3");
  EXPECT_EQ(HttpRequest(port, "GET", "/nothing-here").status, 404);
}

TEST_F(HubTransportTest, TheOperatorsHttpSideNeedsTheToken) {
  Start();
  const std::string bearer = "Bearer operator-secret";
  EXPECT_EQ(HttpRequest(port, "GET", "/admin/status").status, 401);
  // Only the case of the last letter differs, so a comparison that ignored case or stopped early
  // would let it pass.
  EXPECT_EQ(HttpRequest(port, "GET", "/admin/status", "", "Bearer operator-secreT").status, 401);
  EXPECT_EQ(HttpRequest(port, "GET", "/admin/status", "", bearer).status, 200);

  EXPECT_EQ(HttpRequest(port, "PUT", "/admin/app-version", R"({"version":4})", bearer).status, 200);
  // The operator's change shows on the public path at once, without a restart.
  EXPECT_EQ(HttpRequest(port, "GET", "/weatherforecast/versionofapp").body, "4");
  EXPECT_EQ(HttpRequest(port, "PUT", "/admin/rating", R"({"open":false})", bearer).status, 200);
  EXPECT_FALSE(hub->Rating().GetAccess());

  const auto refused = HttpRequest(port, "PUT", "/admin/questions",
                                   R"([{"TextQuestion":"?","Answer":["1"],"Weight":0}])", bearer);
  // The list is refused for having one answer, and the error counts questions from 1.
  EXPECT_EQ(refused.status, 400);
  EXPECT_NE(refused.body.find("question 1"), std::string::npos);
  const auto published = HttpRequest(port, "PUT", "/admin/questions",
                                     R"([{"TextQuestion":"Q?","Answer":["1","2","3"],"Weight":2}])", bearer);
  EXPECT_EQ(published.status, 200);
  // The refused list used up no version number, so the first one accepted becomes version 1.
  EXPECT_EQ(json::parse(published.body)["versionOfQuestions"], 1);

  EXPECT_EQ(
      HttpRequest(port, "PUT", "/admin/tournament", R"({"start":"2030-01-01T00:00:00Z","end":null})", bearer)
          .status,
      200);
  // An end of null is accepted as a window, while a start that is no date gets a 400 below.
  EXPECT_TRUE(hub->Rating().GetChampionshipStatus());
  EXPECT_EQ(HttpRequest(port, "PUT", "/admin/tournament", R"({"start":"soon"})", bearer).status, 400);
  EXPECT_EQ(HttpRequest(port, "GET", "/admin/claims", "", bearer).body, "[]");
}

TEST_F(HubTransportTest, WithoutATokenTheOperatorsHttpSideIsOff) {
  Start([](server::Settings& s) { s.adminToken.clear(); });
  // With the token cleared, an empty bearer value would equal the configured one. The 404 shows
  // that the paths are switched off before any comparison could succeed.
  EXPECT_EQ(HttpRequest(port, "GET", "/admin/status", "", "Bearer ").status, 404);
  EXPECT_EQ(HttpRequest(port, "GET", "/admin/claims").status, 404);
}

}  // namespace
