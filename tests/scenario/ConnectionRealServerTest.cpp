// The main story once against the real rating server over loopback: scene 0
// with the game's own HubConnection talking to an in-process zumi-server with
// a fresh database. Launch, registration and menu, a run, its end with the
// encrypted score accepted by the server, and home.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "game/GameManager.h"
#include "net/HubConnection.h"
#include "quiz/QuizView.h"
#include "scenes/InterfaceLayout.h"
#include "scenes/MainScene.h"
#include "screens/UIController.h"
#include "server/RatingServer.h"
#include "shared/BuildSettings.h"
#include "shared/Statistic.h"
#include "tests/support/AwaitFuture.h"
#include "tests/support/SceneFixture.h"
#include "datamodel/User.h"

namespace {

using game::GameManager;
using scenes::InterfaceNames;
using shared::Statistic;

// A database folder of the test's own, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() / ("zumi-game-" + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class ConnectionRealServerTest : public ::testing::Test {
 protected:
  ConnectionRealServerTest() : key_(shared::BuildSettings::LoadDefault().payloadKey) {
    server::Settings settings;
    settings.listenHost = "127.0.0.1";
    settings.listenPort = 0;
    settings.databasePath = (folder_.path() / "rating.db").string();
    settings.payloadKey = key_;
    settings.ioThreads = 1;
    // The run below is given its points directly, faster than play could earn them.
    settings.plausibilityEnabled = false;
    server_ = std::make_unique<server::RatingServer>(settings);
    server_->Start();
    hub_ = std::make_unique<net::HubConnection>(server_->Url() + "/hello");
    scene_ = std::make_unique<testsupport::SceneFixture>();
  }

  ~ConnectionRealServerTest() override {
    scene_.reset();  // the scene first: its components hold the connection
    hub_.reset();
    server_->Stop();
  }

  void Load() {
    scene_->PrepareLaterLaunch();
    shared::BuildSettings settings = shared::BuildSettings::Current();
    settings.payloadKey = key_;
    shared::BuildSettings::Set(settings);
    scenes::MainScene::Register({hub_.get(), &scene_->http});
    engine::SceneManager::LoadScene(scenes::MainScene::BuildIndex);
  }

  // Frames of 1/60 s, at most about as fast as real time allows the server to
  // answer, until `condition` holds or `realSeconds` have passed.
  bool RunUntil(const std::function<bool()>& condition, double realSeconds = 10.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
      if (condition()) return true;
      scene_->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
  }
  void RunFor(float gameSeconds) {
    for (int i = 0, n = static_cast<int>(gameSeconds * 60); i < n; ++i) {
      scene_->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  GameManager& Game() const { return *scene_->gameManager(); }
  screens::UIController& Ui() const { return *scene_->uiController(); }
  int RecordPanels() const {
    return Ui().ResultRecord->TriggerCount("on") + Ui().ResultRecordTop10->TriggerCount("on");
  }

  TempFolder folder_;
  std::string key_;
  std::unique_ptr<server::RatingServer> server_;
  std::unique_ptr<net::HubConnection> hub_;
  std::unique_ptr<testsupport::SceneFixture> scene_;
};

TEST_F(ConnectionRealServerTest, LaunchPlayScoreAndComeHome) {
  ASSERT_FALSE(key_.empty()) << "the development settings carry the payload key";
  Load();

  // Launch: connected, registered under a new identifier, menu open.
  ASSERT_TRUE(RunUntil([&] { return Game().chikibamboni; }));
  EXPECT_EQ(net::ToString(hub_->State()), "Connected");
  EXPECT_EQ(engine::Prefs::GetString(GameManager::kGuidKey).size(), 36u);
  EXPECT_FALSE(scene_->LogContains(GameManager::kNoConnectionLog));
  ASSERT_TRUE(RunUntil([&] { return Game().temp7 != nullptr; }));  // the first fetch is done
  EXPECT_EQ(GameManager::Attempts, 5);
  EXPECT_EQ(Ui().RatingInMenu->text, "1 из 1");
  EXPECT_GT(Game().time, 0u);
  EXPECT_EQ(Game().time % 1000u, 0u);

  // A run: the server spends an attempt before the track moves.
  ASSERT_TRUE(scene_->Tap(InterfaceNames::PlayButton));
  ASSERT_TRUE(RunUntil([] { return Statistic::isGameStart && Statistic::Speed > 0.0f; }));
  Game().GameScore.AddScore(120.0f, 1.0f);
  ASSERT_TRUE(RunUntil([&] { return scene_->quizView()->QuestionIsOn; }, 30.0));
  ASSERT_TRUE(scene_->TapAnswer(false));

  // The end: saved on the phone, accepted by the server (its answer to
  // "GetScore" is what the best-score display shows), a record panel.
  ASSERT_TRUE(RunUntil([&] { return RecordPanels() == 1 && Ui().BestRatingInMenu->text == "120"; }, 30.0));
  EXPECT_EQ(engine::Prefs::GetInt(GameManager::kBestScoreKey), 120);
  EXPECT_EQ(engine::Prefs::GetInt(GameManager::kAllScoreKey), 120);
  EXPECT_EQ(Ui().PositionCountResult->text, "1");
  ASSERT_TRUE(RunUntil([] { return !Statistic::isGameStart; }));
  EXPECT_EQ(GameManager::Attempts, 4);
  EXPECT_EQ(engine::Prefs::GetInt(GameManager::kFirstDeathKey),
            RecordPanels() == 1 && Ui().ResultRecord->TriggerCount("on") == 1 ? 1 : 0);

  // Home: the menu again, with the server's place.
  ASSERT_TRUE(scene_->WaitForResults());
  ASSERT_TRUE(scene_->Tap(InterfaceNames::HomeButton));
  ASSERT_TRUE(RunUntil([&] { return Ui().ZumiIdle->activeSelf(); }));
  RunFor(0.3f);
  EXPECT_EQ(Ui().RatingInMenu->text, "1 из 1");
  EXPECT_EQ(net::ToString(hub_->State()), "Connected");
  for (const auto& line : engine::Log::Lines()) {
    EXPECT_EQ(line.find("error"), std::string::npos) << line;
  }
}

// Every point counts once against the real server: a run that ends while the
// connection is down is kept on the phone, delivered at the next launch (its
// own "ReduceAttempt" paid for it) and never overwritten by the server's lower
// total; the next run adds to it.
TEST_F(ConnectionRealServerTest, ARunThatEndsOfflineCountsOnceAfterTheNextLaunch) {
  Load();
  ASSERT_TRUE(RunUntil([&] { return Game().chikibamboni && Game().temp7 != nullptr; }));
  const auto playRun = [&](float points, bool dropDuringTheRun) {
    const int panels = RecordPanels() + Ui().Result->TriggerCount("on");
    ASSERT_TRUE(scene_->Tap(InterfaceNames::PlayButton));
    ASSERT_TRUE(RunUntil([] { return Statistic::isGameStart && Statistic::Speed > 0.0f; }));
    Game().GameScore.AddScore(points, 1.0f);
    if (dropDuringTheRun) {
      ASSERT_TRUE(testsupport::AwaitFuture(hub_->Stop()));
    }
    ASSERT_TRUE(RunUntil([&] { return scene_->quizView()->QuestionIsOn; }, 30.0));
    ASSERT_TRUE(scene_->TapAnswer(false));
    ASSERT_TRUE(RunUntil([&] { return RecordPanels() + Ui().Result->TriggerCount("on") > panels; }, 30.0));
    ASSERT_TRUE(RunUntil([&] { return Ui().ScoreZone->IsInState("Shown"); }));
    RunFor(1.0f);
    ASSERT_TRUE(scene_->Tap(InterfaceNames::HomeButton));
    ASSERT_TRUE(RunUntil([&] { return Ui().ZumiIdle->activeSelf(); }));
    RunFor(1.0f);
  };
  const auto serverTotal = [&] {
    net::HubConnection reader(server_->Url() + "/hello");
    EXPECT_TRUE(testsupport::AwaitFuture(reader.Start()));
    ZumiDataModel::User user;
    user.guid = engine::Prefs::GetString(GameManager::kGuidKey);
    auto score = reader.Invoke<std::int32_t>("GetScore", user.ToJson());
    EXPECT_TRUE(testsupport::AwaitFuture(score));
    const int total = score.HasError() ? -1 : score.Value();
    (void)testsupport::AwaitFuture(reader.Stop());
    return total;
  };

  playRun(40.0f, false);
  EXPECT_EQ(serverTotal(), 40);
  playRun(80.0f, true);  // the connection is gone before the run ends
  EXPECT_EQ(serverTotal(), 40);
  EXPECT_EQ(engine::Prefs::GetInt(GameManager::kAllScoreKey), 120);

  // The next launch: the same phone, a new scene; the server knows of 40.
  engine::Engine::Reset();  // the old process ends; the phone's preferences stay
  Load();
  ASSERT_TRUE(RunUntil(
      [&] { return Game().chikibamboni && engine::Prefs::GetInt(GameManager::kUnsentScoreKey) == 0; }));
  EXPECT_EQ(serverTotal(), 120);
  EXPECT_EQ(engine::Prefs::GetInt(GameManager::kAllScoreKey), 120);
  playRun(10.0f, false);
  EXPECT_EQ(serverTotal(), 130);
}

}  // namespace
