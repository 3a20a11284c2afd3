// The game's screens as a player sees them, in both languages: the menu, a question
// with the runner in view, a jump, the crash, each result panel, the rate prompt, the
// winner form, the showcase and the AR view. Drawn in a real window when there is a
// display (under Xvfb: OpenGL through Mesa), else on the offscreen picture. Each shot
// is checked for what a picture can show: no caption under 12 pixels at 540 x 960, no
// caption outside its box, and, during a run, the runner's own pixels on screen.
// With ZUMI_SCREENS_DIR set, the shots are written there (scripts/screens.sh).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/VideoPicture.h"
#include "app/WorldLooks.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/UI.h"
#include "engine/sdl/Display.h"
#include "engine/sdl/FrameRenderer.h"
#include "engine/sdl/Picture.h"
#include "quiz/QuizView.h"
#include "runner/Run.h"
#include "scenes/InterfaceLayout.h"
#include "scenes/RavadevoScene.h"
#include "scenes/TrackLayout.h"
#include "shared/Statistic.h"
#include "screens/UIController.h"
#include "tests/game/ShowcaseFixture.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/Skip.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using engine::sdl::Picture;
using N = scenes::InterfaceNames;

constexpr float kSmallestCaption = 12.0f;  // pixels, at the default 540 x 960

std::unique_ptr<engine::sdl::Display> OpenDisplay() {
  engine::sdl::Display::Options options;
  const char* display = std::getenv("DISPLAY");
  options.offscreen = display == nullptr || *display == '\0';
  options.vsync = false;
  if (!options.offscreen) {
    try {
      return std::make_unique<engine::sdl::Display>(options);
    } catch (const engine::sdl::DisplayError&) {
      options.offscreen = true;
    }
  }
  return std::make_unique<engine::sdl::Display>(options);
}

// The screen as the window draws it, and what can be checked on it.
class Screen {
 public:
  Screen() : display_(OpenDisplay()), renderer_(std::make_unique<engine::sdl::FrameRenderer>(*display_)) {
    renderer_->backdrop = app::DrawBackdrop;
    renderer_->ui().SetVideoPainter(app::PaintRewardVideo);
  }
  Picture Draw() {
    renderer_->Render(app::LookOf, nullptr, 0.0f);
    return Picture::Of(*display_);
  }
  bool onCard() const { return renderer_->drawsWorldOnCard(); }

  // Draws, checks the captions and keeps the shot when asked to.
  Picture Shot(const std::string& name) {
    Picture picture = Draw();
    for (const auto& text : renderer_->ui().drawnTexts()) {
      const std::string& label = text.object->name;
      EXPECT_GE(text.pixelSize, kSmallestCaption) << name << ": caption " << label << " is too small";
      EXPECT_LE(text.size.x, text.box.width + 2.0f)
          << name << ": caption " << label << " is wider than its box";
      EXPECT_LE(text.size.y, text.box.height + 2.0f)
          << name << ": caption " << label << " is taller than its box";
    }
    if (const char* dir = std::getenv("ZUMI_SCREENS_DIR"); dir != nullptr && *dir != '\0') {
      picture.SavePng(fs::path(dir) / (name + ".png"));
    }
    return picture;
  }
  // The share of the screen that is the object's own: what changes when it is hidden.
  double ShareOf(engine::GameObject& object) {
    const Picture with = Draw();
    object.SetActive(false);
    const Picture without = Draw();
    object.SetActive(true);
    return Picture::Difference(with, without, 16);
  }

 private:
  std::unique_ptr<engine::sdl::Display> display_;
  std::unique_ptr<engine::sdl::FrameRenderer> renderer_;
};

class ScreensTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    scene.PrepareLaterLaunch();
    engine::Prefs::SetString("Language", GetParam());
    ASSERT_TRUE(scene.OpenMenu());
    scene.RunFor(1.0f);
  }
  std::string Name(const std::string& moment) const {
    return std::string(GetParam()).substr(0, 2) + "-" + moment;
  }
  engine::GameObject& Runner() { return *scene.Find("RunnerZumi"); }
  std::string RunnerState() { return Runner().GetComponent<engine::Animator>()->currentState(); }
  screens::UIController& ui() { return *scene.uiController(); }
  // A result panel alone in the score zone.
  void ShowOnly(engine::Animator* panel) {
    for (engine::Animator* each : {ui().Result, ui().ResultRecord, ui().ResultRecordTop10}) {
      each->Play(each == panel ? "Shown" : "Hidden");
    }
  }

  testsupport::SceneFixture scene;
  Screen screen;
};

// The runner, its jump and its crash are in view while the quiz is on screen.
TEST_P(ScreensTest, ARunShowsTheRunnerAroundTheQuiz) {
  screen.Shot(Name("01-menu"));
  ASSERT_TRUE(scene.Tap(N::MoreButton));
  scene.RunFor(1.5f);  // past the tap's short lock of the canvases
  screen.Shot(Name("01b-menu-drawer"));
  ui().MoreButtonOff();
  scene.RunFor(0.6f);
  ASSERT_TRUE(scene.StartRun());
  ASSERT_TRUE(scene.RunUntil([&] { return scene.quizView()->QuestionIsOn; }, 10.0f));
  scene.RunFor(1.5f);
  screen.Shot(Name("02-question"));
  EXPECT_GT(screen.ShareOf(Runner()), 0.004) << "the runner is in view beside the question";

  ASSERT_TRUE(scene.TapAnswer(true));
  ASSERT_TRUE(scene.RunUntil([&] { return RunnerState() != runner::Run::StateRide; }, 30.0f));
  scene.RunFor(scenes::TrackNumbers::JumpSeconds * 0.45f);
  ASSERT_NE(RunnerState(), runner::Run::StateBadFinish);
  screen.Shot(Name("03-jump"));
  EXPECT_GT(screen.ShareOf(Runner()), 0.004) << "the jump is in view";

  ASSERT_TRUE(scene.RunUntil(
      [&] { return scene.quizView()->TimerisOn() && scene.quizView()->TimeForQuestion < 13.0f; }, 40.0f));
  ASSERT_TRUE(scene.TapAnswer(false));
  ASSERT_TRUE(scene.RunUntil([&] { return RunnerState() == runner::Run::StateBadFinish; }, 30.0f));
  scene.RunFor(0.6f);
  EXPECT_FALSE(ui().ScoreZone->IsInState("Shown")) << "the crash comes before the results";
  screen.Shot(Name("04-crash"));
  EXPECT_GT(screen.ShareOf(Runner()), 0.004) << "the crash is in view";

  ASSERT_TRUE(scene.WaitForResults());
  scene.RunFor(0.3f);
  screen.Shot(Name("05-result"));
}

TEST_P(ScreensTest, EachResultPanelTheRatePromptAndTheWinnerForm) {
  ASSERT_TRUE(scene.StartRun());
  ASSERT_TRUE(scene.RunUntil([&] { return scene.quizView()->QuestionIsOn; }, 10.0f));
  scene.RunFor(0.5f);
  ASSERT_TRUE(scene.TapAnswer(false));
  ASSERT_TRUE(scene.RunUntil([&] { return shared::Statistic::InRestartPanel; }, 30.0f));
  ASSERT_TRUE(scene.WaitForResults());
  ShowOnly(ui().ResultRecord);
  scene.RunFor(0.3f);
  screen.Shot(Name("06-record"));
  ShowOnly(ui().ResultRecordTop10);
  scene.RunFor(0.3f);
  screen.Shot(Name("07-record-top10"));
  ShowOnly(nullptr);
  ui().OcenkaOn();
  scene.RunFor(scenes::InterfaceStyle::CrashViewSeconds + 0.5f);
  screen.Shot(Name("08-rate"));
  ui().OcenkaOff();
  ui().BackToTheMenu();
  scene.RunFor(1.5f);

  ui().SendPobedaOn();
  scene.RunFor(0.5f);
  ASSERT_TRUE(scene.Type("NameOfWinnerField", "Александра-Виктория Константинопольская-Иванова"));
  ASSERT_TRUE(scene.Type("TownOfWinnerField", "Санкт-Петербург"));
  screen.Shot(Name("09-winner-form"));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ScreensTest, ::testing::Values("ru_RU", "en_EN"),
                         [](const auto& info) { return std::string(info.param).substr(0, 2); });

// The connection wait and the closed rating say what they are.
TEST_P(ScreensTest, TheConnectionWaitAndTheClosedRating) {
  ui().LoadServer->SetActive(true);
  scene.RunFor(0.5f);
  screen.Shot(Name("00-connecting"));
  ui().LoadServer->SetActive(false);
  ui().ServerIsOff->SetTrigger("on");
  scene.RunFor(0.5f);
  screen.Shot(Name("00b-rating-closed"));
}

// Scene 1: the showcase at a low and a high score, and the AR view with its box.
class ShowcaseScreensTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    showcasetest::FreshLaunch();
    engine::Prefs::SetString("Language", GetParam());
    engine::SceneManager::Register(0, "Main", [](engine::Scene&) {});
    scenes::RavadevoScene::Register();
  }
  void TearDown() override { engine::Engine::Reset(); }
  std::string Name(const std::string& moment) const {
    return std::string(GetParam()).substr(0, 2) + "-" + moment;
  }
  static void RunFor(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60.0f) engine::Engine::Tick(1.0f / 60.0f);
  }
  void Enter(int allScore) {
    engine::Prefs::SetInt("allScore", allScore);
    engine::Prefs::SetInt("BestScore", allScore / 3);
    engine::SceneManager::LoadScene(1);
    RunFor(0.2f);
    ASSERT_TRUE(engine::UI::Tap(scenes::RavadevoNames::EnterButton));
    RunFor(1.1f);
    ASSERT_TRUE(engine::UI::Tap(scenes::RavadevoNames::OkButton));
    RunFor(2.0f);
  }

  Screen screen;
};

TEST_P(ShowcaseScreensTest, TheShowcaseAtEveryScoreAndTheARView) {
  Enter(40);
  screen.Shot(Name("10-showcase-40"));
  Enter(650);
  screen.Shot(Name("11-showcase-650"));
  ASSERT_TRUE(engine::UI::Tap(scenes::RavadevoNames::ARButton));
  RunFor(0.3f);
  engine::Input::FeedKey(engine::Key::T, true);  // the box comes into view
  RunFor(1.0f / 60.0f);
  engine::Input::FeedKey(engine::Key::T, false);
  RunFor(1.0f);
  screen.Shot(Name("12-ar"));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ShowcaseScreensTest, ::testing::Values("ru_RU", "en_EN"),
                         [](const auto& info) { return std::string(info.param).substr(0, 2); });

// With ZUMI_SCREENS_DIR: one picture of all the shots there, a quarter of their size.
TEST(ScreensContactSheet, MadeFromTheShotsWhenAsked) {
  ZUMI_SKIP_IF(testsupport::MissingVariable("ZUMI_SCREENS_DIR"));
  const std::string dir = testsupport::Variable("ZUMI_SCREENS_DIR");
  std::vector<fs::path> shots;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".png" && name != "contact-sheet.png") shots.push_back(entry.path());
  }
  std::sort(shots.begin(), shots.end(), [](const fs::path& a, const fs::path& b) {
    const std::string x = a.filename().string();
    const std::string y = b.filename().string();
    return x.substr(3) != y.substr(3) ? x.substr(3) < y.substr(3) : x > y;  // moment, then ru before en
  });
  if (shots.empty()) {
    GTEST_SKIP() << "no shots yet: run the screens first";
  }
  constexpr int kThumbW = 135;
  constexpr int kThumbH = 240;
  constexpr int kColumns = 8;
  const int rows = static_cast<int>((shots.size() + kColumns - 1) / kColumns);
  Picture sheet;
  sheet.width = kColumns * (kThumbW + 6) + 6;
  sheet.height = rows * (kThumbH + 6) + 6;
  sheet.pixels.assign(static_cast<std::size_t>(sheet.width) * sheet.height, 0xFF202028u);
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const Picture thumb = Picture::LoadPng(shots[i]).Scaled(kThumbW, kThumbH);
    sheet.Paste(thumb, 6 + static_cast<int>(i % kColumns) * (kThumbW + 6),
                6 + static_cast<int>(i / kColumns) * (kThumbH + 6));
  }
  sheet.SavePng(fs::path(dir) / "contact-sheet.png");
}

}  // namespace
}  // namespace apptest
