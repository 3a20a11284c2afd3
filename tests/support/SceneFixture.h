#pragma once
// The real scene 0, built headless for scenario tests: a scripted hub
// (FakeHubConnection), a scripted web service (FakeHttpClient), in-memory
// preferences, the null audio backend and a seeded shared random generator.
// Frames are stepped with a fixed frame time; buttons are tapped by object name.
//
//   testsupport::SceneFixture scene;        // a fresh launch, nothing loaded yet
//   engine::Prefs::SetInt("FirstLanguageInTheGame", 1);  // set the device up first
//   scene.Load();                           // builds scene 0 (Awake/OnEnable run)
//   scene.RunFor(1.0f);                     // 60 frames of 1/60 s
//   scene.Tap("SomeButton");
//   EXPECT_EQ(scene.TextOf("SomeLabel"), "...");

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/AnalyticsRecorder.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "tests/support/FakeHttpClient.h"
#include "tests/support/FakeHubConnection.h"

namespace engine {
class NullAudioBackend;
}
namespace game {
class GameManager;
}
namespace quiz {
class Quiz;
class QuizView;
}  // namespace quiz
namespace runner {
class NewMoveimentPlatform;
class Run;
}  // namespace runner
namespace screens {
class UIController;
}

namespace testsupport {

// After a tap the game holds taps for a second (the click lock): the wait before the next one.
inline constexpr float kAfterClick = 1.0f;

class SceneFixture {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;
  // The web service's address in the fixture's build settings.
  static constexpr std::string_view kWebBase = "http://zumi.test";
  static constexpr std::string_view kHubUrl = "http://zumi.test/hello";

  // A fresh launch on a fresh phone: engine reset (class-level state included),
  // empty in-memory prefs, the system clock, the null audio backend, the log
  // cleared, no other analytics service, Random seeded with `seed`,
  // the fixture's build settings, and a hub scripted as a healthy server
  // (see ScriptHealthyServer). Nothing is loaded until Load().
  explicit SceneFixture(unsigned seed = 12345);
  ~SceneFixture();
  SceneFixture(const SceneFixture&) = delete;
  SceneFixture& operator=(const SceneFixture&) = delete;

  // Registers scene 0 with the fakes and loads it.
  void Load();
  // The next launch on the same phone: the old process ends (engine::Engine::Reset:
  // its objects, flows and class-level state go); the preferences, the clock, the
  // fakes' scripts and the analytics recorder stay; scene 0 loads again.
  void Relaunch();
  bool loaded() const { return loaded_; }

  // ---- the usual road ----
  // A device that has launched the game before ("FirstLanguageInTheGame" 1),
  // a web service with nothing new to download and the app's own version (3).
  void PrepareLaterLaunch();
  // Loads (if not yet) and runs until the connection wait is over and the
  // server granted access (the start panel shows). False on a time-out.
  bool OpenMenu(float maxSeconds = 5.0f);
  // Taps the play button and runs until the run is moving. False on a time-out.
  bool StartRun(float maxSeconds = 5.0f);
  // Taps the answer button showing the bank's right answer (or, with
  // right = false, one showing another answer). False when none could be tapped.
  bool TapAnswer(bool right);
  // Runs until the score zone of a run's end has come in (after the crash has been
  // seen) and its buttons can be tapped. False on a time-out.
  bool WaitForResults(float maxSeconds = 5.0f);
  // Starts a run, adds `points` to its score, runs `whileOn` (when given) and ends the
  // run on a wrong answer; true once its end has put up a panel (the panel has not
  // come in yet: see WaitForResults). False when a step timed out or could not be taken.
  bool LoseRun(float points = 0.0f, const std::function<void()>& whileOn = {});
  // LoseRun, then WaitForResults and a click's time more: the panel's buttons take a tap.
  bool LoseRunToPanel(float points = 0.0f, const std::function<void()>& whileOn = {});
  // How many times a run's end has put up its panel: a result panel or the rate prompt.
  int ResultsShown() const;

  // ---- the scene's components ----
  game::GameManager* gameManager() const;
  screens::UIController* uiController() const;
  runner::Run* run() const;
  runner::NewMoveimentPlatform* track() const;
  quiz::QuizView* quizView() const;
  quiz::Quiz* quiz() const;

  // ---- time ----
  void Step(float dt = kFrame);  // one frame
  void Frames(int count, float dt = kFrame);
  // Frames of `dt` until `seconds` of game time have passed (rounded to whole frames).
  void RunFor(float seconds, float dt = kFrame);
  // Steps until `condition` holds (checked before each frame); false if it
  // still does not hold after `maxSeconds`.
  bool RunUntil(const std::function<bool()>& condition, float maxSeconds, float dt = kFrame);

  // ---- the interface ----
  // Taps the topmost usable control of that name (see engine::UI::Tap).
  bool Tap(std::string_view objectName);
  // Taps each in turn with a click's time after each; false at the first that cannot be tapped.
  bool TapInTurn(std::initializer_list<std::string_view> objectNames);
  // Types into the named input field, as a player would.
  bool Type(std::string_view objectName, const std::string& text);
  // The text shown by the label on that object (markup removed), "" when there is none.
  std::string TextOf(std::string_view objectName) const;
  // The text as written, markup included.
  std::string RawTextOf(std::string_view objectName) const;
  // Whether the named control exists and can be tapped now.
  bool IsTappable(std::string_view objectName) const;

  // ---- the scene ----
  // An object by name, active or not, or nullptr.
  engine::GameObject* Find(std::string_view name) const;
  // The first component of type T in the loaded scenes (active objects or not).
  template <class T>
  T* Get() const {
    for (engine::GameObject* root : Roots()) {
      if (T* found = root->GetComponentInChildren<T>(true)) return found;
    }
    return nullptr;
  }
  // The component of type T on the named object.
  template <class T>
  T* Get(std::string_view objectName) const {
    engine::GameObject* object = Find(objectName);
    return object != nullptr ? object->GetComponent<T>() : nullptr;
  }
  std::vector<engine::GameObject*> Roots() const;

  // ---- what came out ----
  engine::NullAudioBackend& audio() const { return *audio_; }
  // Clips played (plays and one-shots), in order.
  std::vector<std::string> PlayedClips() const;
  bool LogContains(std::string_view fragment) const;
  // Every analytics event of both services (one recorder listens to both).
  analytics::AnalyticsRecorder& analytics() const { return *analytics_; }

  // ---- the server ----
  // Standing answers of a healthy, open rating server with a known player who
  // holds 5 attempts (tests override single methods with hub.Answer).
  void ScriptHealthyServer();
  // A rating server's score rule: a "SetScore" whose check value matches raises the
  // total that `total` names (never lowers it); "GetScore" answers that total.
  void ScriptScoreKeeping(const std::function<int&()>& total);
  // The question version check answering "0" (nothing to download).
  void ScriptNoQuestionDownload();
  std::string WebUrl(std::string_view path) const { return std::string(kWebBase) + std::string(path); }

  FakeHubConnection hub;
  FakeHttpClient http;

 private:
  engine::NullAudioBackend* audio_ = nullptr;
  std::shared_ptr<analytics::AnalyticsRecorder> analytics_;
  bool loaded_ = false;
};

}  // namespace testsupport
