/*
 * Plays scene 1 from its start group through the Ravadevo, the AR view, the race and the quick
 * quiz, and back to the main scene. Load stores the scores and then loads the scene, Enter goes on
 * to the second group, and taps, keys or the simulated image tracker do the rest. Time passes only
 * when a test runs frames, so the waits are part of what is checked: several bracket a delay from
 * both sides. Results are read from active flags, texts and the static Speed and bird velocities,
 * which live outside the scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Button.h"
#include "engine/Graphic.h"
#include "engine/ImageTracker.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/UI.h"
#include "quiz/Victorine.h"
#include "quiz/VictorineForRunner.h"
#include "runner/JumpFirst.h"
#include "runner/JumpSecond.h"
#include "scenes/ARzumiScript.h"
#include "scenes/MejScene.h"
#include "scenes/RavadevoScene.h"
#include "scenes/ShowcaseRooms.h"
#include "tests/game/ShowcaseFixture.h"

namespace {

using engine::GameObject;
using N = scenes::RavadevoNames;

// The real scene 1, loaded the way the menu loads it.
class ShowcaseSceneTest : public showcasetest::ShowcaseTest {
 protected:
  void SetUp() override {
    ShowcaseTest::SetUp();
    // Scene 0 is reduced to a counter here, so the home buttons can be checked without building
    // the real menu.
    engine::SceneManager::Register(0, "Main", [this](engine::Scene&) { ++mainLoads; });
    scenes::RavadevoScene::Register();
  }
  // The scores are stored before the load, so the scene finds them when it is built. Both are
  // written each time, so an omitted argument means 0 and not a value left from before.
  void Load(int allScore = 0, int bestScore = 0) {
    engine::Prefs::SetInt("allScore", allScore);
    engine::Prefs::SetInt("BestScore", bestScore);
    engine::SceneManager::LoadScene(1);
  }
  // Inactive objects are found too, because many checks ask about groups and runners that are
  // expected to be off.
  static GameObject& Object(std::string_view name) {
    GameObject* found = GameObject::FindIncludingInactive(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }
  // Asks about the hierarchy, so an object that is on under a parent that is off counts as not
  // active.
  static bool Active(std::string_view name) { return Object(name).activeInHierarchy(); }
  static bool Tap(std::string_view name) { return engine::UI::Tap(name); }
  static std::string TextOf(std::string_view name) { return Object(name).GetComponent<engine::Text>()->text; }
  // Into the Ravadevo, welcome closed.
  void Enter() {
    ASSERT_TRUE(Tap(N::EnterButton));
    // Entering takes a second, so 1.05 s passes it before the welcome's button is tapped; the
    // further 0.4 s lets the welcome close, as it would otherwise still lie over the controls.
    RunFor(1.05f);
    ASSERT_TRUE(Tap(N::OkButton));
    RunFor(0.4f);
  }
  // The key is down for one frame and up for the next, so two calls in a row count as two separate
  // presses. Each press flips whether the box is tracked.
  static void PressT() {
    engine::Input::FeedKey(engine::Key::T, true);
    Frames(1);
    engine::Input::FeedKey(engine::Key::T, false);
    Frames(1);
  }

  int mainLoads = 0;
};

TEST_F(ShowcaseSceneTest, OpensOnItsStartGroupWithTheTrackingOnForOneSecond) {
  Load();
  EXPECT_EQ(engine::SceneManager::activeSceneIndex(), 1);
  EXPECT_TRUE(Active(N::Scene1));
  EXPECT_FALSE(Active(N::Scene2));
  EXPECT_FALSE(Active(N::Scene3));
  EXPECT_TRUE(Active(N::ARSession));
  // The two waits bracket the one second: at 0.9 s the session is still on, at 1.1 s it is off.
  RunFor(0.9f);
  EXPECT_TRUE(Active(N::ARSession));
  RunFor(0.2f);
  EXPECT_FALSE(Active(N::ARSession));
  EXPECT_TRUE(Active(N::GameCamera));
  EXPECT_FALSE(Active(N::ARCamera));
}

TEST_F(ShowcaseSceneTest, EnterOpensTheRavadevoAfterASecondWithThePointsAndTheirRunners) {
  Load(250);
  Frames(1);
  // Speed is cleared after the load, so the 3.0 read below must come from the tap.
  shared::Statistic::Speed = 0.0f;
  ASSERT_TRUE(Tap(N::EnterButton));
  EXPECT_FLOAT_EQ(shared::Statistic::Speed, 3.0f);
  EXPECT_EQ(Object(N::GameCamera).GetComponent<engine::Animator>()->currentState(), "Menu");
  EXPECT_FALSE(Tap(N::HomeButton));  // not there yet
  // Again a bracket: the start group is still shown 0.9 s after the tap and gone at 1.05 s.
  RunFor(0.9f);
  EXPECT_TRUE(Active(N::Scene1));
  RunFor(0.15f);
  EXPECT_FALSE(Active(N::Scene1));
  EXPECT_TRUE(Active(N::Scene2));
  // With 250 points two of the four runners show, green and blue. The tests below load 450 points
  // for three runners on the box and 650 for four.
  EXPECT_EQ(TextOf(N::GamersRatingPanel), "250");
  EXPECT_TRUE(Active("RunnerGreen"));
  EXPECT_TRUE(Active("RunnerBlue"));
  EXPECT_FALSE(Active("RunnerYellow"));
  EXPECT_FALSE(Active("RunnerRed"));
  EXPECT_TRUE(Object(N::HomeButton).GetComponent<engine::Button>()->interactable);
  EXPECT_TRUE(Object(N::ARButton).GetComponent<engine::Button>()->interactable);
  // The bar is read 2.55 s after the tap and must then stand at half.
  RunFor(1.5f);
  EXPECT_FLOAT_EQ(Object(N::ProgressBar).GetComponent<engine::Image>()->fillAmount, 0.5f);
  EXPECT_EQ(TextOf("RatingCaption"), "ВАШИ ОЧКИ");
}

TEST_F(ShowcaseSceneTest, TheBirdsRunTheirCoursesAndTheKeyMakesTheSecondOneHop) {
  Load(600);
  Enter();
  auto* first = GameObject::Find(N::JumpFirstBird)->GetComponent<runner::JumpFirst>();
  auto* second = GameObject::Find(N::JumpSecondBird)->GetComponent<runner::JumpSecond>();
  ASSERT_EQ(first->WayPoints.size(), 40u);
  ASSERT_EQ(second->WayPoints.size(), 30u);
  // Small steps of a sixtieth keep the birds' movement fine enough for the hop and the height
  // checks that follow.
  RunFor(6.0f, 1.0f / 60);
  EXPECT_GT(first->count(), 4);
  EXPECT_GT(second->count(), 1);
  const float groundY = second->transform().position().y;
  EXPECT_NEAR(groundY, 0.3f, 0.02f);  // resting on the ground
  // The key is held for 0.25 s, about 15 frames, and the height is read right after its release,
  // while the bird must still be more than 0.5 above its resting height.
  engine::Input::FeedKey(engine::Key::K, true);
  RunFor(0.25f, 1.0f / 60);
  engine::Input::FeedKey(engine::Key::K, false);
  EXPECT_GT(second->transform().position().y, groundY + 0.5f);
  RunFor(3.0f, 1.0f / 60);
  EXPECT_NEAR(second->transform().position().y, 0.3f, 0.02f);  // back down
  // With the 6, 0.25 and 3 seconds before it, this makes 89.25 s since Enter, by which time both
  // birds must have finished their courses. Coarser steps will do, as no height is read any more.
  RunFor(80.0f, 1.0f / 30);
  EXPECT_TRUE(first->finished());
  EXPECT_TRUE(second->finished());
}

TEST_F(ShowcaseSceneTest, ARViewFindsTheBoxWithTheKeyAndGoesBack) {
  Load(450, 0);
  Enter();
  ASSERT_TRUE(Tap(N::ARButton));
  EXPECT_TRUE(Active(N::Scene3));
  EXPECT_FALSE(Active(N::Scene2));
  EXPECT_TRUE(Active(N::ARCamera));
  EXPECT_FALSE(Active(N::GameCamera));
  EXPECT_TRUE(Active(N::ARSession));
  // The panels are read after two frames and not straight after the tap, so the view has had time
  // to react to the missing box.
  Frames(2);
  EXPECT_TRUE(Active(N::SearchPanel));
  EXPECT_TRUE(Active(N::ScanFrame));
  EXPECT_TRUE(Active(N::ARWelcomePanel));
  EXPECT_FALSE(Active(N::ImageTarget));
  EXPECT_EQ(TextOf("SearchText"), "НАВЕДИ КАМЕРУ НА ВЕРХНЮЮ СТОРОНУ КОРОБКИ ОТ ПИЦЦЫ");

  PressT();  // the box comes into view
  EXPECT_TRUE(Active(N::ImageTarget));
  EXPECT_FALSE(Active(N::SearchPanel));
  EXPECT_FALSE(Active(N::ScanFrame));
  EXPECT_FALSE(Active(N::ARWelcomePanel));
  // Two scores are at work on the box: the 450 points give three of these runners, while the best
  // score of 0 gives the green one of the RunnerBest row.
  const char* onBox[] = {"RunnerOnBoxGreen", "RunnerOnBoxBlue", "RunnerOnBoxYellow"};
  for (const char* name : onBox) EXPECT_TRUE(Active(name)) << name;
  EXPECT_FALSE(Active("RunnerOnBoxRed"));
  EXPECT_TRUE(Active("RunnerBestGreen"));  // a best run of 0
  EXPECT_FALSE(Active("RunnerBestBlue"));

  PressT();  // and out of view again
  EXPECT_FALSE(Active(N::ImageTarget));
  EXPECT_TRUE(Active(N::SearchPanel));
  EXPECT_FALSE(Active(N::ARWelcomePanel));  // gone for good

  ASSERT_TRUE(Tap(N::ARBackButton));
  EXPECT_TRUE(Active(N::Scene2));
  EXPECT_FALSE(Active(N::Scene3));
  EXPECT_TRUE(Active(N::GameCamera));
  EXPECT_FALSE(Active(N::ARSession));
  // The flag is static, so it is still there to be read although the AR group is off by now.
  EXPECT_TRUE(scenes::ARzumiScript::isactive);
}

TEST_F(ShowcaseSceneTest, TheBirdOnTheBoxMakesTheRunnersHop) {
  Load(650);
  Enter();
  ASSERT_TRUE(Tap(N::ARButton));
  // The tracker is set directly and not with the key, so the box stays in view for the whole run.
  engine::ImageTracker::Simulated().SetTracked(N::PizzaBoxImage, true);
  RunFor(12.0f, 1.0f / 60);  // more than two passes of the bird
  for (const char* name : {"RunnerOnBoxGreen", "RunnerOnBoxBlue", "RunnerOnBoxYellow", "RunnerOnBoxRed"}) {
    EXPECT_GE(PlayCount(*Object(name).GetComponent<engine::Animator>(), "Jump"), 2) << name;
  }
  // The bird makes the points' runners hop, but the best run's runner must stay out of it.
  EXPECT_EQ(PlayCount(*Object("RunnerBestGreen").GetComponent<engine::Animator>(), "Jump"), 0);
}

TEST_F(ShowcaseSceneTest, HomeButtonsLoadTheMainScene) {
  for (std::string_view button : {N::StartHomeButton, N::HomeButton, N::ARHomeButton}) {
    // One test plays three launches, so the counter is zeroed and the scenes are registered again
    // after each fresh launch, before Load needs them.
    showcasetest::FreshLaunch();
    mainLoads = 0;
    engine::SceneManager::Register(0, "Main", [this](engine::Scene&) { ++mainLoads; });
    scenes::RavadevoScene::Register();
    Load(100);
    Frames(1);
    // The buttons lie at different depths: the first is on the start group, the second needs
    // Enter, and the third needs Enter and the AR view.
    if (button != N::StartHomeButton) {
      Enter();
    }
    if (button == N::ARHomeButton) {
      ASSERT_TRUE(Tap(N::ARButton));
    }
    ASSERT_TRUE(Tap(button)) << button;
    Frames(1);
    EXPECT_EQ(mainLoads, 1) << button;
    EXPECT_EQ(engine::SceneManager::activeSceneIndex(), 0);
  }
}

TEST_F(ShowcaseSceneTest, ReturnButtonOfTheARViewReloadsTheRavadevo) {
  Load(100);
  Enter();
  ASSERT_TRUE(Tap(N::ARButton));
  ASSERT_TRUE(Tap(N::ARReturnButton));
  Frames(1);
  EXPECT_EQ(engine::SceneManager::activeSceneIndex(), 1);
  // Just before the tap the third group was shown and the first was not, so the swap shows that
  // the scene was built anew.
  EXPECT_TRUE(Active(N::Scene1));
  EXPECT_FALSE(Active(N::Scene3));
}

TEST_F(ShowcaseSceneTest, TheRaceIsPlayableToItsResult) {
  Load(100);
  Enter();
  runner::Stats::MovementVelocitySecondBird = 3.0f;  // as a jumping bird may have left it
  ASSERT_TRUE(Tap(N::RaceButton));
  EXPECT_FALSE(Active(N::Scene2));
  EXPECT_TRUE(Active(N::RaceRoom));
  // The race must set its own speed at the start: 3.0 was planted above, and 0.25 is expected in
  // its place.
  EXPECT_FLOAT_EQ(runner::Stats::MovementVelocitySecondBird, 0.25f);
  auto* rooms = GameObject::Find(N::Showcase)->GetComponent<scenes::ShowcaseRooms>();
  quiz::Victorine* race = rooms->race();
  ASSERT_NE(race, nullptr);
  ASSERT_TRUE(race->hasQuestion());
  // Three right answers, a second apart.
  for (int i = 0; i < 3; ++i) {
    // The answers' order is not assumed: the race is asked about 0, 1, 2 and so on until one is
    // right, and that number completes the button's name. If 2 is right, the button tapped is
    // RaceAnswer followed by "2".
    int right = 0;
    while (!race->IsRightAnswer(right)) ++right;
    ASSERT_TRUE(Tap(std::string(N::RaceAnswer) + std::to_string(right)));
    RunFor(1.0f, 1.0f / 30);
  }
  // No more answers are given; the 20 seconds let the race run out to its result.
  RunFor(20.0f, 1.0f / 30);
  EXPECT_TRUE(race->lampochka);
  EXPECT_TRUE(Active(N::RatingPanel));
  EXPECT_FALSE(Active(N::VictorinePanel));
  const std::string score = TextOf(N::RatingScore);
  EXPECT_FALSE(score.empty());
  // A score worked out as zero divided by zero would print as "nan", which is not empty and so
  // would pass the check above.
  EXPECT_EQ(score.find("nan"), std::string::npos);
  EXPECT_GT(std::stof(score), 0.0f);
  EXPECT_FALSE(TextOf("RaceOutcomeText").empty());

  ASSERT_TRUE(Tap(N::RaceAgainButton));  // a fresh race
  Frames(1);
  // The old pointer serves as an address to compare with and is not read through after the
  // restart.
  EXPECT_NE(rooms->race(), race);
  EXPECT_FALSE(rooms->race()->lampochka);
  ASSERT_TRUE(Tap(N::RaceCloseButton));
  EXPECT_TRUE(Active(N::Scene2));
  EXPECT_FALSE(Active(N::RaceRoom));
}

TEST_F(ShowcaseSceneTest, TheQuickQuizOpensOverTheRavadevoAndGoesBack) {
  Load(100);
  Enter();
  ASSERT_TRUE(Tap(N::QuizButton));
  RunFor(0.4f);
  auto* rooms = GameObject::Find(N::Showcase)->GetComponent<scenes::ShowcaseRooms>();
  quiz::VictorineForRunner* quick = rooms->quickQuiz();
  ASSERT_NE(quick, nullptr);
  EXPECT_FALSE(Tap(N::RaceButton));  // the Ravadevo's controls are out of reach under it
  ASSERT_TRUE(Tap(std::string(N::QuizAnswer) + "0"));
  // One answer takes the speed from 3 to 9 and the count to 1. After 0.6 s its question has left
  // the list, which goes from 8 to 7; going back sets the speed to 3 again.
  EXPECT_FLOAT_EQ(shared::Statistic::Speed, 9.0f);
  EXPECT_FLOAT_EQ(quick->_countAnswers, 1.0f);
  RunFor(0.6f);
  EXPECT_EQ(quick->qList.size(), 7u);
  ASSERT_TRUE(Tap(N::QuizBackButton));
  EXPECT_FLOAT_EQ(shared::Statistic::Speed, 3.0f);
  EXPECT_TRUE(Active(N::QuestionPoint));
  // After the closing time the answers can no longer be tapped, and the button beneath can.
  RunFor(0.4f);
  EXPECT_FALSE(Tap(std::string(N::QuizAnswer) + "0"));
  EXPECT_TRUE(Tap(N::QuizButton));  // reopened with every question again
  EXPECT_EQ(rooms->quickQuiz()->qList.size(), 8u);
}

TEST_F(ShowcaseSceneTest, BackFromTheRavadevoShowsTheStartGroupAgain) {
  Load(100);
  Enter();
  ASSERT_TRUE(Tap(N::BackButton));
  RunFor(0.4f);
  EXPECT_TRUE(Active(N::Scene1));
  EXPECT_FALSE(Active(N::Scene2));
  // Being shown is not enough: the start button must take a tap again after the first visit.
  EXPECT_TRUE(Tap(N::EnterButton));
}

TEST_F(ShowcaseSceneTest, TextsFollowTheLanguageInTheNextFrame) {
  Load(100);
  Frames(1);
  EXPECT_EQ(TextOf("RavadevoTitle"), "РАВАДЕВО");
  // Nothing but the flag is changed and no text is told of it, so the texts must look at it
  // themselves; the one frame gives them the chance.
  shared::Statistic::Russian = false;
  Frames(1);
  EXPECT_EQ(TextOf("RavadevoTitle"), "RAVADEVO");
  EXPECT_EQ(TextOf(std::string(N::EnterButton) + "Caption"), "ENTER");
}

}  // namespace
