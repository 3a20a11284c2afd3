/*
 * Puts a GameManager test on a bench where a whole flow can be driven by hand. SetUp resets the
 * engine, log, prefs and settings, which are reached through static calls and so outlive one test,
 * and scripts the hub, but builds no scene. A test may then change answers or prefs before it
 * calls Build, LaterLaunch or MenuOpen. After that it raises an event, the flow calls the hub, the
 * answers wait on the dispatcher's queue, and Settle steps frames until that queue is empty.
 * Assertions read the interface, the prefs, the animator histories and the hub's recorded calls.
 */
#pragma once
// A small hand-made scene around one GameManager: the real UIController with an
// animator on every panel, the real question bank, quiz view and sound
// controller, a scripted hub and in-memory prefs. Frames are stepped with a
// fixed time step; the one-second timer is slowed right down and tests tick it
// themselves with Tick().

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/SoundController.h"
#include "engine/Animator.h"
#include "engine/AudioBackend.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Dispatcher.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/InputField.h"
#include "engine/Lifecycle.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "game/GameManager.h"
#include "localisation/LangSystem.h"
#include "quiz/Quiz.h"
#include "quiz/QuizView.h"
#include "runner/Run.h"
#include "scenes/ContentLayout.h"
#include "screens/UIController.h"
#include "shared/BuildSettings.h"
#include "shared/Statistic.h"
#include "tests/support/FakeHubConnection.h"

namespace gametest {

// The development payload key the tests encrypt with (32 lowercase hex characters).
inline constexpr std::string_view kTestKey = "0123456789abcdef0123456789abcdef";

class GameManagerTest : public ::testing::Test {
 protected:
  using Ui = screens::UIController;

  // No scene is built here, so a test can still replace a scripted answer or store a pref that the
  // launch will read.
  void SetUp() override {
    engine::Engine::Reset();
    engine::Log::Clear();
    engine::Prefs::OpenInMemory();
    audio = &engine::AudioBackend::UseNull();
    shared::BuildSettings settings;
    settings.payloadKey = std::string(kTestKey);
    settings.hubUrl = "http://127.0.0.1:1/hello";
    // The settings go in before a test builds its scene, so the GameManager finds the key that the
    // tests themselves encrypt and decrypt with.
    shared::BuildSettings::Set(settings);
    ScriptServer();
  }

  void TearDown() override {
    // The log is printed for a failed test only, which keeps passing runs quiet.
    if (HasFailure()) {
      for (const auto& line : engine::Log::Lines()) {
        std::cerr << "log: " << line << "\n";
      }
    }
    // TearDown runs before the fixture is destroyed, so the hub that the GameManager points to
    // still exists while the engine is reset.
    engine::Engine::Reset();
    shared::BuildSettings::Reset();
  }

  // A server with 250 players, this one 15th, 3 attempts, a tournament of 90,061 s left.
  void ScriptServer() {
    // The kind of each answer matters as well as its value: this one is the text "true", while
    // CheckWinner and GetAccess answer with real booleans. A test overrides an entry by calling
    // Answer again with the same name.
    hub.Answer("CheckUser", "true");
    hub.Answer("GetRating", 15);
    hub.Answer("CountUsers", 250.0);
    hub.Answer("TOPScore", 300.0);
    hub.Answer("GetTop10Scores", std::vector<float>{900, 800, 700, 600, 500, 450, 400, 350, 320, 300});
    hub.Answer("GetAttemps", 3);
    // In milliseconds: 90,061,000 / 1000 = 90,061 s = 86,400 + 3,600 + 60 + 1, which is one day,
    // one hour, one minute and one second.
    hub.Answer("GetTime", 90061000u);
    hub.Answer("GetTimeForAttempts", 2500);
    hub.Answer("CheckWinner", false);
    hub.Answer("GetAdsAttemps", 2);
    hub.Answer("GetMaxAddsAttempts", 3);
    hub.Answer("GetScore", 0);
    hub.Answer("GetAccess", true);
    hub.Answer("GetChampionshipStatus", false);
  }

  // Builds the scene; components wake when it is built and start in the first frame.
  void Build() {
    // The batch lives until Build returns, so the references assigned below are in place when the
    // components wake. Without it a component would wake inside AddComponent, with its references
    // still null.
    engine::AwakeBatch batch;
    const scenes::ContentLayout content = scenes::BuildContentLayout();
    sound = content.SoundController;

    auto& uiObject = engine::GameObject::Create("UIController");
    ui = &uiObject.AddComponent<Ui>();
    // BuildInterface writes through the ui member, so ui has to be assigned before this call.
    BuildInterface(uiObject);

    quizBank = &engine::GameObject::Create("Quiz").AddComponent<quiz::Quiz>();
    view = &engine::GameObject::Create("QuizView").AddComponent<quiz::QuizView>();
    view->UIController = ui;
    runner = &engine::GameObject::Create("Runner").AddComponent<runner::Run>();

    auto& gmObject = engine::GameObject::Create("GameManager");
    gm = &gmObject.AddComponent<game::GameManager>();
    gm->UIController = ui;
    gm->Run = runner;
    gm->QuizView = view;
    gm->Quiz = quizBank;
    gm->SoundController = sound;
    // The GameManager borrows the fixture's hub. The hub survives Engine::Reset, so a test that
    // rebuilds the scene in a loop keeps the answers it has scripted.
    gm->hubConnection = &hub;
    gm->tickInterval = std::chrono::hours(24);  // ticks come from Tick()

    // The two controllers refer to each other, so this half of the link has to wait until gm
    // exists.
    ui->GameManager = gm;
    ui->Quiz = quizBank;
    ui->SoundController = sound;
  }

  // A later launch: the greeting was seen before.
  void LaterLaunch() {
    // Stored before Build, so the value is already there when the GameManager wakes.
    engine::Prefs::SetInt(game::GameManager::kFirstLanguageKey, 1);
    Build();
  }

  // A later launch that has reached the open menu.
  void MenuOpen() {
    LaterLaunch();
    // Build alone runs no frame; this one starts the components, and settling it lets the launch
    // calls finish.
    Frame();
    ASSERT_TRUE(gm->chikibamboni);
    // Forgets the launch calls, so a test counts only the calls it causes itself.
    hub.ClearCalls();
  }

  // Steps frames without settling, so answers may still be waiting when it returns.
  static void Frames(int count, float dt = 0.1f) {
    for (int i = 0; i < count; ++i) {
      engine::Engine::Tick(dt);
    }
  }
  // Frames of 1/60 s until no answer waits on the main-thread queue: each awaited
  // call resumes its flow in a frame's dispatch, as on the phone, so a flow of n
  // calls the hub answers at once takes n frames. Returns the frames it took.
  static int Settle() {
    constexpr int kMaxFrames = 1000;
    int frames = 0;
    // A call the script holds back puts no answer on the queue, so Settle returns with that flow
    // still suspended. The frame limit stops a flow that keeps queueing work from hanging the
    // test. Engine time does pass here: six frames add 0.1 s.
    while (frames < kMaxFrames && engine::Dispatcher::Main().Pending() > 0) {
      engine::Engine::Tick(kSettleFrame);
      ++frames;
    }
    return frames;
  }
  static constexpr float kSettleFrame = 1.0f / 60.0f;
  // One frame, then everything it set off that the hub answers at once.
  static void Frame(float dt = 0.1f) {
    Frames(1, dt);
    Settle();
  }
  static void RunFor(float seconds, float dt = 0.1f) {
    // Rounding keeps a quotient just under a whole number from losing a frame: 1 s at 0.1 s is ten
    // frames.
    Frames(static_cast<int>(std::lround(seconds / dt)), dt);
  }

  // One tick of the rating timer, run on the main thread in the next frame.
  void Tick() {
    // Calls the timer's handler directly, in place of the slowed timer. The frame that follows
    // runs the queued work and settles the calls it makes.
    gm->OnTempEvent(nullptr, game::ElapsedEventArgs{});
    Frame();
  }

  // Times a trigger was fired, or a state played, on a panel.
  static int Fired(const engine::Animator* panel, std::string_view name) {
    // Counts over the panel's whole history since the scene was built, so a second firing is
    // expected as 2, not as another 1. Ignored triggers count too: what is tested is that the
    // controller asked, not that the animator changed state.
    int count = 0;
    for (const auto& entry : panel->history()) {
      using Kind = engine::Animator::Entry::Kind;
      if ((entry.kind == Kind::Trigger || entry.kind == Kind::Ignored || entry.kind == Kind::Play) &&
          entry.name == name) {
        ++count;
      }
    }
    return count;
  }
  static int Fired(const engine::GameObject* object, std::string_view name) {
    // The object must carry an Animator, since the result of the lookup is used without a check.
    return Fired(object->GetComponent<engine::Animator>(), name);
  }

  // The record's JSON text sent as the first argument of a call.
  static nlohmann::json RecordOf(const testsupport::FakeHubConnection::Call& call) {
    // The argument is a JSON string that itself holds JSON text, hence the second parse. A missing
    // or non-text argument throws and fails the test.
    return nlohmann::json::parse(call.arguments.at(0).get<std::string>());
  }

  testsupport::FakeHubConnection hub;
  engine::NullAudioBackend* audio = nullptr;
  // The scene pointers own nothing. They are null until Build, and each rebuild points them at the
  // new scene, so a pointer copied before Engine::Reset must not be used after it.
  game::GameManager* gm = nullptr;
  Ui* ui = nullptr;
  quiz::Quiz* quizBank = nullptr;
  quiz::QuizView* view = nullptr;
  runner::Run* runner = nullptr;
  audio::SoundController* sound = nullptr;

 private:
  // Each table pairs an object name with a pointer to the UIController member it fills, so a new
  // field needs one new row. A field left out of the tables keeps whatever UIController gives it.
  void BuildInterface(engine::GameObject& root) {
    const auto child = [&root](std::string_view name) -> engine::GameObject& {
      return engine::GameObject::Create(std::string(name), root);
    };
    struct PanelField {
      std::string_view name;
      engine::Animator* Ui::*field;
    };
    // The names matter beyond the log: the result panel test finds the expected panel by comparing
    // its object's name with this text.
    const PanelField panels[] = {
        {"StartBack", &Ui::StartBack},
        {"NewStartPanel", &Ui::NewStartPanel},
        {"PrivetFirst", &Ui::PrivetFirst},
        {"LanguagePanel", &Ui::LanguagePanel},
        {"InfoPanel", &Ui::InfoPanel},
        {"Rules", &Ui::Rules},
        {"Top10Sheet", &Ui::Top10Sheet},
        {"Attempts", &Ui::Attempts},
        {"VideoPlayer", &Ui::VideoPlayer},
        {"WrongVersionApp", &Ui::WrongVersionApp},
        {"ServerIsOff", &Ui::ServerIsOff},
        {"BlockCanvas", &Ui::BlockCanvas},
        {"VictorineZone", &Ui::VictorineZone},
        {"Timer", &Ui::Timer},
        {"ScoreZone", &Ui::ScoreZone},
        {"Result", &Ui::Result},
        {"ResultRecord", &Ui::ResultRecord},
        {"ResultRecordTop10", &Ui::ResultRecordTop10},
        {"Ocenka", &Ui::Ocenka},
        {"SendPobeda", &Ui::SendPobeda},
        {"SendPobedaSecond", &Ui::SendPobedaSecond},
        {"MainCamera", &Ui::MainCamera},
    };
    for (const auto& panel : panels) {
      // The dot binds tighter than ->*, so this reads as ui->*(panel.field) and assigns the member
      // chosen by the row.
      ui->*panel.field = &child(panel.name).AddComponent<engine::Animator>();
    }

    struct GroupField {
      std::string_view name;
      engine::CanvasGroup* Ui::*field;
    };
    const GroupField groups[] = {{"CanvasStartBack", &Ui::CanvasStartBack},
                                 {"CanvasScoreZone", &Ui::CanvasScoreZone},
                                 {"CanvasVictorineZone", &Ui::CanvasVictorineZone}};
    for (const auto& group : groups) {
      ui->*group.field = &child(group.name).AddComponent<engine::CanvasGroup>();
    }

    struct ObjectField {
      std::string_view name;
      engine::GameObject* Ui::*field;
    };
    const ObjectField objects[] = {
        {"ZumiIdle", &Ui::ZumiIdle},
        {"RunnerZumi", &Ui::RunnerZumi},
        {"House", &Ui::House},
        {"Spruces", &Ui::Spruces},
        {"FirstVoprosTrigger", &Ui::FirstVoprosTrigger},
        {"LoadServer", &Ui::LoadServer},
        {"Oshibka", &Ui::Oshibka},
        {"BedaSinternetom", &Ui::BedaSinternetom},
        {"BedaSinternetom2", &Ui::BedaSinternetom2},
        {"ButtonOfCLoseAdd", &Ui::ButtonOfCLoseAdd},
        {"AttemtsOfAddObject", &Ui::AttemtsOfAddObject},
        {"AttemtsOfAddObject2", &Ui::AttemtsOfAddObject2},
    };
    for (const auto& object : objects) {
      ui->*object.field = &child(object.name);
    }
    // Of the plain objects above, these two are given an Animator, which the GameObject overload
    // of Fired needs.
    ui->BedaSinternetom->AddComponent<engine::Animator>();
    ui->RunnerZumi->AddComponent<engine::Animator>();
    // Both start hidden, so finding one active later means that something switched it on.
    ui->Oshibka->SetActive(false);
    ui->BedaSinternetom2->SetActive(false);

    struct TextField {
      std::string_view name;
      engine::Text* Ui::*field;
    };
    const TextField texts[] = {
        {"RatingInMenu", &Ui::RatingInMenu},
        {"RatingInRestartMenu", &Ui::RatingInRestartMenu},
        {"Temp", &Ui::Temp},
        {"PositionCountResult", &Ui::PositionCountResult},
        {"YourPlace", &Ui::YourPlace},
        {"BestRatingInMenu", &Ui::BestRatingInMenu},
        {"BestRatingInRestartMenuResult", &Ui::BestRatingInRestartMenuResult},
        {"BestRatingInRestartMenuResultRecord", &Ui::BestRatingInRestartMenuResultRecord},
        {"ScoreRecordCount", &Ui::ScoreRecordCount},
        {"RecordInTOP10", &Ui::RecordInTOP10},
        {"CurrentRatingInGame", &Ui::CurrentRatingInGame},
        {"CurrentRatingInRestartMenuResult", &Ui::CurrentRatingInRestartMenuResult},
        {"DoHalyavnoyPizzaCountInMenu", &Ui::DoHalyavnoyPizzaCountInMenu},
        {"DoHalyavnoyPizzaCountResult", &Ui::DoHalyavnoyPizzaCountResult},
        {"DoHalyavnoyPizzaCountResultRecord", &Ui::DoHalyavnoyPizzaCountResultRecord},
        {"DoHalyavnoyPizzaCountInGame", &Ui::DoHalyavnoyPizzaCountInGame},
        {"AtemmptsInMenu", &Ui::AtemmptsInMenu},
        {"TimerToDayZ", &Ui::TimerToDayZ},
        {"TimerToDayZInTopTen", &Ui::TimerToDayZInTopTen},
        {"timetoattemption", &Ui::timetoattemption},
        {"BlaBlaBla", &Ui::BlaBlaBla},
        {"AttemtsOfAddCount", &Ui::AttemtsOfAddCount},
        {"AttemtsOfAddCount2", &Ui::AttemtsOfAddCount2},
        {"FirstPlaceScores", &Ui::FirstPlaceScores},
        {"SecondPlaceScores", &Ui::SecondPlaceScores},
        {"ThirdPlaceScores", &Ui::ThirdPlaceScores},
        {"FourthPlaceScores", &Ui::FourthPlaceScores},
        {"FivethPlaceScores", &Ui::FivethPlaceScores},
        {"SixthPlaceScores", &Ui::SixthPlaceScores},
        {"SeventhPlaceScores", &Ui::SeventhPlaceScores},
        {"EightPlaceScores", &Ui::EightPlaceScores},
        {"NinethPlaceScores", &Ui::NinethPlaceScores},
        {"TenthPlaceScores", &Ui::TenthPlaceScores},
        {"PlaceInVictorineZOne", &Ui::PlaceInVictorineZOne},
        {"VictorineScoreTablerText", &Ui::VictorineScoreTablerText},
        {"NameOfWinner", &Ui::NameOfWinner},
        {"TownOfWinner", &Ui::TownOfWinner},
        {"NumberOfWinner", &Ui::NumberOfWinner},
    };
    for (const auto& text : texts) {
      ui->*text.field = &child(text.name).AddComponent<engine::Text>();
    }
    ui->Left = &child("Left").AddComponent<engine::Image>();
    ui->Right = &child("Right").AddComponent<engine::Image>();

    ui->Pobeda = &child("Pobeda").AddComponent<engine::Button>();
    // Starts disabled, so the winner tests can tell that a frame with WinnerYes set is what
    // enables it.
    ui->Pobeda->interactable = false;
    ui->ReconnectButton = &child("ReconnectButton").AddComponent<engine::Button>();
    ui->WatchAdd = &child("WatchAdd").AddComponent<engine::Button>();
    ui->NameOfWinnerField = &child("NameOfWinnerField").AddComponent<engine::InputField>();
    ui->TownOfWinnerField = &child("TownOfWinnerField").AddComponent<engine::InputField>();
    ui->NumberOfWinnerField = &child("NumberOfWinnerField").AddComponent<engine::InputField>();
    // The toggle keeps its default state here; the form tests set isOn themselves before sending.
    ui->Politic = &child("Politic").AddComponent<engine::Toggle>();
  }
};

}  // namespace gametest
