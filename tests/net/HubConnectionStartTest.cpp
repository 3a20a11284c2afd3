// HubConnection's start against a scripted peer: the ways it fails and the reasons it
// gives, the negotiate redirect, and a secure hub.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "net/HubConnection.h"
#include "tests/net/HubConnectionFixture.h"
#include "tests/net/LoopbackPeer.h"
#include "tests/support/AwaitFuture.h"

namespace {

using namespace std::chrono_literals;
using net::HubConnectionState;
using nettest::HubConnectionTest;
using nettest::LoopbackPeer;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testsupport::AwaitFuture;

// Checks how a start ends when the negotiate answer, the handshake answer, the address or the TLS
// setup varies. Rows of this struct feed one parameterised test, which scripts the peer and then
// expects the same reason from StartHub, LastError and the log. The single tests after it cover
// what does not fit a row: a redirect, a silent peer, a closed port, a foreign scheme and
// certificates. Scripting comes before the start, because the peer looks up its answer when a
// request arrives.
struct StartFailureCase {
  const char* name;
  unsigned status;
  // Sent as its JSON dump, so a plain string such as "nope" reaches the client with its quotes.
  json negotiate;
  const char* handshakeAnswer;  // nullptr: the standard one
  const char* error;
};

// TEST_P needs a fixture with a parameter; adding it in a subclass leaves HubConnectionTest usable
// by the plain TEST_F cases.
class HubConnectionStartFailureTest : public HubConnectionTest,
                                      public ::testing::WithParamInterface<StartFailureCase> {};

TEST_P(HubConnectionStartFailureTest, StartFailsWithAClearReason) {
  const auto& c = GetParam();
  peer.Route("/hub/negotiate", c.status, c.negotiate.dump());
  if (c.handshakeAnswer) {
    // The conversion stops at a NUL, not at 0x1e, so the record separator that ends the rows'
    // answers is kept.
    peer.SetHandshakeAnswer(std::string(c.handshakeAnswer));
  }
  EXPECT_EQ(StartHub(), c.error);
  EXPECT_EQ(Hub().State(), HubConnectionState::Disconnected);
  EXPECT_EQ(Hub().LastError(), c.error);
  EXPECT_TRUE(engine::Log::Contains(c.error));
}

// The additional brace level around the transport makes availableTransports an array holding one
// object; with one level less it would become an object itself.
const json kGoodNegotiate = {
    {"negotiateVersion", 1},
    {"connectionId", "c"},
    {"connectionToken", "t"},
    {"availableTransports", {{{"transport", "WebSockets"}, {"transferFormats", {"Text", "Binary"}}}}}};

// "Created" pairs a usable body with 201 to show that a success status other than 200 is refused
// too. "HandshakeWithType" answers with a well-formed ping, which must not pass for a handshake
// response. The row names become part of the test names, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, HubConnectionStartFailureTest,
    ::testing::Values(
        StartFailureCase{"NotFound", 404, "nope", nullptr,
                         "Failed to complete negotiation with the server: 404 Not Found"},
        StartFailureCase{"Created", 201, kGoodNegotiate, nullptr,
                         "Unexpected status code returned from negotiate '201'"},
        StartFailureCase{"ErrorBody", 200, {{"error", "Negotiate refused."}}, nullptr, "Negotiate refused."},
        StartFailureCase{
            "NoWebSockets",
            200,
            {{"negotiateVersion", 1},
             {"connectionId", "c"},
             {"connectionToken", "t"},
             {"availableTransports", {{{"transport", "LongPolling"}, {"transferFormats", {"Text"}}}}}},
            nullptr,
            "None of the transports supported by the client are supported by the server."},
        StartFailureCase{"HandshakeError", 200, kGoodNegotiate,
                         "{\"error\":\"The protocol 'json' is not supported.\"}\x1e",
                         "Server returned handshake error: The protocol 'json' is not supported."},
        StartFailureCase{"HandshakeWithType", 200, kGoodNegotiate, "{\"type\":6}\x1e",
                         "Expected a handshake response from the server."}),
    [](const auto& info) { return std::string(info.param.name); });

// The transport list is empty as well, yet the missing token is the reason expected here.
TEST_F(HubConnectionTest, NegotiateWithoutTokenNamesTheProblem) {
  peer.Route("/hub/negotiate", 200,
             json({{"negotiateVersion", 1}, {"availableTransports", json::array()}}).dump());
  EXPECT_THAT(StartHub(), HasSubstr("has no connection token"));
}

TEST_F(HubConnectionTest, NegotiateRedirectIsFollowedWithItsAccessToken) {
  peer.Route("/hub/negotiate", 200,
             json({{"url", peer.BaseUrl() + "/other"}, {"accessToken", "a b"}}).dump());
  peer.RouteNegotiate("/other", "tok-2");
  Connect();
  const auto requests = peer.Requests();
  // Two negotiates and the socket upgrade, which the peer records as a request too. The assertion
  // also guards the index below.
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests[1], "POST /other/negotiate?negotiateVersion=1");
  // The id comes from the second negotiate, the access token from the first; its space must arrive
  // as %20.
  EXPECT_EQ(peer.SocketTarget(), "/other?id=tok-2&access_token=a%20b");
}

TEST_F(HubConnectionTest, HandshakeTimeout) {
  options.handshakeTimeout = 300ms;
  // The peer still accepts the socket and reads the handshake, so the 300 ms limit is what ends
  // the start.
  peer.SetHandshakeAnswer(std::nullopt);
  EXPECT_EQ(StartHub(), "The server did not answer the handshake in time.");
}

TEST_F(HubConnectionTest, UnreachableServerFailsTheStart) {
  unsigned short closedPort = 0;
  {
    // Borrows a port the system just handed out; leaving the scope closes the listener, so
    // connecting to that number is refused.
    LoopbackPeer gone;
    closedPort = gone.Port();
  }
  hub = std::make_unique<net::HubConnection>("http://127.0.0.1:" + std::to_string(closedPort) + "/hub",
                                             options);
  EXPECT_THAT(StartHub(),
              StartsWith("Failed to complete negotiation with the server: Could not connect to 127.0.0.1:" +
                         std::to_string(closedPort)));
  EXPECT_EQ(hub->State(), HubConnectionState::Disconnected);
}

TEST_F(HubConnectionTest, InvalidUrlFailsTheStart) {
  // Constructing with a bad address succeeds; the error arrives through the start's future.
  hub = std::make_unique<net::HubConnection>("ftp://example/hello", options);
  EXPECT_EQ(StartHub(), "Invalid hub URL: ftp://example/hello");
}

TEST(HubConnectionTlsTest, SecureHubWithATrustedCertificate) {
  const auto& certificate = nettest::TestCertificate();
  // Without the files the peer's constructor would throw while loading them, so the test stops
  // here with a readable message.
  ASSERT_FALSE(certificate.certFile.empty()) << "openssl could not make a test certificate";
  engine::Dispatcher::Main().Clear();
  LoopbackPeer peer(certificate);
  peer.RouteNegotiate("/hello");
  ASSERT_EQ(peer.BaseUrl().substr(0, 8), "https://");

  net::HubConnectionOptions trusted;
  // The certificate is self-signed, so it serves as its own authority.
  trusted.caFile = certificate.certFile;
  net::HubConnection hub(peer.BaseUrl() + "/hello", trusted);
  auto started = hub.Start();
  ASSERT_TRUE(AwaitFuture(started));
  ASSERT_FALSE(started.HasError()) << started.Error();
  auto call = hub.Invoke<float>("CountUsers");
  auto invocation = peer.Next();
  ASSERT_TRUE(invocation.has_value());
  peer.Send({{"type", 3}, {"invocationId", (*invocation)["invocationId"]}, {"result", 12}});
  ASSERT_TRUE(AwaitFuture(call));
  EXPECT_FLOAT_EQ(call.Value(), 12.0f);

  net::HubConnectionOptions unreadable;
  unreadable.caFile = "/nonexistent/ca.pem";
  net::HubConnection broken(peer.BaseUrl() + "/hello", unreadable);
  auto failed = broken.Start();  // the store is read on the connection's thread
  ASSERT_TRUE(AwaitFuture(failed));
  EXPECT_THAT(failed.Error(), HasSubstr("Could not load the trusted certificates from /nonexistent/ca.pem"));

  // Default options name no CA file, so nothing vouches for the self-signed certificate. The peer
  // survives the failed handshake, since that ends just the one connection.
  net::HubConnection untrusted(peer.BaseUrl() + "/hello");
  auto refused = untrusted.Start();
  ASSERT_TRUE(AwaitFuture(refused));
  EXPECT_THAT(refused.Error(),
              HasSubstr("TLS handshake with 127.0.0.1:" + std::to_string(peer.Port()) + " failed"));
}

}  // namespace
