#include <string>

#include <gtest/gtest.h>

#include "tests/support/AwaitFuture.h"
#include "tests/support/FakeHttpClient.h"
#include "tests/support/FakeHubConnection.h"

namespace {

using net::HubConnectionState;
using nlohmann::json;
using testsupport::AwaitFuture;
using testsupport::FakeHubConnection;

class FakeHubConnectionTest : public ::testing::Test {
 protected:
  // Drops callbacks that an earlier test may have left queued, which would otherwise run inside
  // this one.
  void SetUp() override { engine::Dispatcher::Main().Clear(); }
  FakeHubConnection hub;
};

TEST_F(FakeHubConnectionTest, StartsDisconnectedAndRejectsCallsAtOnce) {
  EXPECT_EQ(hub.State(), HubConnectionState::Disconnected);
  auto call = hub.InvokeRaw("GetAttemps", json::array({"U"}));
  // Checked before anything is pumped: the rejection is already in the future when the call
  // returns.
  EXPECT_TRUE(call.IsReady());
  ASSERT_TRUE(AwaitFuture(call));
  EXPECT_EQ(call.Error(), net::NotConnectedError("GetAttemps"));
  // A rejected call is logged apart from the accepted ones, so counts of accepted calls do not
  // include it.
  EXPECT_TRUE(hub.Calls().empty());
  ASSERT_EQ(hub.RejectedCalls().size(), 1u);
  EXPECT_EQ(hub.RejectedCalls()[0].method, "GetAttemps");
}

TEST_F(FakeHubConnectionTest, StartConnectsStopDisconnects) {
  auto started = hub.Start();
  // The state changes inside Start itself, before the returned future has been waited for.
  EXPECT_EQ(hub.State(), HubConnectionState::Connected);
  ASSERT_TRUE(AwaitFuture(started));
  EXPECT_FALSE(started.HasError());
  auto stopped = hub.Stop();
  ASSERT_TRUE(AwaitFuture(stopped));
  EXPECT_EQ(hub.State(), HubConnectionState::Disconnected);
  EXPECT_EQ(hub.StartCount(), 1);
  EXPECT_EQ(hub.StopCount(), 1);
}

TEST_F(FakeHubConnectionTest, ScriptedStartFailureAndHeldStart) {
  hub.ScriptStart(FakeHubConnection::Outcome::Fail, "no route");
  auto failed = hub.Start();
  ASSERT_TRUE(AwaitFuture(failed));
  EXPECT_EQ(failed.Error(), "no route");
  EXPECT_EQ(hub.State(), HubConnectionState::Disconnected);

  hub.ScriptStart(FakeHubConnection::Outcome::Hold);
  auto held = hub.Start();
  // Running the queue must not finish a held start; only CompleteStart does.
  engine::Dispatcher::Main().RunPending();
  EXPECT_FALSE(held.IsReady());
  EXPECT_EQ(hub.State(), HubConnectionState::Disconnected);
  EXPECT_TRUE(hub.CompleteStart());
  // As with a plain Start, the state is already Connected before the future is awaited.
  EXPECT_EQ(hub.State(), HubConnectionState::Connected);
  ASSERT_TRUE(AwaitFuture(held));
  EXPECT_FALSE(held.HasError());
}

TEST_F(FakeHubConnectionTest, OneShotRepliesComeFirstThenTheStandingOne) {
  hub.SetState(HubConnectionState::Connected);
  // The standing reply is scripted first on purpose: the one-shot replies still go ahead of it, in
  // the order they were added, giving 1, then "busy", then 5.
  hub.Answer("GetAttemps", 5);
  hub.AnswerOnce("GetAttemps", 1);
  hub.FailOnce("GetAttemps", "busy");
  auto first = hub.Invoke<std::int32_t>("GetAttemps", std::string("U"));
  auto second = hub.Invoke<std::int32_t>("GetAttemps", std::string("U"));
  auto third = hub.Invoke<std::int32_t>("GetAttemps", std::string("U"));
  // Only the last call is awaited. The first two are read without a wait of their own, which
  // relies on replies arriving in call order.
  ASSERT_TRUE(AwaitFuture(third));
  EXPECT_EQ(first.Value(), 1);
  EXPECT_EQ(second.Error(), "busy");
  EXPECT_EQ(third.Value(), 5);
  // The call that failed with "busy" counts as well, since it was accepted and then answered with
  // an error.
  EXPECT_EQ(hub.CountOf("GetAttemps"), 3u);
}

TEST_F(FakeHubConnectionTest, ResponderSeesTheArguments) {
  hub.SetState(HubConnectionState::Connected);
  hub.Respond("CheckUser", [](const json& arguments) {
    // The reply is the text "true" or "false", not a JSON boolean, because the callers below ask
    // for a std::string. The at(0) throws if the call carries no argument.
    return FakeHubConnection::Reply::Value(arguments.at(0) == "known" ? "true" : "false");
  });
  auto known = hub.Invoke<std::string>("CheckUser", std::string("known"));
  auto unknown = hub.Invoke<std::string>("CheckUser", std::string("other"));
  ASSERT_TRUE(AwaitFuture(unknown));
  EXPECT_EQ(known.Value(), "true");
  EXPECT_EQ(unknown.Value(), "false");
}

TEST_F(FakeHubConnectionTest, HeldCallsAnswerOnDemandOutOfOrder) {
  hub.SetState(HubConnectionState::Connected);
  hub.Hold("GetTime");
  hub.Hold("GetRating");
  auto time = hub.Invoke<std::uint32_t>("GetTime");
  auto rating = hub.Invoke<std::int32_t>("GetRating", std::string("U"));
  engine::Dispatcher::Main().RunPending();
  EXPECT_FALSE(time.IsReady());
  // Both calls are still held after the queue has run, so the second can be answered before the
  // first.
  EXPECT_EQ(hub.HeldCount(), 2u);
  EXPECT_TRUE(hub.CompleteHeld("GetRating", 2));
  ASSERT_TRUE(AwaitFuture(rating));
  EXPECT_FALSE(time.IsReady());
  EXPECT_TRUE(hub.CompleteHeld("GetTime", 60000));
  ASSERT_TRUE(AwaitFuture(time));
  EXPECT_EQ(time.Value(), 60000u);
  // The only held GetTime call has been answered, so there is nothing left to complete and the
  // result is false.
  EXPECT_FALSE(hub.CompleteHeld("GetTime", 1));
}

TEST_F(FakeHubConnectionTest, DropFailsHeldCallsAndLaterCallsFailAtOnce) {
  hub.SetState(HubConnectionState::Connected);
  hub.Hold("GetScore");
  auto score = hub.Invoke<std::int32_t>("GetScore", std::string("U"));
  hub.Drop("gone");
  ASSERT_TRUE(AwaitFuture(score));
  EXPECT_EQ(score.Error(), "gone");
  EXPECT_EQ(hub.State(), HubConnectionState::Disconnected);
  auto later = hub.Invoke<std::int32_t>("GetScore", std::string("U"));
  ASSERT_TRUE(AwaitFuture(later));
  EXPECT_TRUE(later.HasError());
  // The later call was refused while disconnected and is not counted, so the total stays at the
  // one call that was held.
  EXPECT_EQ(hub.CountOf("GetScore"), 1u);
}

TEST_F(FakeHubConnectionTest, StopCancelsHeldCalls) {
  hub.SetState(HubConnectionState::Connected);
  hub.Hold("GetTop10Scores");
  auto top = hub.Invoke<std::vector<float>>("GetTop10Scores");
  auto stopped = hub.Stop();
  ASSERT_TRUE(AwaitFuture(stopped));
  ASSERT_TRUE(AwaitFuture(top));
  // Stop gives held calls the fixed connection-closed error, whereas Drop passes on the text it
  // was given.
  EXPECT_EQ(top.Error(), net::kConnectionClosedError);
}

// An address with no script answers 404. A scripted network failure arrives as a response with
// isNetworkError set, not as a failed future.
TEST(FakeHttpClientTest, ScriptedAnswersAndRecordedRequests) {
  engine::Dispatcher::Main().Clear();
  testsupport::FakeHttpClient http;
  http.Respond("http://h/v", 200, "7");
  http.FailNetwork("http://h/down");
  http.Hold("http://h/slow");
  auto v = http.Get("http://h/v");
  auto down = http.Get("http://h/down");
  auto missing = http.Get("http://h/none");
  auto slow = http.Get("http://h/slow");
  // The third request is awaited and the two before it are then read directly, which again relies
  // on answers arriving in request order.
  ASSERT_TRUE(AwaitFuture(missing));
  EXPECT_EQ(v.Value().status, 200);
  EXPECT_EQ(v.Value().text, "7");
  EXPECT_TRUE(down.Value().isNetworkError);
  EXPECT_EQ(missing.Value().status, 404);
  EXPECT_FALSE(slow.IsReady());
  EXPECT_TRUE(http.CompleteHeld("http://h/slow", testsupport::HttpOk("late")));
  ASSERT_TRUE(AwaitFuture(slow));
  EXPECT_EQ(slow.Value().text, "late");
  // The log keeps request order and includes the failed, unscripted and held requests.
  EXPECT_EQ(http.Requests(),
            (std::vector<std::string>{"http://h/v", "http://h/down", "http://h/none", "http://h/slow"}));
}

}  // namespace
