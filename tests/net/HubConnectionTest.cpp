// HubConnection against a scripted peer speaking real WebSocket frames on loopback.
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "net/HubConnection.h"
#include "wire/HubProtocol.h"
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
using testsupport::PumpUntil;

// Takes a hub connection through its life against the peer: start, calls and completions, pings
// and timeouts, server errors, stop and destruction. A test scripts the peer, connects, and makes
// calls that return futures; it reads what the client sent, answers with a completion carrying the
// same invocationId, and awaits the future. State and LastError then separate failures that cost a
// single call from those that end the connection. Options and handshake answers are set before the
// connection starts.
TEST_F(HubConnectionTest, StartNegotiatesOpensTheSocketWithTheTokenAndShakesHands) {
  EXPECT_EQ(Hub().State(), HubConnectionState::Disconnected);
  Connect();
  const auto requests = peer.Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[0], "POST /hub/negotiate?negotiateVersion=1");
  // The socket is opened with the connection token, not the connection id: the peer gives them
  // different values, "tok-1" and "conn-tok-1", so a mix-up would show.
  EXPECT_EQ(peer.SocketTarget(), "/hub?id=tok-1");
  // Compared without the trailing separator, which the peer strips when it splits the records.
  EXPECT_EQ(peer.Handshake(), std::string(R"({"protocol":"json","version":1})"));
  EXPECT_EQ(Hub().ConnectionId(), "conn-tok-1");
  EXPECT_EQ(Hub().LastError(), "");
}

TEST_F(HubConnectionTest, CompletionsFindTheirCallsInAnyOrder) {
  Connect();
  auto rating = Hub().Invoke<std::int32_t>("GetRating", std::string(R"({"guid":"g"})"));
  auto user = Hub().Invoke<std::string>("CheckUser", std::string(R"({"guid":"g"})"));
  auto top = Hub().Invoke<std::vector<float>>("GetTop10Scores");
  const json first = NextInvocation();
  const json second = NextInvocation();
  const json third = NextInvocation();
  EXPECT_EQ(first.at("type"), 1);
  EXPECT_EQ(first.at("target"), "GetRating");
  // The argument is a string that happens to hold JSON; it must travel as one string element, not
  // be unpacked into an object.
  EXPECT_EQ(first.at("arguments"), json::array({R"({"guid":"g"})"}));
  EXPECT_EQ(second.at("target"), "CheckUser");
  EXPECT_EQ(third.at("target"), "GetTop10Scores");
  // A call without arguments still sends an empty array rather than leaving the field out.
  EXPECT_EQ(third.at("arguments"), json::array());
  EXPECT_NE(first.at("invocationId"), second.at("invocationId"));
  EXPECT_NE(second.at("invocationId"), third.at("invocationId"));

  // Answered third, first, second: matching by arrival would hand the score list to GetRating, so
  // the values below prove that the id decides. The integers 30, 20, 10 also have to convert to
  // floats.
  Complete(third, {{"result", {30, 20, 10}}});
  Complete(first, {{"result", 7}});
  Complete(second, {{"result", "false"}});
  ASSERT_TRUE(AwaitFuture(rating));
  ASSERT_TRUE(AwaitFuture(user));
  ASSERT_TRUE(AwaitFuture(top));
  EXPECT_EQ(rating.Value(), 7);
  EXPECT_EQ(user.Value(), "false");
  EXPECT_EQ(top.Value(), (std::vector<float>{30, 20, 10}));
}

TEST_F(HubConnectionTest, CompletionKinds) {
  struct Case {
    const char* name;
    json fields;
    bool fails;
    json result;  // or the error text
  };
  // A null result and a missing one both count as success with a null value. An empty error string
  // does not count as a failure, so the result beside it is used.
  const Case cases[] = {
      {"result", {{"result", 5}}, false, 5},
      {"null result (void)", {{"result", nullptr}}, false, nullptr},
      {"no result (void)", json::object(), false, nullptr},
      {"error",
       {{"error", "An unexpected error occurred invoking 'GetScore' on the server."}},
       true,
       "An unexpected error occurred invoking 'GetScore' on the server."},
      {"empty error is no error", {{"error", ""}, {"result", 1}}, false, 1},
  };
  Connect();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The raw form yields the JSON itself, which lets null be compared like the other results.
    auto call = Hub().InvokeRaw("GetScore", json::array({"U"}));
    Complete(NextInvocation(), c.fields);
    ASSERT_TRUE(AwaitFuture(call));
    // Asserted, because the branch below reads either the error or the value, depending on this
    // outcome.
    ASSERT_EQ(call.HasError(), c.fails);
    if (c.fails) {
      EXPECT_EQ(call.Error(), c.result.get<std::string>());
    } else {
      EXPECT_EQ(call.Value(), c.result);
    }
  }
  // Even the case with a server error has cost its own call alone.
  EXPECT_EQ(Hub().State(), HubConnectionState::Connected);
}

TEST_F(HubConnectionTest, WrongResultTypeFailsTheCallAndKeepsTheConnection) {
  Connect();
  auto access = Hub().Invoke<bool>("GetAccess");
  // The number 1 is not taken for true; the error quotes the value received.
  Complete(NextInvocation(), {{"result", 1}});
  ASSERT_TRUE(AwaitFuture(access));
  EXPECT_EQ(access.Error(), "The result of 'GetAccess' is not true or false: 1");
  EXPECT_EQ(Hub().State(), HubConnectionState::Connected);
}

TEST_F(HubConnectionTest, SeveralRecordsInOneFrameAndARecordSplitAcrossFrames) {
  // The ping shares a frame with the handshake answer, so whatever follows the first separator has
  // to be handled as ordinary records.
  peer.SetHandshakeAnswer(std::string("{}\x1e{\"type\":6}\x1e"));
  Connect();
  auto a = Hub().InvokeRaw("A", json::array());
  auto b = Hub().InvokeRaw("B", json::array());
  const json ia = NextInvocation();
  const json ib = NextInvocation();
  const std::string both = wire::Frame({{"type", 3}, {"invocationId", ia["invocationId"]}, {"result", "a"}}) +
                           wire::Frame({{"type", 3}, {"invocationId", ib["invocationId"]}, {"result", "b"}});
  // The cut after 10 characters falls inside the first record. The second frame therefore carries
  // the rest of that record plus the whole second one, covering both situations at once.
  peer.SendRaw(both.substr(0, 10));
  peer.SendRaw(both.substr(10));
  ASSERT_TRUE(AwaitFuture(a));
  ASSERT_TRUE(AwaitFuture(b));
  EXPECT_EQ(a.Value(), "a");
  EXPECT_EQ(b.Value(), "b");
}

TEST_F(HubConnectionTest, ACallWhileDisconnectedFailsAtOnce) {
  auto call = Hub().InvokeRaw("GetTime", json::array());
  // Ready without pumping the dispatcher, and the peer has seen no request: a call does not start
  // the connection by itself.
  EXPECT_TRUE(call.IsReady());
  EXPECT_EQ(call.Error(), net::NotConnectedError("GetTime"));
  EXPECT_EQ(peer.Requests().size(), 0u);
}

TEST_F(HubConnectionTest, ADroppedConnectionFailsEveryCallInFlightAndCanStartAgain) {
  Connect();
  auto first = Hub().InvokeRaw("GetAttemps", json::array({"U"}));
  auto second = Hub().InvokeRaw("GetScore", json::array({"U"}));
  // Reading both invocations first makes sure that the calls are in flight when the socket drops.
  NextInvocation();
  NextInvocation();
  peer.Abort();
  ASSERT_TRUE(AwaitFuture(first));
  ASSERT_TRUE(AwaitFuture(second));
  // A prefix match, since a lost connection may append its reason; a requested stop gives exactly
  // this constant.
  EXPECT_THAT(first.Error(), StartsWith(net::kConnectionClosedError));
  EXPECT_THAT(second.Error(), StartsWith(net::kConnectionClosedError));
  EXPECT_EQ(Hub().State(), HubConnectionState::Disconnected);
  EXPECT_NE(Hub().LastError(), "");
  EXPECT_TRUE(engine::Log::Contains("The rating hub connection was lost"));
  EXPECT_TRUE(Hub().InvokeRaw("GetTime", json::array()).IsReady());

  // The same hub object starts again. The peer clears its records and handshake for a new socket
  // but keeps counting sockets, hence 2.
  Connect();
  EXPECT_EQ(peer.SocketsAccepted(), 2);
  auto again = Hub().Invoke<std::uint32_t>("GetTime");
  Complete(NextInvocation(), {{"result", 60000}});
  ASSERT_TRUE(AwaitFuture(again));
  EXPECT_EQ(again.Value(), 60000u);
}

TEST_F(HubConnectionTest, ServerCloseWithAnErrorDisconnects) {
  Connect();
  auto call = Hub().InvokeRaw("GetRating", json::array({"U"}));
  NextInvocation();
  peer.Send({{"type", 7}, {"error", "Connection closed with an error."}});
  ASSERT_TRUE(AwaitFuture(call));
  EXPECT_THAT(call.Error(), StartsWith(net::kConnectionClosedError));
  // The call's error combines the general text with the server's reason, while LastError holds the
  // reason alone.
  EXPECT_THAT(call.Error(), HasSubstr("Server returned an error on close: Connection closed with an error."));
  EXPECT_EQ(Hub().State(), HubConnectionState::Disconnected);
  EXPECT_EQ(Hub().LastError(), "Server returned an error on close: Connection closed with an error.");
  bool clean = false;
  EXPECT_TRUE(peer.WaitForClientClose(10s, &clean));
  // The client must finish with a WebSocket close frame, not just drop the TCP connection.
  EXPECT_TRUE(clean);
}

TEST_F(HubConnectionTest, StopSendsCloseClosesTheSocketAndCancelsCalls) {
  Connect();
  auto call = Hub().InvokeRaw("GetRating", json::array({"U"}));
  // Takes the invocation off the peer's queue; otherwise the Next below would return it instead of
  // the close message.
  NextInvocation();
  auto stopped = Hub().Stop();
  EXPECT_EQ(peer.Next(), json({{"type", 7}}));
  ASSERT_TRUE(AwaitFuture(stopped));
  EXPECT_FALSE(stopped.HasError());
  ASSERT_TRUE(AwaitFuture(call));
  // An exact match: a stop that was asked for adds no reason, leaves LastError empty and logs no
  // loss.
  EXPECT_EQ(call.Error(), net::kConnectionClosedError);
  EXPECT_EQ(Hub().State(), HubConnectionState::Disconnected);
  EXPECT_EQ(Hub().LastError(), "");
  bool clean = false;
  EXPECT_TRUE(peer.WaitForClientClose(10s, &clean));
  EXPECT_TRUE(clean);
  EXPECT_FALSE(engine::Log::Contains("lost"));
}

TEST_F(HubConnectionTest, StopDuringTheStartFailsTheStart) {
  peer.SetHandshakeAnswer(std::nullopt);
  auto started = Hub().Start();
  // Waiting for the handshake record pins the stop to the middle of the start: the socket is open,
  // but the answer never comes.
  ASSERT_TRUE(peer.Handshake().has_value());
  auto stopped = Hub().Stop();
  ASSERT_TRUE(AwaitFuture(started));
  ASSERT_TRUE(AwaitFuture(stopped));
  EXPECT_EQ(started.Error(), "The connection was stopped during its start.");
  EXPECT_EQ(Hub().State(), HubConnectionState::Disconnected);
}

// Covers a start during a start, a start while connected, a stop during a stop and a stop while
// disconnected. The starts share one socket, and the last stop succeeds with nothing to do.
TEST_F(HubConnectionTest, RepeatedStartsAndStopsShareOneConnection) {
  auto first = Hub().Start();
  auto second = Hub().Start();
  ASSERT_TRUE(AwaitFuture(first));
  ASSERT_TRUE(AwaitFuture(second));
  EXPECT_FALSE(first.HasError());
  EXPECT_FALSE(second.HasError());
  auto connected = Hub().Start();
  ASSERT_TRUE(AwaitFuture(connected));
  EXPECT_FALSE(connected.HasError());
  EXPECT_EQ(peer.SocketsAccepted(), 1);

  auto stop1 = Hub().Stop();
  auto stop2 = Hub().Stop();
  ASSERT_TRUE(AwaitFuture(stop1));
  ASSERT_TRUE(AwaitFuture(stop2));
  EXPECT_EQ(Hub().State(), HubConnectionState::Disconnected);
  auto stopped = Hub().Stop();
  ASSERT_TRUE(AwaitFuture(stopped));
  EXPECT_FALSE(stopped.HasError());
}

TEST_F(HubConnectionTest, IdleClientSendsPings) {
  options.keepAliveInterval = 50ms;
  Connect();
  // Passing false makes Next report pings, which it otherwise skips. It counts from the moment of
  // the call, so a ping must arrive after that.
  EXPECT_EQ(peer.Next(10s, false), json({{"type", 6}}));
}

TEST_F(HubConnectionTest, ServerPingsKeepTheConnectionAndSilenceDropsIt) {
  options.serverTimeout = 1000ms;
  Connect();
  // 40 rounds of 50 ms last at least 2 s, twice the server timeout, so still being connected
  // afterwards shows that pings restart the clock.
  for (int i = 0; i < 40; ++i) {
    peer.Send({{"type", 6}});
    std::this_thread::sleep_for(50ms);
    engine::Dispatcher::Main().RunPending();
  }
  EXPECT_EQ(Hub().State(), HubConnectionState::Connected);
  // From here the peer is silent: no pings and no answer, so the server timeout ends both the call
  // and the connection.
  auto call = Hub().InvokeRaw("GetTime", json::array());
  ASSERT_TRUE(AwaitFuture(call));
  EXPECT_THAT(call.Error(), HasSubstr("Server timeout elapsed without receiving a message from the server."));
  EXPECT_EQ(Hub().State(), HubConnectionState::Disconnected);
  EXPECT_EQ(Hub().LastError(), "Server timeout elapsed without receiving a message from the server.");
}

TEST_F(HubConnectionTest, ACallThatIsNeverAnsweredFailsAfterTheCallTimeoutAndTheConnectionStays) {
  options.callTimeout = 300ms;
  Connect();
  auto call = Hub().Invoke<std::int32_t>("GetRating", std::string("U"));
  const json unanswered = NextInvocation();
  EXPECT_EQ(unanswered.at("target"), "GetRating");
  // The server keeps the connection alive with pings but never completes the call.
  for (int i = 0; i < 10 && !call.IsReady(); ++i) {
    // Up to 10 pauses of 50 ms give 500 ms, enough to pass the 300 ms call timeout; the loop ends
    // early once the call has failed.
    peer.Send({{"type", 6}});
    std::this_thread::sleep_for(50ms);
    engine::Dispatcher::Main().RunPending();
  }
  ASSERT_TRUE(AwaitFuture(call));
  // The limit is shown in seconds, so 300 ms reads as 0.3.
  EXPECT_EQ(call.Error(), "Invocation 'GetRating' timed out: the server sent no answer within 0.3 s.");
  EXPECT_EQ(Hub().State(), HubConnectionState::Connected);

  // A late answer finds nothing waiting; an answered call is not failed by its timer.
  Complete(unanswered, {{"result", 4}});
  auto next = Hub().Invoke<std::int32_t>("CountUsers");
  Complete(NextInvocation(), {{"result", 9}});
  ASSERT_TRUE(AwaitFuture(next));
  EXPECT_EQ(next.Value(), 9);
  // Outlasts the answered call's own 300 ms, so a timer left behind would have had its chance to
  // fire before the final check.
  std::this_thread::sleep_for(400ms);
  engine::Dispatcher::Main().RunPending();
  EXPECT_EQ(Hub().State(), HubConnectionState::Connected);
}

TEST_F(HubConnectionTest, APlainHubNeverLoadsTheTrustedCertificates) {
  // The certificate store is read only for a secure address: a CA file that
  // cannot be read does not stop a plain connection.
  options.caFile = "/nonexistent/ca.pem";
  Connect();
}

TEST_F(HubConnectionTest, ServerInvocationExpectingAnAnswerGetsAnError) {
  Connect();
  peer.Send({{"type", 1}, {"invocationId", "s1"}, {"target", "Notify"}, {"arguments", json::array()}});
  // The reply must repeat the server's own id "s1" as a completion with an error, because the
  // server is waiting on that id.
  EXPECT_EQ(peer.Next(),
            json({{"type", 3}, {"invocationId", "s1"}, {"error", "Client didn't provide a result."}}));
  EXPECT_EQ(Hub().State(), HubConnectionState::Connected);
}

TEST_F(HubConnectionTest, ProtocolErrorsDropTheConnection) {
  // Three ways to break the protocol: text that is not JSON, a message without a type, and a
  // completion carrying both a result and an error.
  const std::string cases[] = {
      std::string("not json\x1e"),
      std::string("{\"invocationId\":\"0\"}\x1e"),
      std::string("{\"type\":3,\"invocationId\":\"0\",\"result\":1,\"error\":\"both\"}\x1e"),
  };
  for (const auto& raw : cases) {
    SCOPED_TRACE(raw);
    // The previous round ended disconnected, so the same hub connects anew for the next case.
    Connect();
    auto call = Hub().InvokeRaw("GetTime", json::array());
    NextInvocation();
    peer.SendRaw(raw);
    ASSERT_TRUE(AwaitFuture(call));
    EXPECT_TRUE(call.HasError());
    // Pumps until the state changes instead of assuming that it has already changed when the
    // call's future is ready.
    EXPECT_TRUE(PumpUntil([&] { return Hub().State() == HubConnectionState::Disconnected; }));
    EXPECT_THAT(Hub().LastError(), StartsWith("Protocol error"));
  }
}

TEST_F(HubConnectionTest, DestroyingAConnectedHubFailsItsCalls) {
  Connect();
  auto call = Hub().InvokeRaw("GetRating", json::array({"U"}));
  NextInvocation();
  // The future outlives the hub, so destruction has to settle it; a caller would otherwise wait
  // for an answer that can no longer come.
  hub.reset();
  ASSERT_TRUE(AwaitFuture(call));
  EXPECT_THAT(call.Error(), StartsWith(net::kConnectionClosedError));
}

}  // namespace
