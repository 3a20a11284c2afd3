// Three zumi-server nodes on loopback ports sharing one PostgreSQL database of the test's own:
// a node killed and the database restarted under a load of scores.
#include "ClusterFixture.h"
#include "ScoreStreams.h"

// In the fixture's namespace: its helpers come first whatever else a unity batch declares.
namespace clustertest {
namespace {

using namespace servertest;
using nlohmann::json;

TEST_F(ClusterTest, AKilledNodeLosesNoAcknowledgedScoreAndTheOthersServeOn) {
  StartNodes();
  ScoreStreams streams(ports, 4);
  ASSERT_TRUE(WaitFor([&] { return streams.Acked(1) >= 50; })) << Logs();
  nodes[1]->Signal(SIGKILL);
  ASSERT_TRUE(nodes[1]->Wait().has_value());
  ASSERT_TRUE(WaitFor([&] { return streams.Closed(1); }));
  // The others serve on: their streams keep being acknowledged after the kill.
  const int64_t a = streams.Acked(0), c = streams.Acked(2);
  EXPECT_TRUE(WaitFor([&] { return streams.Acked(0) >= a + 50 && streams.Acked(2) >= c + 50; })) << Logs();
  streams.Stop();
  EXPECT_EQ(streams.Refused(0) + streams.Refused(2), 0) << streams.LastRefusal(0) << streams.LastRefusal(2);

  // Every acknowledged total is in the database, and both nodes left show it.
  BlockingHubClient left(HubUrl(ports[0])), right(HubUrl(ports[2]));
  for (const auto& [guid, total] : streams.AckedTotals()) {
    const int64_t stored = std::stoll(Query("SELECT score FROM players WHERE guid = '" + guid + "'"));
    // A call of the killed node may have committed without its answer reaching the client.
    if (guid.rfind("n1-", 0) == 0)
      EXPECT_GE(stored, total) << guid;
    else
      EXPECT_EQ(stored, total) << guid;
    for (BlockingHubClient* node : {&left, &right}) {
      int64_t shown = -1;
      EXPECT_TRUE(WaitFor([&] {
        shown = node->Invoke("GetScore", json::array({UserText(guid)}))["result"].get<int64_t>();
        return shown == stored;
      })) << guid
          << " shows " << shown << " on node " << (node == &left ? 0 : 2) << ", stored " << stored;
    }
  }
}

TEST_F(ClusterTest, ADatabaseRestartedUnderLoadIsWaitedForAndLosesNoAcknowledgedScore) {
  StartNodes();
  ScoreStreams streams(ports, 3);
  ASSERT_TRUE(
      WaitFor([&] { return streams.Acked(0) >= 30 && streams.Acked(1) >= 30 && streams.Acked(2) >= 30; }));
  const auto outage = Clock::now();
  pg->Stop(true);  // like a crash of the database
  for (const uint16_t port : ports) {
    EXPECT_TRUE(WaitFor([&] { return HttpRequest(port, "GET", "/readyz").status == 503; })) << port;
    const HttpResult ready = HttpRequest(port, "GET", "/readyz");
    EXPECT_EQ(ready.body.rfind("not ready: ", 0), 0u) << ready.body;
    EXPECT_EQ(HttpRequest(port, "GET", "/healthz").status, 200);  // alive all the same
  }
  // A write that cannot be stored is refused, clearly, and its connection stays; the writes
  // already under way wait for the database (the streams' calls, answered once it is back).
  for (std::size_t n = 0; n < ports.size(); ++n) {
    BlockingHubClient late(HubUrl(ports[n]));
    const std::string guid = "n" + std::to_string(n) + "-p0";
    std::string refusal;
    EXPECT_TRUE(WaitFor([&] {
      const json done = late.Invoke("SetScore", json::array({UserText(guid, 1e6), CheckValue(1000000)}));
      refusal = done.value("error", "");
      return !refusal.empty();
    })) << n;
    EXPECT_NE(refusal.find("cannot store changes right now"), std::string::npos) << refusal;
    EXPECT_EQ(late.Invoke("GetAccess", json::array())["result"], true);  // reads go on from memory
  }
  pg->Start();
  std::printf("the database was away for %lld ms\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - outage).count()));
  for (const uint16_t port : ports)
    EXPECT_TRUE(WaitFor([&] { return Ready(port); }, std::chrono::seconds(20))) << Logs();
  const int64_t before = streams.Acked(0) + streams.Acked(1) + streams.Acked(2);
  EXPECT_TRUE(WaitFor([&] { return streams.Acked(0) + streams.Acked(1) + streams.Acked(2) >= before + 90; }))
      << Logs();
  streams.Stop();
  for (std::size_t n = 0; n < ports.size(); ++n) EXPECT_FALSE(streams.Closed(n)) << n;

  BlockingHubClient check(HubUrl(ports[1]));
  for (const auto& [guid, total] : streams.AckedTotals()) {
    const int64_t stored = std::stoll(Query("SELECT score FROM players WHERE guid = '" + guid + "'"));
    EXPECT_EQ(stored, total) << guid;
    EXPECT_TRUE(WaitFor([&] {
      return check.Invoke("GetScore", json::array({UserText(guid)}))["result"].get<int64_t>() == stored;
    })) << guid;
  }
}

}  // namespace
}  // namespace clustertest
