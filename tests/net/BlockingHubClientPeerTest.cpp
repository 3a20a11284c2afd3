// wire's blocking hub client against the scripted peer, for what the real server never sends:
// several records in one message, a refused or unanswered handshake, a negotiate without
// WebSockets.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/net/LoopbackPeer.h"
#include "wire/BlockingHubClient.h"

namespace {

using nettest::LoopbackPeer;
using nlohmann::json;
using wire::BlockingHubClient;

wire::Url PeerHub(const LoopbackPeer& peer) { return *wire::ParseUrl(peer.BaseUrl() + "/hub"); }

// The message of what opening a client on `peer` throws; "" when it opens.
std::string OpenFailure(const LoopbackPeer& peer,
                        std::chrono::milliseconds timeout = wire::kBlockingTimeout) {
  try {
    BlockingHubClient client(PeerHub(peer), timeout);
  } catch (const wire::transport::TransportError& error) {
    return error.what();
  }
  return "";
}

TEST(BlockingHubClientPeerTest, RecordsSharingAMessageAreEachHandedOut) {
  LoopbackPeer peer;
  peer.RouteNegotiate("/hub");
  // The handshake answer and a ping in one message, then a ping and the completion in one.
  peer.SetHandshakeAnswer("{}\x1e{\"type\":6}\x1e");
  BlockingHubClient client(PeerHub(peer));
  std::thread answer([&] {
    const auto invocation = peer.Next();
    if (!invocation) return;
    peer.SendRaw("{\"type\":6}\x1e{\"type\":3,\"invocationId\":\"" +
                 invocation->value("invocationId", std::string()) + "\",\"result\":7}\x1e{\"type\":6}\x1e");
  });
  const json completion = client.Invoke("CountUsers", json::array());
  answer.join();
  EXPECT_EQ(completion, json::parse(R"({"type":3,"invocationId":"0","result":7})"));
}

TEST(BlockingHubClientPeerTest, AHandshakeRefusedOrNeverAnsweredSaysSo) {
  LoopbackPeer peer;
  peer.RouteNegotiate("/hub");
  peer.SetHandshakeAnswer("{\"error\":\"Handshake was canceled.\"}\x1e");
  EXPECT_NE(OpenFailure(peer).find("refused the handshake: Handshake was canceled."), std::string::npos)
      << OpenFailure(peer);
  peer.SetHandshakeAnswer(std::nullopt);
  // Long enough for negotiate and the upgrade under load; the handshake waits all of it.
  EXPECT_EQ(OpenFailure(peer, std::chrono::seconds(2)), "No handshake answer came within 2000 ms.");
}

TEST(BlockingHubClientPeerTest, ANegotiateWithoutWebSocketsIsRefusedBeforeAnySocket) {
  LoopbackPeer peer;
  peer.Route(
      "/hub/negotiate", 200,
      R"({"negotiateVersion":1,"connectionToken":"t","availableTransports":[{"transport":"LongPolling"}]})");
  EXPECT_NE(OpenFailure(peer).find("offers no WebSockets."), std::string::npos) << OpenFailure(peer);
  EXPECT_EQ(peer.SocketsAccepted(), 0);
}

}  // namespace
