/*
 * Runs the game's scenes and the rating server in one process on a single simulated clock, which
 * the hub holds. Frame and Pause pass time through AdvanceWall, which moves the hub, then the
 * server's clock, outages and one-second ticks; only then does the engine tick. The screen half
 * rests on VisibleControls, which the taps by name and by answer and the check for a ready menu
 * search. The constructor only wires the parts: Start must load the scene before frames or taps
 * mean anything.
 */
#include "tests/explorer/World.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unistd.h>

#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/RepeatingTimer.h"
#include "engine/SceneManager.h"
#include "engine/Selectable.h"
#include "engine/UI.h"
#include "engine/WallClock.h"
#include "engine/Button.h"
#include "game/GameManager.h"
#include "quiz/Quiz.h"
#include "quiz/QuizView.h"
#include "scenes/InterfaceLayout.h"
#include "screens/UIController.h"
#include "scenes/MainScene.h"
#include "scenes/RavadevoScene.h"
#include "server/Clock.h"
#include "server/HubError.h"
#include "server/HubMethods.h"
#include "server/PlayerText.h"
#include "server/RatingService.h"
#include "server/ServerLog.h"
#include "server/SqliteStore.h"
#include "shared/BuildSettings.h"

namespace explorer {
namespace {

// A folder of this world's own for the server's SQLite file; in memory-backed
// /dev/shm when the machine has it, so the store's durable writes stay cheap.
std::filesystem::path NewFolder() {
  // The process id keeps parallel test processes apart, and the counter keeps apart the worlds of
  // one process.
  static std::atomic<int> counter{0};
  std::error_code error;
  std::filesystem::path base = "/dev/shm";
  // With an error code a missing folder gives false instead of throwing, and the temp folder is
  // taken.
  if (!std::filesystem::is_directory(base, error)) base = std::filesystem::temp_directory_path();
  std::filesystem::path folder =
      base / ("zumi-explorer-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(folder);
  return folder;
}

constexpr std::int64_t kServerStartMs = World::kTournamentStartMs + 10 * 60 * 1000;

}  // namespace

World::World(unsigned seed, bool firstLaunch) : folder_(NewFolder()) {
  server::ServerLog::SetQuiet(true);
  fixture_ = std::make_unique<testsupport::SceneFixture>(seed);
  fixture_->ScriptNoQuestionDownload();
  fixture_->http.Respond(fixture_->WebUrl("/weatherforecast/versionofapp"), 200, "3");
  // The only thing firstLaunch changes here. It has to be in the prefs before Start loads the
  // scene.
  if (!firstLaunch) engine::Prefs::SetInt(game::GameManager::kFirstLanguageKey, 1);

  server::Settings settings;
  settings.payloadKey = shared::BuildSettings::Current().payloadKey;
  settings.tournamentStartMs = kTournamentStartMs;
  settings.tournamentEndMs = kTournamentEndMs;
  settings.periodMs = kPeriodMs;
  clock_ = std::make_shared<server::ManualClock>(kServerStartMs);
  rating_ = std::make_unique<server::RatingService>(
      settings, std::make_unique<server::SqliteStore>(folder_ / "rating.db"), clock_);
  methods_ = std::make_unique<server::HubMethods>(*rating_);
  hub_ = std::make_unique<InProcessHub>(*methods_);
  // Notes the period by the server's clock at the moment of the report. The name is kept as it
  // was, so after a period's end it still tells which period the game last heard about.
  hub_->answered = [this](const std::string& method) {
    if (method == "GetTime") lastTimePeriod_ = PeriodAt(serverNowMs());
  };
  // The phone's clock follows the server's (a jump is time passing in a
  // moment, which the game's timer does not count), unless the player sets it off.
  engine::WallClock::Set([this] { return phoneNowMs(); });
}

// The clock hook and the scene subscription both capture this world, so they go first. The rest
// goes from user to used: the hub refers to the methods, and the methods to the rating service.
World::~World() {
  engine::WallClock::Reset();
  engine::SceneManager::sceneLoaded().Unsubscribe(loadedSubscription_);
  fixture_.reset();  // the scene first: it holds the hub
  hub_.reset();
  methods_.reset();
  rating_.reset();
  std::error_code ignored;
  // Comes after rating_ is gone, since that owns the store whose file lies in the folder. The
  // error code keeps a failed removal from throwing out of the destructor, which would end the
  // program.
  std::filesystem::remove_all(folder_, ignored);
}

// A null result is remembered too, so a scene without these parts is not searched again until the
// next load clears partsKnown_.
game::GameManager* World::game() const {
  if (!partsKnown_) {
    game_ = fixture_->gameManager();
    ui_ = fixture_->uiController();
    partsKnown_ = true;
  }
  return game_;
}

screens::UIController* World::ui() const {
  // Called for its side effect: it fills ui_ along with game_.
  game();
  return ui_;
}

void World::LoadScene() {
  // Dropping the old subscription first keeps one per world, however often Relaunch comes through
  // here.
  engine::SceneManager::sceneLoaded().Unsubscribe(loadedSubscription_);
  loadedSubscription_ = engine::SceneManager::sceneLoaded().Subscribe([this](int) { partsKnown_ = false; });
  partsKnown_ = false;
  scenes::MainScene::Register({hub_.get(), &fixture_->http});
  scenes::RavadevoScene::Register();
  engine::SceneManager::LoadScene(scenes::MainScene::BuildIndex);
  // Cleared again because a lookup made during the load may have remembered a half-built scene.
  partsKnown_ = false;
  if (afterLoad) afterLoad();
}

// The hub, the rating service and the clocks are not touched, so the server keeps its scores,
// faults and time across the restart.
void World::Relaunch() {
  engine::Engine::Reset();  // the old process ends: its objects, flows and class-level state go
  LoadScene();
}

// Hub time plus the jumps: at 90.5 s with one jump of 3180000 ms this is the start plus 3270500
// ms.
std::int64_t World::serverNowMs() const {
  return kServerStartMs + static_cast<std::int64_t>(std::llround(hub_->now() * 1000.0)) + clockOffsetMs_;
}

// Moves time without running a frame. A gap of 0.25 s goes in slices of 0.1, 0.1 and about 0.05 s.
void World::AdvanceWall(double seconds, bool ticks) {
  const double target = hub_->now() + seconds;
  // In slices of at most a tenth of a second, so answers, outages and ticks
  // fall where they belong inside a long gap.
  while (hub_->now() < target) {
    const double slice = std::min(0.1, target - hub_->now());
    hub_->Advance(slice);
    const double now = hub_->now();
    // A jump changes only the offset; it reaches the rating service's clock here, after the hub's
    // first slice.
    clock_->Set(serverNowMs());
    if (serverBackAt_ && now >= *serverBackAt_) {
      hub_->SetServerUp(true);
      serverBackAt_.reset();
    }
    while (now >= nextServerTick_) {
      rating_->Tick();
      // Adding a second to the due time, not to now, keeps late slices from making the ticks
      // drift.
      nextServerTick_ += 1.0;
    }
    while (now >= nextGameTick_) {
      // Moves on even when ticks are off, so the seconds of a pause are lost to the game and not
      // made up in a burst afterwards.
      nextGameTick_ += 1.0;
      game::GameManager* game = this->game();
      if (ticks && game != nullptr && game->temp7 != nullptr) {
        game->OnTempEvent(game->temp7.get(), {});
      }
    }
  }
}

void World::Frame(double dt) {
  // The game's own timer must not tick on the machine's clock.
  if (game::GameManager* game = this->game(); game != nullptr && game->tickInterval != kTimerOff) {
    // Checked in every frame because a reload brings a new game object with an interval of its
    // own.
    game->tickInterval = kTimerOff;
    // Drops a timer already started with the old interval. AdvanceWall sends no ticks until temp7
    // is set again.
    if (game->temp7 != nullptr) game->temp7.reset();
  }
  AdvanceWall(dt, true);
  engine::Engine::Tick(static_cast<float>(dt));
  if (afterFrame) afterFrame();
}

void World::Run(double seconds) {
  const double dt = 1.0 / fps_;
  // Rounds to whole frames, with at least one: 142 ms at 45 fps is 6.39 frames, so 6 run, and 5 ms
  // at 60 fps still runs one.
  const int frames = std::max(1, static_cast<int>(std::lround(seconds / dt)));
  for (int i = 0; i < frames; ++i) Frame(dt);
}

// The frame rate is read anew for each frame, so a change made by a hook counts at once. The last
// frame may run past the limit by less than its own length.
bool World::RunUntil(const std::function<bool()>& condition, double seconds) {
  const double end = wall() + seconds;
  while (wall() < end) {
    if (condition()) return true;
    Frame(1.0 / fps_);
  }
  // Catches a condition that came true in the last frame.
  return condition();
}

void World::Pause(double seconds) {
  engine::Application::NotifyPause(true);
  AdvanceWall(seconds, false);
  engine::Application::NotifyPause(false);
  // Ticks the engine directly, since Frame would pass the gap on the wall clock a second time.
  engine::Engine::Tick(static_cast<float>(seconds));
  if (afterFrame) afterFrame();
}

// Only marks the return; AdvanceWall brings the server back when the time comes. A second call
// during an outage replaces its end.
void World::ServerGoneFor(double seconds) {
  hub_->SetServerUp(false);
  serverBackAt_ = wall() + seconds;
}

// Clock jumps and the phone's skew stay, as they are not faults that end.
void World::Heal() {
  hub_->Heal();
  hub_->SetServerUp(true);
  serverBackAt_.reset();
  fps_ = kHealthyFps;
}

// Names a period by its start, which belongs to it while its end does not. Whole division drops
// the part period: 5400000 ms into the tournament gives 1, so "p:1800003600000".
std::string World::PeriodAt(std::int64_t ms) {
  if (ms < kTournamentStartMs) return "before";
  if (ms >= kTournamentEndMs) return "after";
  return "p:" + std::to_string(kTournamentStartMs + (ms - kTournamentStartMs) / kPeriodMs * kPeriodMs);
}

// A time exactly on a boundary gets the end of the period it opens. 4200000 ms in, the division
// gives 1, so the end is two periods after the start. Before the tournament the answer is its
// start, and after it the given time itself.
std::int64_t World::PeriodEndAt(std::int64_t ms) {
  if (ms < kTournamentStartMs) return kTournamentStartMs;
  if (ms >= kTournamentEndMs) return ms;
  return std::min(kTournamentEndMs,
                  kTournamentStartMs + ((ms - kTournamentStartMs) / kPeriodMs + 1) * kPeriodMs);
}

std::string World::Guid() const { return engine::Prefs::GetString(game::GameManager::kGuidKey); }

// Asks the rating service directly, not through the hub, so refused calls and outages do not
// affect the check and no wall time passes.
int World::ServerScore() {
  server::PlayerText player;
  player.guid = Guid();
  try {
    return rating_->GetScore(player);
  } catch (const server::HubError&) {
    return 0;  // not registered
  }
}

std::vector<World::Control> World::VisibleControls() const {
  std::vector<engine::GameObject*> order;
  engine::UI::DrawOrder(order);
  std::vector<Control> controls;
  for (engine::GameObject* object : order) {
    auto* control = object->GetComponent<engine::Selectable>();
    if (control == nullptr || !object->activeInHierarchy() || !control->IsInteractable()) continue;
    const auto* rect = object->GetComponent<engine::RectTransform>();
    if (rect == nullptr) continue;
    const engine::Vector2 centre = rect->rect().center();
    if (engine::UI::ControlAt(centre) != control) continue;  // covered, or off its own centre
    // Lists a control once even if the draw order brings it up again, so that an index into the
    // list is not shared.
    if (std::any_of(controls.begin(), controls.end(),
                    [&](const Control& c) { return c.control == control; })) {
      continue;
    }
    // The pointer belongs to the scene, so the list should be used at once and not kept across
    // frames or loads.
    controls.push_back({control, object->name, centre});
  }
  return controls;
}

bool World::TapAt(engine::Vector2 point) { return engine::UI::TapAt(point.x, point.y); }

// With several controls of one name, the first in draw order is tapped.
bool World::TapNamed(std::string_view name) {
  for (const Control& control : VisibleControls()) {
    if (control.name == name) return TapAt(control.centre);
  }
  return false;
}

bool World::Shown(const engine::Animator* panel) {
  if (panel == nullptr || !panel->gameObject().activeInHierarchy()) return false;
  const engine::AnimatorPose pose = panel->pose();
  // Just short of full, so a fade that is all but done counts; at 0.9 the panel is still fading.
  return pose.visible && pose.alpha >= 0.95f;
}

bool World::MenuReady() {
  const screens::UIController* ui = this->ui();
  const game::GameManager* game = this->game();
  if (ui == nullptr || game == nullptr || !game->chikibamboni) return false;
  if (hub_->State() != net::HubConnectionState::Connected) return false;
  if (ui->ZumiIdle == nullptr || !ui->ZumiIdle->activeInHierarchy() || !Shown(ui->StartBack)) return false;
  // Comes last because it hit-tests the whole screen. A panel covering the play button's centre
  // keeps the button off the list, so the menu is not ready then.
  for (const auto& control : VisibleControls()) {
    if (control.name == scenes::InterfaceNames::PlayButton) return true;
  }
  return false;
}

// Asked for a wrong answer, it takes the first button on screen whose text differs from the
// current answer. False means that nothing was found to tap or the tap itself returned false.
bool World::TapAnswer(bool right) {
  const quiz::QuizView* view = fixture_->quizView();
  const quiz::Quiz* bank = fixture_->quiz();
  if (view == nullptr || bank == nullptr || !view->QuestionIsOn) return false;
  const auto controls = VisibleControls();
  for (const engine::Button* button : view->AnswerButton) {
    if (button == nullptr) continue;
    const bool showsRight = quiz::QuizView::AnswerTextOf(*button) == bank->currentAnswer;
    if (showsRight != right) continue;
    for (const auto& control : controls) {
      // Matched by name, so the answer buttons need names that differ from one another and from
      // other controls.
      if (control.name == button->gameObject().name) return TapAt(control.centre);
    }
  }
  return false;
}

}  // namespace explorer
