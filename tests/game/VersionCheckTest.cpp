/*
 * Runs the play button's version check against a real HTTP client and a loopback server, from the
 * press to the start event or the update panel. The server's reply is set first, then play is
 * pressed and engine frames are stepped until the request routine has ended, because the answer
 * arrives in real time while routines advance only with frames. What follows is read from trigger
 * histories, the stored reply and a counter on the start event. The installed version lives in the
 * preferences and the attempts in a static count, so both are set before every test. The parsing
 * rules for the reply are checked apart, without engine or server.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Flows.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "game/GameManager.h"
#include "net/HttpClient.h"
#include "screens/GameController.h"
#include "screens/UIController.h"
#include "shared/BuildSettings.h"
#include "LoopbackHttpServer.h"

namespace {

using screens::UIController;

// The game controller as the screen asks it: the server has let the player in,
// no connection stands, and the attempts are the class-level count.
class OpenMenuGame final : public screens::GameController {
 public:
  // Read from the static count at each call, so a test can change the attempts after the fixture
  // has been set up.
  std::int32_t AttemptsLeft() const override { return game::GameManager::Attempts; }
  bool ConnectionIs(net::HubConnectionState /*state*/) const override { return false; }
  bool AccessGranted() const override { return true; }
  void StartServer() override {}
  runner::NewMoveimentPlatform* Track() const override { return nullptr; }
};

// The controller with the panels the check touches, against a real HTTP client.
class VersionCheckTest : public ::testing::Test {
 protected:
  // The engine is reset before any object is created, and the preferences are kept in memory, so
  // neither earlier objects nor saved values reach the test.
  void SetUp() override {
    engine::Engine::Reset();
    engine::Prefs::OpenInMemory();
    engine::Log::Clear();
    // Replies are weighed against this 3: a 4 asks for the update, while a 3 or a 2 lets the game
    // start.
    engine::Prefs::SetInt("VersionOfApp", 3);  // as the game controller writes it
    game::GameManager::Attempts = 2;
    ui = &engine::GameObject::Create("UIController").AddComponent<UIController>();
    ui->WrongVersionApp = &Panel("WrongVersionApp");
    ui->StartBack = &Panel("StartBack");
    ui->Attempts = &Panel("Attempts");
    ui->CanvasStartBack = &engine::GameObject::Create("CanvasStartBack").AddComponent<engine::CanvasGroup>();
    ui->WebService = &http;
    // Only the base address is set; the controller adds /weatherforecast/versionofapp itself, as
    // the recorded path shows.
    ui->ServerAddress = server.BaseUrl();
    ui->GameManager = &game;
    ui->StartGame += [this] { ++starts; };
  }
  // Runs before the fixture's members are destroyed, so the engine is reset while the client and
  // the game that the controller points to still exist. The attempts are static and would
  // otherwise carry over into the next test.
  void TearDown() override {
    engine::Engine::Reset();
    game::GameManager::Attempts = 0;
  }

  static engine::Animator& Panel(const char* name) {
    return engine::GameObject::Create(name).AddComponent<engine::Animator>();
  }

  // Presses play and steps frames until the request has been answered and handled,
  // then one more second of game time for the start's routines.
  void PressPlayAndSettle() {
    ui->StartTheGame();
    // The sleep gives the server real time to answer, and the tick lets the waiting routine notice
    // it. With 500 rounds of 5 ms the wait is at least 2.5 seconds before giving up, yet only half
    // a second of game time passes.
    for (int i = 0; i < 500 && engine::Flows::CountFor(*ui) > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      engine::Engine::Tick(0.001f);
    }
    // A fatal failure here leaves this helper only; the calling test carries on with its own
    // checks.
    ASSERT_EQ(engine::Flows::CountFor(*ui), 0u) << "the request never finished";
    for (int i = 0; i < 100; ++i) engine::Engine::Tick(0.01f);
  }

  // Members are destroyed in reverse order, so the client goes before the server it talks to.
  testsupport::LoopbackHttpServer server;
  net::HttpClient http;
  OpenMenuGame game;
  UIController* ui = nullptr;
  int starts = 0;
};

// One server reply and what must come of it. The two flags are not opposites: both are false when
// the body holds no version number, and then the screen must stay as it was.
struct ReplyCase {
  const char* name;
  int status;
  const char* body;
  bool updateRequired;
  bool starts;
};

// Adds the parameter to the same fixture, so the reply cases and the plain tests share one setup.
class VersionReplyTest : public VersionCheckTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(VersionReplyTest, TheReplyDecidesTheStart) {
  const ReplyCase& c = GetParam();
  server.Respond(c.status, c.body);
  PressPlayAndSettle();
  // Comparing the whole list also proves that one press sends exactly one request.
  EXPECT_EQ(server.Paths(), std::vector<std::string>{"/weatherforecast/versionofapp"});
  // The body is kept as received, with line breaks and sign, even when no number can be read from
  // it.
  EXPECT_EQ(ui->FromGet, c.body);
  EXPECT_EQ(ui->WrongVersionApp->TriggerCount("on"), c.updateRequired ? 1 : 0);
  EXPECT_EQ(starts, c.starts ? 1 : 0);
  if (c.updateRequired) {
    EXPECT_EQ(ui->StartBack->lastTrigger(), "off");
    EXPECT_FALSE(ui->CanvasStartBack->interactable);
  }
  // With neither an update nor a start, the menu must still be open and clickable, so that the
  // player can press play again.
  if (!c.updateRequired && !c.starts) {  // nothing on screen changed
    EXPECT_TRUE(ui->StartBack->history().empty());
    EXPECT_TRUE(ui->CanvasStartBack->interactable);
  }
}

// The padded reply " +4 \r\n" reads as 4, which is above 3, so the update panel opens; "3\n" reads
// as 3 and starts. A page of HTML or an empty body gives no number and does nothing. The status is
// not looked at: a 500 with the body 4 still asks for the update. The last argument turns each
// case's name into the test's suffix, so the names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Replies, VersionReplyTest,
    ::testing::Values(ReplyCase{"Same", 200, "3", false, true}, ReplyCase{"Newer", 200, "4", true, false},
                      ReplyCase{"Older", 200, "2", false, true},
                      ReplyCase{"LineBreak", 200, "3\n", false, true},
                      ReplyCase{"Padded", 200, " +4 \r\n", true, false},
                      ReplyCase{"NotANumber", 200, "<html>Bad gateway</html>", false, false},
                      ReplyCase{"Empty", 200, "", false, false},
                      ReplyCase{"ErrorStatusStillRead", 500, "4", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VersionCheckTest, ANetworkFailureChangesNothingAndRaisesNothing) {
  // A port with no listener makes the request fail without any reply, unlike an error status,
  // which still has a body to read.
  ui->ServerAddress = "http://127.0.0.1:" + std::to_string(testsupport::LoopbackHttpServer::ClosedPort());
  // A marker from before the press shows that a failed request leaves the last reply in place
  // instead of clearing it.
  ui->FromGet = "before";
  PressPlayAndSettle();
  EXPECT_EQ(ui->FromGet, "before");
  EXPECT_EQ(starts, 0);
  EXPECT_TRUE(ui->WrongVersionApp->history().empty());
  EXPECT_TRUE(ui->StartBack->history().empty());
  EXPECT_TRUE(ui->Attempts->history().empty());
}

TEST_F(VersionCheckTest, WithNoAttemptsLeftTheStartOpensTheOutOfAttemptsPanel) {
  // Replaces the 2 attempts from the setup. The version matches, so it is the attempts alone that
  // turn the start into the panel.
  game::GameManager::Attempts = 0;
  server.Respond(200, "3");
  PressPlayAndSettle();
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(ui->Attempts->TriggerCount("on"), 1);
}

TEST_F(VersionCheckTest, TheUpdatePanelClosesAndThePlayButtonAsksAgain) {
  server.Respond(200, "4");
  PressPlayAndSettle();
  ui->WrongVersionAppOff();
  EXPECT_EQ(ui->WrongVersionApp->lastTrigger(), "off");
  EXPECT_EQ(ui->StartBack->lastTrigger(), "on");
  EXPECT_TRUE(ui->CanvasStartBack->interactable);
  // The second press has to ask the server again and not reuse the first answer: two paths are
  // recorded, and the one start comes from the second reply.
  server.Respond(200, "3");
  PressPlayAndSettle();
  EXPECT_EQ(server.Paths().size(), 2u);
  EXPECT_EQ(starts, 1);
}

TEST_F(VersionCheckTest, InStoreOpensTheStorePage) {
  shared::BuildSettings settings = shared::BuildSettings::Current();
  settings.storePage = "https://store.example/zumi";
  shared::BuildSettings::Set(settings);
  ui->InStore();
  // The settings are shared by the whole process, so they are put back before the check, whatever
  // its outcome.
  shared::BuildSettings::Reset();
  EXPECT_EQ(engine::Application::openedUrls(), std::vector<std::string>{"https://store.example/zumi"});
}

TEST_F(VersionCheckTest, ACallBackThatThrowsIsLoggedAndTheReplyKept) {
  server.Respond(200, "7");
  // Starts the request routine directly with a handler of its own, so the normal version handling
  // stays out of the way. The exception must end up in the log and not escape through the engine's
  // tick.
  ui->StartFlow(ui->GetRequest(server.BaseUrl() + "/weatherforecast/versionofapp",
                               [](const std::string&) { throw std::runtime_error("broken handler"); }));
  for (int i = 0; i < 500 && engine::Flows::CountFor(*ui) > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    engine::Engine::Tick(0.001f);
  }
  // The reply is still stored although the handler threw.
  EXPECT_EQ(ui->FromGet, "7");
  EXPECT_TRUE(engine::Log::Contains("broken handler"));
}

TEST(VersionParseTest, AcceptsADecimalIntWithWhiteSpaceAndASign) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  // The number must fill the whole text apart from white space around it and one sign, so "3 4",
  // "3.0" and "+-3" give nothing. Leading zeros stay decimal: "007" is 7. The largest int,
  // 2147483647, is accepted, and one more gives no value instead of wrapping round.
  const Case cases[] = {
      {"3", 3},
      {"3\n", 3},
      {"\t 12 \r\n", 12},
      {"+4", 4},
      {"-1", -1},
      {"007", 7},
      {"2147483647", 2147483647},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"3.0", std::nullopt},
      {"3 4", std::nullopt},
      {"+", std::nullopt},
      {"+-3", std::nullopt},
      {"0x10", std::nullopt},
      {"2147483648", std::nullopt},
      {"v3", std::nullopt},
      {"3a", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(UIController::ParseVersion(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
