// Three zumi-server nodes on loopback ports sharing one PostgreSQL database of the test's own:
// one tournament whichever node a call reaches, a node killed, the database restarted.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "ServerTestSupport.h"
#include "server/Settings.h"
#include "tests/support/PostgresServer.h"

namespace {

using namespace servertest;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* kTokenSecret = "the-nodes-share-this-token-key";

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Polls `done` until it holds or `limit` passes; returns how long it took, or nullopt.
template <class F>
std::optional<std::chrono::milliseconds> WaitFor(F&& done,
                                                 std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto start = Clock::now();
  while (Clock::now() - start < limit) {
    if (done()) return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

class ClusterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZUMI_SKIP_WITHOUT_POSTGRES();
    testsupport::PostgresOptions options;
    options.fsync = false;  // a killed node or a stopped database loses nothing either way
    pg = std::make_unique<testsupport::PostgresServer>(options);
    url = pg->CreateDatabase("tournament");
  }

  void WriteSettings(const json& extra = json::object()) {
    json settings = {{"payloadKey", kTestKey},
                     {"plausibility", {{"enabled", false}}},  // scores without runs played
                     {"hub", {{"tokenSecret", kTokenSecret}}},
                     {"postgres", {{"poolSize", 3}}}};
    settings.merge_patch(extra);
    std::ofstream(dir / "settings.json") << settings.dump(2);
  }

  // Starts `count` nodes side by side and waits for each to listen.
  void StartNodes(int count = 3) {
    if (!std::filesystem::exists(dir / "settings.json")) WriteSettings();
    for (int n = 0; n < count; ++n) {
      const std::string log = (dir / ("node" + std::to_string(n) + ".log")).string();
      nodes.push_back(std::make_unique<ServerProcess>(
          std::vector<std::string>{"--listen", "127.0.0.1:0", "--db", url, "--settings",
                                   (dir / "settings.json").string()},
          std::vector<std::string>{}, SpawnOptions{.stderrFile = log}));
    }
    for (int n = 0; n < count; ++n) {
      ports.push_back(nodes[n]->WaitListening());
      ASSERT_NE(ports.back(), 0) << ReadText(dir / ("node" + std::to_string(n) + ".log"));
    }
    for (const uint16_t port : ports) ASSERT_TRUE(WaitFor([&] { return Ready(port); })) << Logs();
  }

  static bool Ready(uint16_t port) {
    try {
      return HttpRequest(port, "GET", "/readyz").status == 200;
    } catch (const std::exception&) {
      return false;
    }
  }

  std::string Logs() const {
    std::string all;
    for (std::size_t n = 0; n < nodes.size(); ++n)
      all += "--- node " + std::to_string(n) + "\n" + ReadText(dir / ("node" + std::to_string(n) + ".log"));
    return all;
  }

  // One value of the database, as psql prints it.
  std::string Query(const std::string& sql) const {
    std::string value = pg->Sql("tournament", sql);
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
    return value;
  }

  TempFolder dir;
  std::unique_ptr<testsupport::PostgresServer> pg;
  std::string url;
  std::vector<std::unique_ptr<ServerProcess>> nodes;
  std::vector<uint16_t> ports;
};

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

// Streams of "SetScore" from one client a node, each total higher than the last; what each
// player's last acknowledged total was.
class ScoreStreams {
 public:
  ScoreStreams(const std::vector<uint16_t>& ports, int playersEach) {
    for (std::size_t n = 0; n < ports.size(); ++n) {
      auto stream = std::make_unique<Stream>();
      stream->client = std::make_unique<BlockingHubClient>(HubUrl(ports[n]));
      for (int p = 0; p < playersEach; ++p) {
        const std::string guid = "n" + std::to_string(n) + "-p" + std::to_string(p);
        stream->client->Invoke("Registration", json::array({UserText(guid)}));
        stream->acked[guid] = 0;
      }
      streams_.push_back(std::move(stream));
    }
    for (auto& stream : streams_) stream->thread = std::thread([this, s = stream.get()] { Run(*s); });
  }
  ~ScoreStreams() { Stop(); }

  void Stop() {
    stopping_ = true;
    for (auto& stream : streams_)
      if (stream->thread.joinable()) stream->thread.join();
  }
  // Calls acknowledged (no error) and refused by stream `n` so far.
  int64_t Acked(std::size_t n) const { return streams_[n]->acks; }
  int64_t Refused(std::size_t n) const { return streams_[n]->refusals; }
  std::string LastRefusal(std::size_t n) const {
    const std::lock_guard lock(streams_[n]->mutex);
    return streams_[n]->lastRefusal;
  }
  bool Closed(std::size_t n) const { return streams_[n]->closed; }
  std::map<std::string, int64_t> AckedTotals() const {
    std::map<std::string, int64_t> all;
    for (const auto& stream : streams_) {
      const std::lock_guard lock(stream->mutex);
      all.insert(stream->acked.begin(), stream->acked.end());
    }
    return all;
  }

 private:
  struct Stream {
    std::unique_ptr<BlockingHubClient> client;
    std::map<std::string, int64_t> acked;
    std::atomic<int64_t> acks{0}, refusals{0};
    std::atomic<bool> closed{false};
    std::string lastRefusal;
    mutable std::mutex mutex;
    std::thread thread;
  };

  void Run(Stream& s) {
    // Bounded: at most this many calls, whatever happens to the nodes.
    for (int call = 0; call < 20000 && !stopping_; ++call) {
      const std::string guid = std::next(s.acked.begin(), call % static_cast<int>(s.acked.size()))->first;
      const int64_t total = 10 * (call + 1);
      try {
        const json done = s.client->Invoke(
            "SetScore", json::array({UserText(guid, static_cast<double>(total)), CheckValue(total)}));
        if (done.contains("error")) {
          ++s.refusals;
          const std::lock_guard lock(s.mutex);
          s.lastRefusal = done["error"].get<std::string>();
          continue;
        }
        const std::lock_guard lock(s.mutex);
        s.acked[guid] = total;
        ++s.acks;
      } catch (const std::exception&) {
        s.closed = true;  // its node is gone
        return;
      }
    }
  }

  std::vector<std::unique_ptr<Stream>> streams_;
  std::atomic<bool> stopping_{false};
};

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
