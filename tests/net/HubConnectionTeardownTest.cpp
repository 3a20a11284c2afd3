// Destroying a hub connection (the game's exit) does not wait on the socket's own timers: the
// link's thread ends as soon as the link has finished, whatever the close handshake's timeout.
#include <chrono>

#include <gtest/gtest.h>

#include "tests/net/HubConnectionFixture.h"

namespace nettest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class HubConnectionTeardownTest : public HubConnectionTest {
 protected:
  void SetUp() override {
    HubConnectionTest::SetUp();
    options.handshakeTimeout = 60s;  // what a stuck close would wait: far longer than the bound below
  }

  // Destroys the connection and returns how long it took.
  Clock::duration Destroy() {
    const auto start = Clock::now();
    hub.reset();
    return Clock::now() - start;
  }
};

// Each case a few times over: the close handshake and the abort race on the link's thread.
TEST_F(HubConnectionTeardownTest, DestroyedRightAfterAStopItIsGoneAtOnce) {
  for (int round = 0; round < 6; ++round) {
    Connect();
    auto stopped = Hub().Stop();
    EXPECT_LT(Destroy(), 10s) << "round " << round;
    peer.WaitForClientClose(5s, nullptr);
  }
}

TEST_F(HubConnectionTeardownTest, DestroyedAfterAFinishedStopItIsGoneAtOnce) {
  for (int round = 0; round < 6; ++round) {
    Connect();
    auto stopped = Hub().Stop();
    ASSERT_TRUE(testsupport::AwaitFuture(stopped));
    EXPECT_LT(Destroy(), 10s) << "round " << round;
  }
}

TEST_F(HubConnectionTeardownTest, DestroyedInTheMiddleOfAClosingHandshakeItIsGoneAtOnce) {
  peer.HoldCloseFrames();
  Connect();
  auto stopped = Hub().Stop();
  EXPECT_EQ(peer.Next(), nlohmann::json({{"type", 7}}));
  EXPECT_LT(Destroy(), 10s);
}

TEST_F(HubConnectionTeardownTest, DestroyedWhileConnectedItIsGoneAtOnce) {
  for (int round = 0; round < 6; ++round) {
    Connect();
    EXPECT_LT(Destroy(), 10s) << "round " << round;
    peer.WaitForClientClose(5s, nullptr);
  }
}

}  // namespace
}  // namespace nettest
