// The rules' writer: reads answer while a commit is held up, changes are answered only after
// their commit, everything queued meanwhile goes in one commit, and a failing disk loses nothing.
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <utility>
#include <mutex>

#include "ServerTestSupport.h"
#include "wire/HubProtocol.h"
#include "server/HubError.h"
#include "server/HubMethods.h"
#include "server/HubSession.h"
#include "server/Database.h"
#include "server/RatingServer.h"
#include "server/RatingService.h"
#include "server/SqliteStore.h"

namespace {

using namespace servertest;
using nlohmann::json;
using server::ManualClock;
using server::RatingService;

// A real SQLite file whose commits can be held at the door on purpose, or made to fail.
class HeldStore final : public server::Store {
 public:
  explicit HeldStore(std::unique_ptr<server::Store> inner) : inner_(std::move(inner)) {}

  void Hold() {
    const std::lock_guard lock(mutex_);
    held_ = true;
  }
  void Release() {
    {
      const std::lock_guard lock(mutex_);
      held_ = false;
    }
    changed_.notify_all();
  }
  void FailNext(int commits) {
    const std::lock_guard lock(mutex_);
    failures_ = commits;
  }
  // The next commit to arrive fails with this (a refusal of the database's own kind).
  void RefuseNext(std::exception_ptr refusal) {
    const std::lock_guard lock(mutex_);
    refusal_ = std::move(refusal);
    refuseAfter_ = arrived_;
  }
  // Waits until `count` commits have come to the door (held or not).
  bool WaitArrived(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return arrived_ >= count; });
  }
  // The number of writes of each commit that went through, in order.
  std::vector<std::size_t> Committed() {
    const std::lock_guard lock(mutex_);
    return committed_;
  }

  void Commit(const std::vector<server::StoreWrite>& writes) override {
    {
      std::unique_lock lock(mutex_);
      const int arrival = ++arrived_;
      changed_.notify_all();
      changed_.wait(lock, [&] { return !held_; });
      if (refusal_ && arrival > refuseAfter_) std::rethrow_exception(std::exchange(refusal_, nullptr));
      if (failures_ > 0) {
        --failures_;
        throw server::StoreError("the disk is full");
      }
    }
    inner_->Commit(writes);
    const std::lock_guard lock(mutex_);
    committed_.push_back(writes.size());
  }
  std::vector<server::PlayerRecord> LoadPlayers() override { return inner_->LoadPlayers(); }
  void InsertPlayer(server::PlayerRecord& p) override { inner_->InsertPlayer(p); }
  void UpdatePlayer(const server::PlayerRecord& p) override { inner_->UpdatePlayer(p); }
  void Rollover(const std::string& id, const std::optional<server::WinnerRecord>& winner, int64_t atMs,
                const std::optional<server::PeriodRecord>& finished, int64_t keepSinceMs) override {
    inner_->Rollover(id, winner, atMs, finished, keepSinceMs);
  }
  std::vector<server::WinnerRecord> Winners() override { return inner_->Winners(); }
  std::vector<server::PeriodRecord> Periods() override { return inner_->Periods(); }
  int ClaimWins(const std::string& guid, const server::WinnerClaim& claim) override {
    return inner_->ClaimWins(guid, claim);
  }
  void PublishQuestions(const server::QuestionRelease& r) override { inner_->PublishQuestions(r); }
  std::optional<server::QuestionRelease> LatestQuestions() override { return inner_->LatestQuestions(); }
  std::vector<server::QuestionRelease> QuestionReleases() override { return inner_->QuestionReleases(); }
  std::optional<std::string> GetMeta(const std::string& key) override { return inner_->GetMeta(key); }
  void SetMeta(const std::string& key, const std::string& value) override { inner_->SetMeta(key, value); }
  void DeleteMeta(const std::string& key) override { inner_->DeleteMeta(key); }
  bool ChangedElsewhere() override { return inner_->ChangedElsewhere(); }

 private:
  std::unique_ptr<server::Store> inner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  int failures_ = 0;
  std::exception_ptr refusal_;
  int refuseAfter_ = 0;
  int arrived_ = 0;
  std::vector<std::size_t> committed_;
};

class GroupCommitTest : public ::testing::Test {
 protected:
  GroupCommitTest() : clock(std::make_shared<ManualClock>(kStart + 3600 * 1000)) {
    settings = TestSettings(dir);
    settings.tournamentStartMs = kStart;
    auto held = std::make_unique<HeldStore>(std::make_unique<server::SqliteStore>(settings.databasePath));
    store = held.get();
    rating = std::make_unique<RatingService>(settings, std::move(held), clock);
    methods = std::make_unique<server::HubMethods>(*rating);
  }

  // What another connection to the file (the operator's command line) finds there now.
  server::PlayerRecord OnDisk(const std::string& guid) {
    server::SqliteStore other(settings.databasePath);
    for (auto& p : other.LoadPlayers())
      if (p.guid == guid) return p;
    ADD_FAILURE() << guid << " is not on disk";
    return {};
  }

  TempFolder dir;
  server::Settings settings;
  std::shared_ptr<ManualClock> clock;
  HeldStore* store = nullptr;
  std::unique_ptr<RatingService> rating;
  std::unique_ptr<server::HubMethods> methods;
};

// One connection's protocol with completions that come later collected as they arrive.
struct Connection {
  Connection(const server::HubMethods& methods)
      : session(methods, 32768, [this](const std::string& frame) {
          const std::lock_guard lock(mutex);
          later.push_back(json::parse(frame.substr(0, frame.size() - 1)));
          arrived.notify_all();
        }) {
    EXPECT_EQ(session.OnMessage(std::string(R"({"protocol":"json","version":1})") + wire::RecordSeparator)
                  .frames.size(),
              1u);
  }
  // Sends one invocation; returns the completions that came back at once.
  std::vector<json> Invoke(const std::string& id, const std::string& target, const json& arguments) {
    const json message = {{"type", 1}, {"invocationId", id}, {"target", target}, {"arguments", arguments}};
    std::vector<json> now;
    for (const auto& frame : session.OnMessage(message.dump() + wire::RecordSeparator).frames)
      now.push_back(json::parse(frame.substr(0, frame.size() - 1)));
    return now;
  }
  std::vector<json> Later() {
    const std::lock_guard lock(mutex);
    return later;
  }
  bool WaitLater(std::size_t count) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(10), [&] { return later.size() >= count; });
  }

  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<json> later;
  server::HubSession session;
};

TEST_F(GroupCommitTest, ReadsAnswerWhileAWriteIsHeldUpInTheWriter) {
  rating->Registration(Player("reader"));
  rating->Registration(Player("writer"));
  store->Hold();
  Connection writer(*methods);
  EXPECT_TRUE(writer.Invoke("1", "ReduceAttempt", json::array({UserText("writer")})).empty());
  ASSERT_TRUE(store->WaitArrived(3));  // two registrations, then the held commit

  // Every kind of read answers from memory meanwhile, on another connection and on the same one.
  Connection reader(*methods);
  for (const char* target : {"GetRating", "GetAttemps", "GetScore", "CheckUser", "GetAdsAttemps"}) {
    const auto now = reader.Invoke("r", target, json::array({UserText("reader")}));
    ASSERT_EQ(now.size(), 1u) << target;
    EXPECT_FALSE(now[0].contains("error")) << now[0].dump();
  }
  for (const char* target : {"CountUsers", "TOPScore", "GetTop10Scores", "GetTime", "GetAccess"})
    EXPECT_EQ(reader.Invoke("r", target, json::array()).size(), 1u) << target;
  // The writer's own read sees its change, which is not answered yet.
  EXPECT_EQ(writer.Invoke("2", "GetAttemps", json::array({UserText("writer")})).at(0)["result"], 4);
  EXPECT_TRUE(writer.Later().empty());
  EXPECT_EQ(OnDisk("writer").attempts, 5);

  store->Release();
  ASSERT_TRUE(writer.WaitLater(1));
  EXPECT_EQ(writer.Later()[0], (json{{"type", 3}, {"invocationId", "1"}}));
  EXPECT_EQ(OnDisk("writer").attempts, 4);
}

TEST_F(GroupCommitTest, ABatchIsAnsweredOnlyAfterItsCommitAndWhatQueuedMeanwhileGoesInOne) {
  constexpr int kPlayers = 6;
  for (int i = 0; i < kPlayers; ++i) {
    rating->Registration(Player("p" + std::to_string(i)));
    rating->ReduceAttempt(Player("p" + std::to_string(i)));
  }
  const std::size_t before = store->Committed().size();
  store->Hold();
  std::vector<std::unique_ptr<Connection>> connections;
  for (int i = 0; i < kPlayers; ++i) {
    connections.push_back(std::make_unique<Connection>(*methods));
    const int64_t score = 10 + i;
    const std::string guid = "p" + std::to_string(i);
    EXPECT_TRUE(connections.back()
                    ->Invoke(std::to_string(i), "SetScore",
                             json::array({UserText(guid, static_cast<double>(score)), CheckValue(score)}))
                    .empty());
    // The first one went to the disk alone; the others queue behind it.
    if (i == 0) {
      ASSERT_TRUE(store->WaitArrived(static_cast<int>(before) + 1));
    }
  }
  for (const auto& c : connections) EXPECT_TRUE(c->Later().empty());
  // A resend of a total that is not on disk yet waits for it too.
  Connection again(*methods);
  EXPECT_TRUE(again.Invoke("a", "SetScore", json::array({UserText("p0", 10), CheckValue(10)})).empty());

  store->Release();
  for (int i = 0; i < kPlayers; ++i) {
    ASSERT_TRUE(connections[i]->WaitLater(1));
    EXPECT_FALSE(connections[i]->Later()[0].contains("error")) << connections[i]->Later()[0].dump();
    // Answered means on disk.
    EXPECT_EQ(OnDisk("p" + std::to_string(i)).score, 10 + i);
  }
  ASSERT_TRUE(again.WaitLater(1));
  const auto commits = store->Committed();
  ASSERT_EQ(commits.size(), before + 2);
  EXPECT_EQ(commits[before], 1u);
  EXPECT_EQ(commits[before + 1], kPlayers - 1u);
}

TEST_F(GroupCommitTest, AFailingCommitIsTriedAgainAndAnsweredOnlyOnceStored) {
  rating->Registration(Player("p"));
  rating->Registration(Player("q"));
  store->FailNext(2);
  Connection connection(*methods);
  EXPECT_TRUE(connection.Invoke("1", "ReduceAttempt", json::array({UserText("p")})).empty());
  ASSERT_TRUE(connection.WaitLater(1));
  EXPECT_EQ(connection.Later()[0], (json{{"type", 3}, {"invocationId", "1"}}));
  EXPECT_EQ(OnDisk("p").attempts, 4);
  EXPECT_TRUE(rating->StoreHealthy());

  // While the disk refuses, changes are refused at once and change nothing; reads go on.
  store->Hold();
  store->FailNext(1000);
  EXPECT_TRUE(connection.Invoke("2", "ReduceAttempt", json::array({UserText("p")})).empty());
  ASSERT_TRUE(store->WaitArrived(6));  // two registrations, two failures and a success, then this
  store->Release();
  for (int i = 0; i < 200 && rating->StoreHealthy(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(rating->StoreHealthy());
  const auto refused = connection.Invoke("3", "ReduceAttempt", json::array({UserText("q")}));
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].value("error", "").find("The rating cannot store changes right now."),
            std::string::npos);
  EXPECT_EQ(connection.Invoke("4", "GetAttemps", json::array({UserText("q")})).at(0)["result"], 5);
  EXPECT_EQ(connection.Later().size(), 1u);  // "2" waits for the disk
  store->FailNext(0);
  ASSERT_TRUE(connection.WaitLater(2));
  EXPECT_EQ(connection.Later()[1], (json{{"type", 3}, {"invocationId", "2"}}));
  EXPECT_EQ(OnDisk("p").attempts, 3);
  EXPECT_TRUE(rating->StoreHealthy());
}

// The same over loopback: a real server whose database is a SQLite file behind a held store
// (named by a URL of the test's own, as another engine's would be).
class HeldDatabase final : public server::Database {
 public:
  HeldDatabase(std::filesystem::path file, HeldStore*& store) : file_(std::move(file)), store_(store) {}
  std::unique_ptr<server::DatabaseLock> LockForServer() override { return nullptr; }
  std::unique_ptr<server::Store> OpenStore() override {
    auto held = std::make_unique<HeldStore>(std::make_unique<server::SqliteStore>(file_));
    store_ = held.get();
    return held;
  }
  int64_t ExportPlayers(std::ostream&) override { throw std::logic_error("not here"); }
  server::PlayersImported ImportPlayers(std::istream&, bool) override { throw std::logic_error("not here"); }
  std::string Display() const override { return "held:" + file_.string(); }

 private:
  std::filesystem::path file_;
  HeldStore*& store_;
};

TEST(GroupCommitOverLoopbackTest, AReadIsAnsweredWhileAScoreWaitsForItsCommitAndTheScoreOnlyOnceStored) {
  TempFolder dir;
  server::Settings settings = TestSettings(dir);
  const auto file = dir / "rating.db";
  settings.databasePath = "held://rating";
  HeldStore* store = nullptr;
  server::RatingServer server(
      settings, std::make_shared<server::SystemClock>(),
      [&](const server::Settings&) { return std::make_unique<HeldDatabase>(file, store); });
  const uint16_t port = server.Start();
  ASSERT_NE(store, nullptr);
  BlockingHubClient writer(HubUrl(port));
  BlockingHubClient reader(HubUrl(port));
  writer.Invoke("Registration", json::array({UserText("writer")}));
  reader.Invoke("Registration", json::array({UserText("reader")}));
  const auto stored = [&] {
    for (const auto& p : server::SqliteStore(file).LoadPlayers())
      if (p.guid == "writer") return p.score;
    return int64_t{-1};
  };

  store->Hold();
  writer.Socket().Send(json{{"type", 1},
                            {"invocationId", "s"},
                            {"target", "SetScore"},
                            {"arguments", json::array({UserText("writer", 77), CheckValue(77)})}}
                           .dump() +
                       "\x1e");
  ASSERT_TRUE(store->WaitArrived(3));  // the two registrations, then the score
  EXPECT_EQ(reader.Invoke("GetRating", json::array({UserText("reader")}))["result"], 2);
  EXPECT_EQ(reader.Invoke("GetScore", json::array({UserText("writer")}))["result"], 77);
  EXPECT_EQ(reader.Invoke("GetTop10Scores", json::array())["result"][0], 77.0);
  // The writer's own read, sent after the score, is answered first: the score is not, yet.
  const auto next = [&] { return Record(writer.Socket().Read()); };
  writer.Socket().Send(json{{"type", 1},
                            {"invocationId", "g"},
                            {"target", "GetAttemps"},
                            {"arguments", json::array({UserText("writer")})}}
                           .dump() +
                       "\x1e");
  EXPECT_EQ(next(), (json{{"type", 3}, {"invocationId", "g"}, {"result", 5}}));
  EXPECT_EQ(stored(), 0);

  store->Release();
  EXPECT_EQ(next(), (json{{"type", 3}, {"invocationId", "s"}}));
  EXPECT_EQ(stored(), 77);
}

}  // namespace

// One player's write refused as written by another server meanwhile leaves its batch; the other
// writes of that batch are stored whole, a new player's name and its kept score included.
TEST_F(GroupCommitTest, AWriteRefusedAsChangedElsewhereLeavesTheRestOfItsBatchWhole) {
  rating->Registration(Player("first"));
  rating->Registration(Player("raced"));
  const int64_t racedId = OnDisk("raced").id;
  store->Hold();
  std::mutex mutex;
  std::condition_variable answered;
  std::map<std::string, std::exception_ptr> answers;
  auto answer = [&](const std::string& what) {
    return [&, what](const std::exception_ptr& error) {
      const std::lock_guard lock(mutex);
      answers[what] = error;
      answered.notify_all();
    };
  };
  rating->ReduceAttempt(Player("first"), answer("first"));
  ASSERT_TRUE(store->WaitArrived(3));  // two registrations, then the held commit
  store->RefuseNext(std::make_exception_ptr(server::PlayerChangedElsewhere("written elsewhere", racedId)));
  rating->ReduceAttempt(Player("raced"), answer("raced"));
  server::PlayerText fresh = Player("fresh", 70);
  fresh.name = "Fresh Name";
  rating->Registration(fresh, answer("fresh"));
  store->Release();
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(answered.wait_for(lock, std::chrono::seconds(10), [&] { return answers.size() == 3; }));
  }
  EXPECT_FALSE(answers["first"]);
  ASSERT_TRUE(answers["raced"]);
  EXPECT_THROW(std::rethrow_exception(answers["raced"]), server::HubError);
  EXPECT_FALSE(answers["fresh"]);
  EXPECT_EQ(OnDisk("raced").attempts, 5);
  const server::PlayerRecord stored = OnDisk("fresh");
  EXPECT_EQ(stored.name, "Fresh Name");
  ASSERT_EQ(stored.credits.size(), 1u);
  EXPECT_EQ(stored.credits[0].fixedPoints, 70);
}
