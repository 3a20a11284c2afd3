#pragma once
// The explorer's world: the real scene 0 (and scene 1) headless, as the scene
// fixture builds it, talking through an InProcessHub to the real rating rules
// with their own SQLite file and a clock of their own.
//
// One clock drives everything: the wall clock, in seconds. A frame of `dt`
// moves it on by dt; the server's clock follows it (plus any jump), the hub
// delivers what came due, the game's one-second timer ticks every wall second
// (not while the app is in the background), and then the engine runs the frame
// (which caps a long step as the engine does).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Vector2.h"
#include "tests/explorer/InProcessHub.h"
#include "tests/support/SceneFixture.h"

namespace engine {
class Animator;
class Selectable;
}  // namespace engine
namespace server {
class HubMethods;
class ManualClock;
class RatingService;
}  // namespace server

namespace explorer {

class World {
 public:
  // The tournament of every sequence: periods of an hour from kTournamentStartMs,
  // five of them; the server's clock starts ten minutes into the first one.
  static constexpr std::int64_t kTournamentStartMs = 1'800'000'000'000;
  static constexpr std::int64_t kPeriodMs = 3'600'000;
  static constexpr std::int64_t kTournamentEndMs = kTournamentStartMs + 5 * kPeriodMs;

  World(unsigned seed, bool firstLaunch);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Loads scene 0: the launch (set the hooks below first).
  void Start() { LoadScene(); }

  // ---- time ----
  void Frame(double dt);
  // Frames at the current frame rate for `seconds` of wall time.
  void Run(double seconds);
  // Frames until `condition` holds (checked before each frame); false after `seconds`.
  bool RunUntil(const std::function<bool()>& condition, double seconds);
  // The app in the background for `seconds`: no frames and no timer ticks,
  // while the server and the network go on; then the frame that covers the gap.
  void Pause(double seconds);
  void SetFps(int fps) { fps_ = fps; }
  int fps() const { return fps_; }
  double wall() const { return hub_->now(); }
  // The app closed and started again: a fresh process on the same phone.
  void Relaunch();

  // ---- the server ----
  InProcessHub& hub() { return *hub_; }
  server::RatingService& rating() { return *rating_; }
  std::int64_t serverNowMs() const;
  void JumpServerClock(std::int64_t ms) { clockOffsetMs_ += ms; }
  void SetServerClock(std::int64_t ms) { clockOffsetMs_ += ms - serverNowMs(); }
  // The phone's clock: the server's, set off by what the player changed.
  std::int64_t phoneNowMs() const { return serverNowMs() + phoneSkewMs_; }
  void SkewPhoneClock(std::int64_t ms) { phoneSkewMs_ += ms; }
  // The server goes away now and comes back after `seconds` of wall time.
  void ServerGoneFor(double seconds);
  bool serverGone() const { return serverBackAt_.has_value(); }
  // The faults end; frames at kHealthyFps from now on.
  void Heal();
  static constexpr int kHealthyFps = 30;
  // The rating period (as the server names it) and its end at a server time.
  static std::string PeriodAt(std::int64_t ms);
  static std::int64_t PeriodEndAt(std::int64_t ms);
  // The player's total on the server for the current period (0 for a stranger).
  int ServerScore();
  // The rating period in which the game was last told the time left ("" before that).
  const std::string& lastTimePeriod() const { return lastTimePeriod_; }
  std::string Guid() const;

  // ---- the screen ----
  struct Control {
    engine::Selectable* control;
    std::string name;
    engine::Vector2 centre;
  };
  // Every control that is on screen, usable and topmost at its centre, in draw order.
  std::vector<Control> VisibleControls() const;
  bool TapAt(engine::Vector2 point);
  // Taps the named control if it is visible and usable.
  bool TapNamed(std::string_view name);
  // A working menu: the server let the player in, the menu shows and its play
  // button is on screen and usable.
  bool MenuReady();
  // Taps the answer button showing the right answer (or a wrong one) if it is on screen.
  bool TapAnswer(bool right);
  // A panel faded fully in.
  static bool Shown(const engine::Animator* panel);
  testsupport::SceneFixture& fixture() { return *fixture_; }
  // Looked up once per load of a scene (the search walks the whole scene).
  game::GameManager* game() const;
  screens::UIController* ui() const;

  // Called after every frame and after every (re)load of scene 0.
  std::function<void()> afterFrame;
  std::function<void()> afterLoad;

  // How long the game's timer is told to wait: the world ticks it instead.
  static constexpr std::chrono::hours kTimerOff{24 * 365};

 private:
  void LoadScene();
  void AdvanceWall(double seconds, bool ticks);

  std::filesystem::path folder_;
  std::shared_ptr<server::ManualClock> clock_;
  std::unique_ptr<server::RatingService> rating_;
  std::unique_ptr<server::HubMethods> methods_;
  std::unique_ptr<InProcessHub> hub_;
  std::unique_ptr<testsupport::SceneFixture> fixture_;

  int fps_ = 60;
  std::int64_t clockOffsetMs_ = 0;
  std::int64_t phoneSkewMs_ = 0;
  double nextGameTick_ = 1.0;
  double nextServerTick_ = 1.0;
  std::optional<double> serverBackAt_;
  std::string lastTimePeriod_;

  mutable bool partsKnown_ = false;
  mutable game::GameManager* game_ = nullptr;
  mutable screens::UIController* ui_ = nullptr;
  std::uint64_t loadedSubscription_ = 0;
};

}  // namespace explorer
