// Three zumi-server nodes on loopback ports sharing one PostgreSQL database of the test's own:
// one tournament whichever node a call reaches, calls on several nodes at once.
// (A node killed and the database restarted: ClusterOutageTest.cpp.)
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "ClusterFixture.h"
#include "server/Settings.h"

// In the fixture's namespace: its helpers come first whatever else a unity batch declares.
namespace clustertest {
namespace {

using namespace servertest;
using nlohmann::json;

TEST_F(ClusterTest, AScoreThroughOneNodeShowsOnTheOthers) {
  StartNodes();
  BlockingHubClient a(HubUrl(ports[0])), b(HubUrl(ports[1])), c(HubUrl(ports[2]));
  for (const auto& [guid, score] :
       std::map<std::string, int>{{"gold", 900}, {"silver", 600}, {"bronze", 300}}) {
    a.Invoke("Registration", json::array({UserText(guid)}));
    const json done = a.Invoke("SetScore", json::array({UserText(guid, score), CheckValue(score)}));
    ASSERT_FALSE(done.contains("error")) << done.dump();
  }
  // A player who registered on another node is known here as well.
  c.Invoke("Registration", json::array({UserText("late")}));

  std::chrono::milliseconds slowest{0};
  for (BlockingHubClient* other : {&b, &c}) {
    const auto took = WaitFor([&] {
      return other->Invoke("GetRating", json::array({UserText("silver")})).value("result", 0) == 2 &&
             other->Invoke("CountUsers", json::array())["result"] == 4.0 &&
             other->Invoke("GetTop10Scores", json::array())["result"][0] == 900.0;
    });
    ASSERT_TRUE(took) << Logs();
    slowest = std::max(slowest, *took);
    EXPECT_EQ(other->Invoke("GetScore", json::array({UserText("bronze")}))["result"], 300);
    EXPECT_EQ(other->Invoke("TOPScore", json::array())["result"], 0.0);  // fewer than ten scored
    EXPECT_EQ(other->Invoke("GetRating", json::array({UserText("gold")}))["result"], 1);
  }
  EXPECT_EQ(a.Invoke("CheckUser", json::array({UserText("late")}))["result"], "true");
  // A figure, not a limit: how long the other nodes took to show the scores.
  RecordProperty("slowest_ms", static_cast<int>(slowest.count()));
  std::printf("scores through node A showed on B and C after %lld ms\n",
              static_cast<long long>(slowest.count()));

  // A later score moves the places on every node.
  a.Invoke("SetScore", json::array({UserText("bronze", 1000), CheckValue(1000)}));
  EXPECT_TRUE(
      WaitFor([&] { return b.Invoke("GetRating", json::array({UserText("bronze")}))["result"] == 1; }));
  EXPECT_TRUE(WaitFor([&] { return c.Invoke("GetTop10Scores", json::array())["result"][0] == 1000.0; }));
}

TEST_F(ClusterTest, APeriodEndsOnceWithOneWinnerThatEveryNodeKnows) {
  // The tournament starts 3 s from now (the nodes start meanwhile, however slowly), its first
  // period lasts 5 s: long enough to score in it, short enough to wait for its end.
  const int64_t start = NowMs() / 1000 * 1000 + 3000;
  WriteSettings({{"tournament", {{"start", server::FormatUtcTime(start)}, {"periodSeconds", 5}}}});
  StartNodes();
  BlockingHubClient a(HubUrl(ports[0])), b(HubUrl(ports[1])), c(HubUrl(ports[2]));
  a.Invoke("Registration", json::array({UserText("winner")}));
  b.Invoke("Registration", json::array({UserText("second")}));
  ASSERT_TRUE(WaitFor([&] { return c.Invoke("GetChampionshipStatus", json::array())["result"] == false; }));
  ASSERT_LT(NowMs(), start + 4000) << "the nodes took too long to start for this test's period";
  ASSERT_FALSE(
      a.Invoke("SetScore", json::array({UserText("winner", 500), CheckValue(500)})).contains("error"));
  ASSERT_FALSE(
      b.Invoke("SetScore", json::array({UserText("second", 200), CheckValue(200)})).contains("error"));

  std::vector<BlockingHubClient*> clients{&a, &b, &c};
  for (BlockingHubClient* client : clients) {
    EXPECT_TRUE(WaitFor([&] {
      return client->Invoke("CheckWinner", json::array({UserText("winner")}))["result"] == true;
    })) << Logs();
    EXPECT_EQ(client->Invoke("CheckWinner", json::array({UserText("second")}))["result"], false);
    EXPECT_EQ(client->Invoke("GetScore", json::array({UserText("winner")}))["result"], 0);
  }
  EXPECT_EQ(Query("SELECT count(*) FROM winners"), "1");
  EXPECT_EQ(Query("SELECT guid FROM winners"), "winner");
  EXPECT_EQ(Query("SELECT count(*) FROM periods"), "1");
  // Every node counts the same time left (whole seconds, asked one after another).
  const int64_t left = a.Invoke("GetTime", json::array())["result"];
  for (BlockingHubClient* client : {&b, &c})
    EXPECT_NEAR(client->Invoke("GetTime", json::array())["result"].get<int64_t>(), left, 1000);
  // The claim goes through a node that did not decide the win, once.
  const json claim = c.Invoke(
      "SetWinner",
      json::array(
          {json({{"guid", "winner"}, {"Name", "Ann"}, {"City", "Town"}, {"Number", "+100"}}).dump()}));
  EXPECT_FALSE(claim.contains("error")) << claim.dump();
  EXPECT_EQ(Query("SELECT count(*) FROM winners WHERE claimed_at IS NOT NULL"), "1");
}

TEST_F(ClusterTest, OneClientsCallsSpreadOverTheNodesSeeEachOthersWrites) {
  StartNodes();
  BlockingHubClient a(HubUrl(ports[0])), b(HubUrl(ports[1])), c(HubUrl(ports[2]));
  // Each call on the next node, none waited for beyond its answer; many rounds, so a node that
  // answered from a copy older than the last write would show.
  for (int round = 0; round < 20; ++round) {
    const std::string u = UserText("spread-" + std::to_string(round));
    ASSERT_EQ(a.Invoke("CheckUser", json::array({u}))["result"], "false");
    a.Invoke("Registration", json::array({u}));
    ASSERT_EQ(b.Invoke("CheckUser", json::array({u}))["result"], "true") << round;
    c.Invoke("ReduceAttempt", json::array({u}));
    ASSERT_EQ(a.Invoke("GetAttemps", json::array({u}))["result"], 4) << round;
    b.Invoke("ReduceAdsAttempt", json::array({u}));
    c.Invoke("AugmentAttempt", json::array({u}));
    ASSERT_EQ(a.Invoke("GetAttemps", json::array({u}))["result"], 5) << round;
    ASSERT_EQ(b.Invoke("GetAdsAttemps", json::array({u}))["result"], 2) << round;
    const int score = 100 + round;
    ASSERT_FALSE(c.Invoke("SetScore", json::array({UserText("spread-" + std::to_string(round), score),
                                                   CheckValue(score)}))
                     .contains("error"));
    ASSERT_EQ(a.Invoke("GetScore", json::array({u}))["result"], score) << round;
    ASSERT_EQ(b.Invoke("GetRating", json::array({u}))["result"], 1) << round;
  }
}

TEST_F(ClusterTest, OnePlayersCallsOnTwoNodesAtOnceLoseNoUpdate) {
  StartNodes(2);
  BlockingHubClient a(HubUrl(ports[0])), b(HubUrl(ports[1]));
  int64_t changedElsewhere = 0;
  for (int round = 0; round < 10; ++round) {
    const std::string u = UserText("twice-" + std::to_string(round));
    a.Invoke("Registration", json::array({u}));
    // Five attempts, eight spent at once through two nodes: at most five may be taken, and
    // every one taken is gone.
    std::atomic<int> taken{0};
    auto spend = [&](BlockingHubClient& client) {
      for (int i = 0; i < 4; ++i) {
        const json done = client.Invoke("ReduceAttempt", json::array({u}));
        if (!done.contains("error")) {
          ++taken;
        } else if (done["error"].get<std::string>().find("changed on another server") != std::string::npos) {
          ++changedElsewhere;
        }
      }
    };
    std::thread first([&] { spend(a); });
    std::thread second([&] { spend(b); });
    first.join();
    second.join();
    ASSERT_LE(taken.load(), 5) << round;
    const std::string stored =
        Query("SELECT attempts FROM players WHERE guid = 'twice-" + std::to_string(round) + "'");
    EXPECT_EQ(std::stoi(stored), 5 - taken.load()) << round;
    EXPECT_EQ(b.Invoke("GetAttemps", json::array({u}))["result"], 5 - taken.load()) << round;
    EXPECT_EQ(a.Invoke("GetAttemps", json::array({u}))["result"], 5 - taken.load()) << round;
  }
  std::printf("calls refused as changed on another server at the same moment: %lld\n",
              static_cast<long long>(changedElsewhere));
}

// The same new player registered through two nodes at the same instant: one row is stored,
// every call is answered as a registration, the node that lost takes the stored player (its
// next write lands on that row) and stays ready.
TEST_F(ClusterTest, OneNewPlayerRegisteredOnTwoNodesAtOnceIsStoredOnce) {
  StartNodes(2);
  constexpr int kClientsPerNode = 3;
  std::vector<std::unique_ptr<BlockingHubClient>> clients;
  for (int n = 0; n < 2 * kClientsPerNode; ++n)
    clients.push_back(std::make_unique<BlockingHubClient>(HubUrl(ports[n % 2])));
  for (int round = 0; round < 15; ++round) {
    const std::string guid = "both-" + std::to_string(round);
    const std::string u = UserText(guid);
    std::atomic<bool> go{false};
    std::atomic<int> answered{0};
    std::mutex failuresMutex;
    std::vector<std::string> failures;
    std::vector<std::thread> threads;
    for (auto& client : clients) {
      threads.emplace_back([&, c = client.get()] {
        while (!go) std::this_thread::yield();
        try {
          const json done = c->Invoke("Registration", json::array({u}));
          if (!done.contains("error"))
            ++answered;
          else {
            const std::lock_guard lock(failuresMutex);
            failures.push_back(done.dump());
          }
        } catch (const std::exception& e) {
          const std::lock_guard lock(failuresMutex);
          failures.push_back(e.what());
        }
      });
    }
    go = true;
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(failures.empty()) << round << ": " << failures.front() << "\n" << Logs();
    ASSERT_EQ(answered.load(), 2 * kClientsPerNode) << round;
    ASSERT_EQ(Query("SELECT count(*) FROM players WHERE guid = '" + guid + "'"), "1") << round;
    for (const uint16_t port : ports) ASSERT_TRUE(Ready(port)) << round << "\n" << Logs();
    // Both nodes write the one stored row: one attempt spent through each.
    for (std::size_t n = 0; n < 2; ++n) {
      const json spent = clients[n]->Invoke("ReduceAttempt", json::array({u}));
      ASSERT_FALSE(spent.contains("error")) << round << " node " << n << ": " << spent.dump();
    }
    EXPECT_EQ(Query("SELECT attempts FROM players WHERE guid = '" + guid + "'"), "3") << round;
    for (std::size_t n = 0; n < 2; ++n)
      EXPECT_EQ(clients[n]->Invoke("GetAttemps", json::array({u}))["result"], 3) << round << " node " << n;
  }
  EXPECT_EQ(Query("SELECT count(*) FROM players"), "15");
  const std::string logs = Logs();
  int lost = 0;
  for (auto at = logs.find("registered by another server"); at != std::string::npos;
       at = logs.find("registered by another server", at + 1))
    ++lost;
  std::printf("registrations that met the other node's at the same moment: %d\n", lost);
}

}  // namespace
}  // namespace clustertest
