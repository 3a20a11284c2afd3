// Connection tokens that any node sharing the key accepts: the token itself, and negotiate on
// one server with the WebSocket on another, over loopback.
#include <gtest/gtest.h>

#include "RawTcp.h"
#include "ServerTestSupport.h"
#include "server/ConnectionRegistry.h"
#include "server/ConnectionToken.h"
#include "server/RatingServer.h"

namespace {

using namespace servertest;
using nlohmann::json;
using server::ConnectionToken;
using Verdict = ConnectionToken::Verdict;

// Exercises signed connection tokens at three levels: signing and checking a string, tracking the
// one socket a token may open, and HTTP upgrades against running servers. A token reads as id,
// expiry in milliseconds and MAC, joined by dots. The key is the only thing nodes share, so a
// token from one node passes on another with the same key and fails on one with a different key.
// Time comes from an explicit argument or a manual clock wherever expiry is tested, so the
// outcomes don't depend on real delays.
constexpr const char* kSharedSecret = "one-key-for-every-node-0123456789";
const std::string kId = "0123456789abcdef0123456789abcdef";

TEST(ConnectionToken, ASignedTokenChecksUntilItExpires) {
  const ConnectionToken signer(kSharedSecret);
  const std::string token = signer.Sign(kId, 5000);
  const auto checked = signer.Check(token, 4999);
  EXPECT_EQ(checked.verdict, Verdict::Valid);
  EXPECT_EQ(checked.connectionId, kId);
  EXPECT_EQ(checked.expiresAtMs, 5000);
  // The expiry is exclusive: 4999 still passes, while a check at exactly 5000 is already too late.
  EXPECT_EQ(signer.Check(token, 5000).verdict, Verdict::Expired);
  // Safe in a URL as it is: the client appends it without encoding.
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef."), std::string::npos);
  EXPECT_EQ(ConnectionToken(kSharedSecret).Check(token, 0).verdict,
            Verdict::Valid);  // another node, same key
}

TEST(ConnectionToken, AlteredOrForeignTokensAreRefused) {
  const ConnectionToken signer(kSharedSecret);
  const std::string token = signer.Sign(kId, 5000);
  // With a 32-character id and a four-digit expiry, the last dot is at index 37 and the MAC starts
  // at 38.
  const auto mac = token.rfind('.') + 1;
  std::string otherId = token;
  otherId[0] = '1';
  std::string laterExpiry = signer.Sign(kId, 5000);
  // Overwrites just the digits 5000, which begin after the id and its dot at index 33, and keeps
  // the old MAC.
  laterExpiry.replace(kId.size() + 1, 4, "9000");
  std::string otherMac = token;
  // Swaps in a different hex digit, so the MAC keeps its length and alphabet and fails on its
  // value alone.
  otherMac[mac] = otherMac[mac] == 'a' ? 'b' : 'a';
  // Forged means the shape is right but the MAC doesn't match; Malformed means the string can't be
  // read as a token at all. Losing one MAC character therefore counts as Malformed, as do a
  // negative expiry and one with trailing letters.
  const struct {
    std::string token;
    Verdict verdict;
  } cases[] = {
      {otherId, Verdict::Forged},
      {laterExpiry, Verdict::Forged},
      {otherMac, Verdict::Forged},
      {ConnectionToken("a-different-key-0123456789").Sign(kId, 5000), Verdict::Forged},
      {token.substr(0, token.size() - 1), Verdict::Malformed},
      {token.substr(0, mac - 1), Verdict::Malformed},
      {kId + ".-5." + token.substr(mac), Verdict::Malformed},
      {kId + ".5x." + token.substr(mac), Verdict::Malformed},
      {"never-issued", Verdict::Malformed},
      {"", Verdict::Malformed},
  };
  // Checking at time 0 keeps every expiry in the future, so Expired can't mask the verdict under
  // test.
  for (const auto& c : cases) EXPECT_EQ(signer.Check(c.token, 0).verdict, c.verdict) << c.token;
}

TEST(ConnectionRegistry, ATokenOpensOneSocketOnANodeAndNoneAfterItEnds) {
  const auto clock = std::make_shared<server::ManualClock>(1000);
  server::ConnectionRegistry node(kSharedSecret, std::chrono::seconds(60), clock);
  using Result = server::ConnectionRegistry::AttachResult;
  const auto negotiated = node.Create();
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(negotiated.connectionToken.rfind(negotiated.connectionId + ".", 0), 0u);
  EXPECT_EQ(node.Attach(negotiated.connectionToken), Result::Attached);
  EXPECT_EQ(node.Attach(negotiated.connectionToken), Result::AlreadyAttached);
  node.Detach(negotiated.connectionToken);
  EXPECT_EQ(node.Attach(negotiated.connectionToken), Result::Ended);
  // Issued at 1000 for 60 seconds, the token runs out at 61000, exactly where the clock now
  // stands, so the answer changes from Ended to Expired.
  clock->Advance(60000);
  EXPECT_EQ(node.Attach(negotiated.connectionToken), Result::Expired);
  clock->Advance(10000);
  EXPECT_EQ(node.Attach(node.Create().connectionToken), Result::Attached);
  EXPECT_EQ(node.Size(), 1u);  // the ended one is forgotten once it has expired
}

// The answer to a WebSocket upgrade on `target`: its status line and body.
std::string UpgradeAnswer(uint16_t port, const std::string& target) {
  RawTcp tcp(port);
  tcp.Send("GET " + target +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
  const std::string answer = tcp.ReadAll(std::chrono::seconds(5));
  // Skips the four characters of the blank line that ends the headers, so a complete response head
  // is expected here.
  return answer.substr(0, answer.find("\r\n")) + " | " + answer.substr(answer.find("\r\n\r\n") + 4);
}

class TwoNodesTest : public ::testing::Test {
 protected:
  // Each node has a database of its own here: only the tokens are under test.
  uint16_t StartNode(const TempFolder& dir, const std::string& secret,
                     std::shared_ptr<const server::Clock> clock = std::make_shared<server::SystemClock>()) {
    // The 5000 ms lifetime set below is what the expiry test steps its clock by.
    server::Settings s = TestSettings(dir);
    s.tokenSecret = secret;
    s.tokenLifetimeMs = 5000;
    nodes.push_back(std::make_unique<server::RatingServer>(s, std::move(clock)));
    return nodes.back()->Start();
  }
  std::string Negotiate(uint16_t port) {
    // Version 1 of the negotiation returns a connectionToken apart from the connectionId; at()
    // throws if it is absent, which fails the test.
    return json::parse(HttpRequest(port, "POST", "/hello/negotiate?negotiateVersion=1").body)
        .at("connectionToken")
        .get<std::string>();
  }
  void TearDown() override {
    for (auto& node : nodes) node->Stop();
  }

  // Declared before the nodes so that they are destroyed after them: members go in reverse order,
  // and a server must not outlive its folder.
  TempFolder dirA, dirB, dirC;
  std::vector<std::unique_ptr<server::RatingServer>> nodes;
};

TEST_F(TwoNodesTest, NegotiateOnOneNodeAndTheWebSocketOnAnother) {
  const uint16_t a = StartNode(dirA, kSharedSecret);
  const uint16_t b = StartNode(dirB, kSharedSecret);
  // Negotiates at the first URL and opens the WebSocket at the second; the client below goes the
  // opposite way.
  BlockingHubClient client(HubUrl(a), HubUrl(b));
  EXPECT_EQ(client.Invoke("GetAccess", json::array())["result"], true);
  BlockingHubClient back(HubUrl(b), HubUrl(a));
  EXPECT_EQ(back.Invoke("GetMaxAddsAttempts", json::array())["result"], 3);
}

TEST_F(TwoNodesTest, ForgedAlteredExpiredAndForeignTokensAreRefusedClearly) {
  // Both nodes of the service share this clock, so one Advance moves time for issuer and checker
  // alike.
  const auto clock = std::make_shared<server::ManualClock>(1'800'000'000'000);
  const uint16_t a = StartNode(dirA, kSharedSecret, clock);
  const uint16_t b = StartNode(dirB, kSharedSecret, clock);
  const uint16_t stranger = StartNode(dirC, "the-key-of-another-service");

  std::string altered = Negotiate(a);
  // Still a hex digit, so the token stays well formed and is refused for its MAC, unlike
  // "never-issued" below, which gets a different message.
  altered[0] = altered[0] == 'a' ? 'b' : 'a';
  EXPECT_EQ(UpgradeAnswer(b, "/hello?id=" + altered),
            "HTTP/1.1 404 Not Found | This connection token was not issued by this service.\n");
  EXPECT_EQ(UpgradeAnswer(stranger, "/hello?id=" + Negotiate(a)),
            "HTTP/1.1 404 Not Found | This connection token was not issued by this service.\n");
  EXPECT_EQ(UpgradeAnswer(b, "/hello?id=never-issued"),
            "HTTP/1.1 404 Not Found | No connection with this id.\n");

  const std::string late = Negotiate(a);
  // Equals the token lifetime, which puts the clock exactly on the expiry.
  clock->Advance(5000);
  EXPECT_EQ(UpgradeAnswer(b, "/hello?id=" + late),
            "HTTP/1.1 404 Not Found | This connection token has expired; negotiate again.\n");

  // Negotiated after the clock moved, so this token is fresh. The first socket stays in scope,
  // still holding the connection when the second upgrade arrives.
  const std::string once = Negotiate(a);
  BlockingWebSocket first(HubUrl(b, "/hello?id=" + once));
  EXPECT_EQ(UpgradeAnswer(b, "/hello?id=" + once),
            "HTTP/1.1 409 Conflict | This connection already has a socket.\n");
}

TEST(ConnectionTokenSettings, AShortSecretStopsTheStartWithoutShowingIt) {
  TempFolder dir;
  server::Settings s = TestSettings(dir);
  s.tokenSecret = "short-secret";
  // Construction sits outside the try block because the secret's length is expected to be rejected
  // by Start.
  server::RatingServer node(s);
  try {
    node.Start();
    FAIL() << "started with a short token secret";
  } catch (const server::SettingsError& e) {
    EXPECT_NE(std::string(e.what()).find("at least 16 characters, got 12"), std::string::npos) << e.what();
    // The message may give the length, 12, but must not repeat the secret itself, since error text
    // tends to end up in logs.
    EXPECT_EQ(std::string(e.what()).find("short-secret"), std::string::npos);
  }
}

}  // namespace
