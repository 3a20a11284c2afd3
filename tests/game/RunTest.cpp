// The runner: what leaving each kind of zone does, in which order, for each
// answer state; the crash routine; the class-level events.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/SoundController.h"
#include "engine/Animator.h"
#include "engine/AudioBackend.h"
#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "runner/Run.h"
#include "scenes/ContentLayout.h"
#include "scenes/TrackLayout.h"
#include "shared/Statistic.h"
#include "tests/game/QuizRig.h"

namespace {

using runner::Run;
using shared::Statistic;
using testsupport::QuizRig;

// The answer state with which the runner reaches a zone; None means that the question is shown but
// not tapped.
enum class Mark { None, Right, Wrong };

// Joins the quiz rig, the track and the sound controller around one runner. `events` holds the
// runner's class-level events in the order they were raised, so the tests can compare sequence as
// well as content.
class RunTest : public ::testing::Test {
 protected:
  // Two tests call this again for each table row, so it must start from nothing: the recorded
  // events are emptied and the engine reset. The exact event lists hold only if the subscriptions
  // of the round before are gone too.
  void SetUp() override {
    engine::Engine::Reset();
    engine::Prefs::OpenInMemory();
    audio = &engine::AudioBackend::UseNull();
    engine::Random::Seed(3);
    events.clear();
    entered.clear();
    {
      // One batch spans the three builders and the wiring between them, so the runner has its
      // view, sound and controller before the batch closes.
      engine::AwakeBatch batch;
      rig = QuizRig::Build();
      track = scenes::BuildTrackLayout();
      sound = scenes::BuildContentLayout().SoundController;
      track.Run->QuizView = rig.view;
      track.Run->SoundController = sound;
      track.Run->UIController = rig.ui;
    }
    Run::SoundOfDeath.Subscribe([this] { events.push_back("SoundOfDeath"); });
    Run::Death.Subscribe([this] { events.push_back("Death"); });
    Run::NewVopros.Subscribe([this] {
      // Noting the button state at the moment of the event shows whether the buttons are switched
      // on before or after it.
      events.push_back(rig.AnyButtonInteractable() ? "NewVopros(buttons on)" : "NewVopros(buttons off)");
    });
    Run::CheckArrived.Subscribe(
        [this](float speed) { events.push_back("CheckArrived " + std::to_string(speed)); });
    Run::ProvR.Subscribe([this] { events.push_back("ProvR"); });
    Run::ProvL.Subscribe([this] { events.push_back("ProvL"); });
    engine::Engine::Tick(1.0f / 60.0f);  // Start: the runner finds its parts and the first zone
  }
  void TearDown() override { engine::Engine::Reset(); }

  void Answer(Mark mark) {
    rig.Show("Столица Италии?", {"Рим", "Милан", "Турин"});
    if (mark == Mark::Right) rig.view->OnAnswerTapped(rig.ButtonShowing("Рим"));
    if (mark == Mark::Wrong) rig.view->OnAnswerTapped(rig.ButtonShowing("Милан"));
  }

  // A zone of that tag slides over the runner and off it again, through the physics step.
  void PassZone(const std::string& tag) {
    auto& zone = engine::GameObject::Create("Zone " + tag);
    zone.tag = tag;
    zone.transform().SetPosition({0.0f, 1.0f, 0.0f});
    auto& box = zone.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    // The box is one unit deep, so it covers the runner at z = 0 and is well clear of it at z =
    // -5.
    box.size = {4.0f, 4.0f, 1.0f};
    engine::Engine::Tick(1.0f / 60.0f);  // enter
    // A copy of the events so far lets a test tell what entering caused from what leaving caused.
    entered = events;
    zone.transform().SetPosition({0.0f, 1.0f, -5.0f});
    engine::Engine::Tick(1.0f / 60.0f);  // exit
  }

  std::vector<std::string> Clips() const {
    std::vector<std::string> clips;
    for (const auto& r : audio->records()) {
      // Only one-shot sounds count; other kinds of audio record are passed over.
      if (r.kind == engine::NullAudioBackend::Record::Kind::OneShot) clips.push_back(r.clip);
    }
    return clips;
  }

  engine::NullAudioBackend* audio = nullptr;
  QuizRig rig;
  scenes::TrackLayout track;
  audio::SoundController* sound = nullptr;
  std::vector<std::string> events;
  std::vector<std::string> entered;
};

TEST_F(RunTest, LeavingAZoneActsByItsTagAndTheAnswer) {
  struct Case {
    const char* tag;
    Mark mark;
    std::vector<std::string> events;
    const char* state;  // the runner's animator state afterwards
    std::optional<std::string> sound;
    bool gameStillOn;
    std::optional<bool> buttons;  // interactable afterwards; none: untouched
    bool randomNumbersOff;
  };
  // The same conversion as in the CheckArrived handler, so the texts match digit for digit:
  // "CheckArrived 3.000000".
  const std::string three = "CheckArrived " + std::to_string(3.0f);
  // With no answer the runner crashes as after a wrong one, but no clip plays and isGameStart
  // stays on. NewVopros raises its event first and then switches the buttons on; FirstVopros does
  // it the other way round. The tag must match in case, so "provr" does nothing.
  const Case cases[] = {
      {"ProvR", Mark::Right, {"ProvR", three}, "ObstacleR", "Sounds/CorrectAnswer", true, false, true},
      {"ProvL", Mark::Right, {"ProvL", three}, "OBSTACLELEFT", "Sounds/CorrectAnswer", true, false, true},
      {"ProvR",
       Mark::Wrong,
       {"SoundOfDeath", "Death"},
       "Bad Finish",
       "Sounds/IncorrectAnswer",
       false,
       false,
       true},
      {"ProvL",
       Mark::Wrong,
       {"SoundOfDeath", "Death"},
       "Bad Finish",
       "Sounds/IncorrectAnswer",
       false,
       false,
       true},
      {"ProvR", Mark::None, {"SoundOfDeath", "Death"}, "Bad Finish", std::nullopt, true, false, true},
      {"ProvL", Mark::None, {"SoundOfDeath", "Death"}, "Bad Finish", std::nullopt, true, false, true},
      {"NewVopros", Mark::Right, {"NewVopros(buttons off)"}, "Ride", std::nullopt, true, true, false},
      {"FirstVopros", Mark::None, {"NewVopros(buttons on)"}, "Ride", std::nullopt, true, true, false},
      {"Prep", Mark::Wrong, {}, "Ride", std::nullopt, true, std::nullopt, false},
      {"Untagged", Mark::None, {}, "Ride", std::nullopt, true, std::nullopt, false},
      {"provr", Mark::None, {}, "Ride", std::nullopt, true, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " mark " + std::to_string(static_cast<int>(c.mark)));
    SetUp();
    Answer(c.mark);
    Statistic::isGameStart = true;
    Statistic::RandomNumbersOn = true;
    // The buttons start in the opposite of the expected state, so a zone that fails to switch them
    // is noticed. Where they should stay untouched they start on.
    const bool buttonsBefore = !c.buttons.value_or(false);
    for (auto* b : rig.buttons) b->interactable = buttonsBefore;
    // Done after the answer is given, so that only sounds caused by the zone are compared.
    audio->Clear();

    PassZone(c.tag);

    EXPECT_TRUE(entered.empty()) << "entering a zone does nothing";
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(track.Run->animator()->currentState(), c.state);
    const std::vector<std::string> clips = Clips();
    if (c.sound) {
      EXPECT_EQ(clips, std::vector<std::string>{*c.sound});
    } else {
      EXPECT_TRUE(clips.empty());
    }
    EXPECT_EQ(Statistic::isGameStart, c.gameStillOn);
    EXPECT_EQ(rig.AnyButtonInteractable(), c.buttons.value_or(buttonsBefore));
    EXPECT_EQ(Statistic::RandomNumbersOn, !c.randomNumbersOff);
  }
}

TEST_F(RunTest, TheCheckZoneColoursFollowTheAnswer) {
  struct Case {
    Mark mark;
    const char* greenOrRed;  // the answer whose button changes; empty: the panel
    engine::Color color;
  };
  // An empty text stands for no answer; then the panel turns red, since there is no tapped button
  // to mark.
  const Case cases[] = {{Mark::Right, "Рим", quiz::QuizView::Green},
                        {Mark::Wrong, "Милан", quiz::QuizView::Red},
                        {Mark::None, "", quiz::QuizView::Red}};
  for (const Case& c : cases) {
    SetUp();
    Answer(c.mark);
    Statistic::isGameStart = true;
    PassZone("ProvR");
    if (*c.greenOrRed != '\0') {
      EXPECT_EQ(rig.ColorOf(rig.ButtonShowing(c.greenOrRed)), c.color);
      EXPECT_EQ(rig.panel->color, quiz::QuizView::Standart);
    } else {
      EXPECT_EQ(rig.panel->color, c.color);
    }
    // A wrong answer does not show the right one.
    if (c.mark == Mark::Wrong) {
      EXPECT_EQ(rig.ColorOf(rig.ButtonShowing("Рим")), quiz::QuizView::Standart);
    }
  }
}

TEST_F(RunTest, TheFirstQuestionZoneActsOncePerRun) {
  ASSERT_NE(track.Run->firstVopros(), nullptr);
  ASSERT_EQ(track.Run->firstVopros(), track.FirstVopros);
  Statistic::isGameStart = true;
  track.Run->LeftZone("FirstVopros");
  EXPECT_FALSE(track.FirstVopros->activeSelf());
  // Leaving the zone switches its object off, and the lookup by tag does not return inactive
  // objects. The runner therefore cannot meet it a second time.
  EXPECT_EQ(engine::GameObject::FindWithTag("FirstVopros"), nullptr);
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(RunTest, WithoutAFirstQuestionZoneItStillAnnouncesTheQuestion) {
  // The fixture's scene is dropped here. From now on the test uses only the objects it creates
  // itself, not `rig` or `track`: a bare runner without view, sound or controller.
  engine::Engine::Reset();
  int questions = 0;
  Run::NewVopros.Subscribe([&] { ++questions; });
  auto& object = engine::GameObject::Create("Runner");
  auto& run = object.AddComponent<runner::Run>();
  engine::Engine::Tick(0.1f);
  run.LeftZone("FirstVopros");
  EXPECT_EQ(questions, 1);
}

TEST_F(RunTest, ACrashPutsTheTilesHomeOneFrameApart) {
  // Both tiles are moved away from home first, so that each return can be seen.
  track.Tile1->transform().SetPosition({0.0f, 0.0f, -20.0f});
  track.Tile2->transform().SetPosition({0.0f, 0.0f, 50.0f});
  Answer(Mark::Wrong);
  Statistic::isGameStart = true;
  track.Run->LeftZone("ProvL");
  EXPECT_EQ(track.Tile1->transform().position(), track.Tile1Transform->position());
  // Right after the crash only the first tile is home. The second is still at z = 50 and follows
  // on the next tick.
  EXPECT_EQ(track.Tile2->transform().position(), engine::Vector3(0.0f, 0.0f, 50.0f));
  engine::Engine::Tick(1.0f / 60.0f);
  EXPECT_EQ(track.Tile2->transform().position(), track.Tile2Transform->position());
}

TEST_F(RunTest, TheJumpsAndTheCrashArePlayedByName) {
  track.Run->JumpR();
  EXPECT_EQ(track.Run->animator()->currentState(), "ObstacleR");
  track.Run->JumpL();
  EXPECT_EQ(track.Run->animator()->currentState(), "OBSTACLELEFT");
  // Leaves only what NotTrueAnswer raises in the list; SoundOfDeath must come before Death.
  events.clear();
  track.Run->NotTrueAnswer();
  EXPECT_EQ(events, (std::vector<std::string>{"SoundOfDeath", "Death"}));
  EXPECT_EQ(track.Run->animator()->currentState(), "Bad Finish");
  track.Run->RandomNumbersOn();
  EXPECT_TRUE(Statistic::RandomNumbersOn);
  track.Run->RandomNumbersOff();
  EXPECT_FALSE(Statistic::RandomNumbersOn);
}

TEST_F(RunTest, EventsWithoutSubscribersDoNothingAndKeepNothingForLater) {
  Run::ResetClassState();  // the fixture's recorder goes too
  // Raised while nobody listens. If the events were queued, `heard` would fill as soon as the
  // subscriptions below are made.
  track.Run->NotTrueAnswer();
  track.Run->LeftZone("NewVopros");
  // A subscriber added afterwards hears only what is raised from then on.
  std::vector<std::string> heard;
  Run::SubscribeDeath([&] { heard.push_back("Death"); });
  Run::SubscribeNewVopros([&] { heard.push_back("NewVopros"); });
  EXPECT_TRUE(heard.empty());
  track.Run->NotTrueAnswer();
  track.Run->LeftZone("NewVopros");
  EXPECT_EQ(heard, (std::vector<std::string>{"Death", "NewVopros"}));
  // The handlers refer to the local `heard`, so they must be gone before it is destroyed.
  Run::ResetClassState();
}

TEST(RunEvents, ConcurrentSubscriptionsAreNeverLost) {
  Run::ResetClassState();
  // Atomic, because the handlers run on four threads at once.
  std::atomic<int> calls{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        const auto id = Run::SubscribeProvL([&] { ++calls; });
        // Odd rounds take their subscription back, so each thread keeps 250 of its 500 and 1000
        // remain in total.
        if (i % 2 == 1) Run::UnsubscribeProvL(id);
        Run::ProvL.Raise();  // raising meanwhile sees a consistent list
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(Run::ProvL.Count(), 1000u);
  // How many calls were made during the race depends on timing, so counting starts again; one
  // raise must then reach each of the 1000 handlers once.
  calls = 0;
  Run::ProvL.Raise();
  EXPECT_EQ(calls.load(), 1000);
  // Drops the handlers that refer to the local `calls` and leaves the static event empty for other
  // tests.
  Run::ResetClassState();
  EXPECT_EQ(Run::ProvL.Count(), 0u);
}

}  // namespace
