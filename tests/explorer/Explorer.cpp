/*
 * Plays a scripted sequence of player, phone and server events against a simulated world and
 * reports the first broken rule. Play wires a Monitor into the world's load and frame callbacks,
 * hands the steps one by one to Do, and, if nothing broke, lets Finish check that the game can
 * still be brought back to a working menu. Rescue does that by tapping what is on screen. Shrink
 * replays ever smaller sequences through Play, so it depends on a sequence giving the same result
 * each time.
 */
#include "tests/explorer/Explorer.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "game/GameManager.h"
#include "quiz/Quiz.h"
#include "quiz/QuizView.h"
#include "scenes/InterfaceLayout.h"
#include "screens/UIController.h"
#include "shared/Statistic.h"
#include "tests/explorer/World.h"

namespace explorer {
namespace {

using scenes::InterfaceNames;
using shared::Statistic;

constexpr unsigned kRandomSeed = 12345;  // the game's own random numbers: the same every sequence

// The order in which a player looking for a way out tries what is on screen:
// the ways out first, then whatever else, then the ways into a run.
int Priority(const std::string& name) {
  // Lower numbers are tried sooner: 0 to 14 for this list, 50 for a name in neither list, 100 to
  // 103 for the list below. Position counts, so moving a name changes the order of taps in Rescue.
  static const char* const kFirst[] = {
      "RetryButton",         "ReconnectButton",  "PrivetFirstButton",       "LanguageOkButton",
      "AttemptsCloseButton", "ButtonOfCLoseAdd", "WrongVersionCloseButton", "Top10CloseButton",
      "InfoCloseButton",     "RulesOkButton",    "SendPobedaCloseButton",   "BadOcenkaButton",
      "GoodOcenkaButton",    "HomeButton",       "BlockCanvasButton",
  };
  static const char* const kLast[] = {"MoreButton", "RestartButton", "WatchAdd", "PlayButton"};
  for (std::size_t i = 0; i < std::size(kFirst); ++i) {
    if (name == kFirst[i]) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < std::size(kLast); ++i) {
    if (name == kLast[i]) return 100 + static_cast<int>(i);
  }
  return 50;
}

// Gathers the visible state into one line for a "stuck" report. The interface and the game manager
// may be absent, so both are tested before use.
std::string Describe(World& world, Monitor& monitor) {
  std::ostringstream out;
  const std::string cover = monitor.Covering();
  out << "on screen: " << (cover.empty() ? "no menu panel" : cover);
  if (const screens::UIController* ui = world.ui()) {
    if (ui->LoadServer != nullptr && ui->LoadServer->activeInHierarchy()) out << ", the loading indicator";
    if (ui->BedaSinternetom != nullptr && ui->BedaSinternetom->activeInHierarchy())
      out << ", the lost-connection notice";
    if (ui->ZumiIdle != nullptr && ui->ZumiIdle->activeInHierarchy()) out << ", the idle runner";
  } else {
    out << " (scene 0 is not loaded)";
  }
  out << "; usable controls:";
  const auto controls = world.VisibleControls();
  if (controls.empty()) out << " none";
  for (const auto& control : controls) out << ' ' << control.name;
  if (const game::GameManager* game = world.game()) {
    out << "; isConnect " << game->isConnect << ", menu open " << game->chikibamboni << ", hub "
        << net::ToString(world.hub().State()) << ", run " << Statistic::isGameStart;
  }
  return out.str();
}

void Note(World& world, const std::string& what) {
  // With no trace set this does nothing. std::endl flushes each line, so the last step is already
  // written if the next one crashes.
  if (trace != nullptr) *trace << "  [" << world.wall() << " s] " << what << std::endl;
}

// Taps what is on screen until a working menu shows; false after `seconds`.
bool Rescue(World& world, double seconds) {
  const double end = world.wall() + seconds;
  // Counts taps by control name for this rescue only, so that a button that leads nowhere does not
  // get tapped for ever.
  std::map<std::string, int> tries;
  while (world.wall() < end) {
    if (world.MenuReady()) return true;
    if (Statistic::isGameStart && world.ui() != nullptr && !world.ui()->isDestroyed()) {
      // While a run is on screen the controls are left alone, and the loop goes round again until
      // the run has ended.
      world.TapAnswer(false);  // a run on screen ends at its next check zone
      world.Run(0.5);
      continue;
    }
    const auto controls = world.VisibleControls();
    if (controls.empty()) {
      world.Run(0.5);
      continue;
    }
    // Takes the least tapped control, and the better priority among equals. With HomeButton (13)
    // and PlayButton (103) both untapped, Home goes first; if that did not help and both are still
    // there, Play has fewer taps and is next.
    const auto pick = std::min_element(controls.begin(), controls.end(), [&](const auto& x, const auto& y) {
      const int tx = tries[x.name], ty = tries[y.name];
      return tx != ty ? tx < ty : Priority(x.name) < Priority(y.name);
    });
    ++tries[pick->name];
    Note(world, "rescue taps " + pick->name);
    world.TapAt(pick->centre);
    world.Run(1.2);
  }
  // The last wait may pass the deadline just as the menu appears, so it gets one more look.
  return world.MenuReady();
}

void Do(World& world, const Step& step) {
  const double frame = 1.0 / world.fps();
  if (trace != nullptr) {
    Sequence one;
    one.steps.push_back(step);
    const std::string text = ToText(one);
    std::string names;
    for (const auto& control : world.VisibleControls()) names += " " + control.name;
    // ToText puts a header before the steps; cutting just past the first semicolon and the
    // character after it leaves the step alone.
    Note(world, text.substr(text.find(';') + 2) + "   (on screen:" + names + ")");
  }
  switch (step.op) {
    case Op::Tap:
      world.TapAt({static_cast<float>(step.a), static_cast<float>(step.b)});
      world.Frame(frame);
      break;
    case Op::Control:
    case Op::Double: {
      const auto controls = world.VisibleControls();
      if (!controls.empty()) {
        // The remainder makes any number a valid choice: 7 with three controls on screen picks
        // index 1. A step thus still means something after Shrink has removed the steps before it.
        const auto centre = controls[static_cast<std::size_t>(step.a) % controls.size()].centre;
        world.TapAt(centre);
        world.Frame(frame);
        // The second tap comes one frame later at the remembered point, even if the first has
        // moved or closed the control.
        if (step.op == Op::Double) world.TapAt(centre);
      }
      world.Frame(frame);
      break;
    }
    case Op::Answer:
      world.TapAnswer(step.a != 0);
      world.Frame(frame);
      break;
    case Op::Wait:
      world.Run(step.a / 1000.0);
      break;
    case Op::Fps:
      world.SetFps(std::clamp(step.a, 20, 144));
      break;
    case Op::Long:
      // One single frame of this length, unlike Wait, which runs the same time as ordinary frames.
      world.Frame(step.a / 1000.0);
      break;
    case Op::Pause:
      world.Pause(step.a / 1000.0);
      break;
    case Op::Lang:
      // Changes the language as a player would, through the menu's own buttons, with time after
      // each tap for the next panel. A button that is not there is passed over.
      for (std::string_view name :
           {InterfaceNames::MoreButton, InterfaceNames::LanguageButton,
            step.a != 0 ? InterfaceNames::RussianButton : InterfaceNames::EnglishButton,
            InterfaceNames::LanguageOkButton}) {
        world.TapNamed(name);
        world.Run(0.35);
      }
      break;
    case Op::Video:
      if (world.TapNamed("WatchAdd")) {
        // The condition does the tapping itself, so the wait ends at the first moment the close
        // button accepts a tap, or after 14 s.
        world.RunUntil([&] { return world.TapNamed("ButtonOfCLoseAdd"); }, 14.0);
        world.Run(0.3);
      }
      break;
    case Op::RestartHome:
      world.TapNamed(InterfaceNames::RestartButton);
      // The number of frames between the two taps is what this step varies; with 0 both land in
      // the same frame.
      for (int i = 0; i < step.a; ++i) world.Frame(frame);
      world.TapNamed(InterfaceNames::HomeButton);
      world.Frame(frame);
      break;
    case Op::Relaunch:
      world.Relaunch();
      world.Frame(frame);
      break;
    case Op::Slow:
      world.hub().SlowNext(step.a, step.b / 1000.0);
      break;
    case Op::Refuse:
      world.hub().RefuseNext(step.a);
      break;
    case Op::Lose:
      world.hub().LoseNextAnswer();
      break;
    case Op::Drop:
      world.hub().Drop();
      world.Frame(frame);
      break;
    case Op::Gone:
      world.ServerGoneFor(step.a / 1000.0);
      world.Frame(frame);
      break;
    case Op::PeriodEnd:
    case Op::TournamentEnd: {
      const std::int64_t now = world.serverNowMs();
      const std::int64_t end = step.op == Op::PeriodEnd ? World::PeriodEndAt(now) : World::kTournamentEndMs;
      // Moves the server clock to 1.5 s before the end, and only forwards: with the end at 10000,
      // a clock at 5000 goes to 8500, while one at 9000 stays. The steps that follow then cross
      // the end in normal running.
      if (end - 1500 > now) world.SetServerClock(end - 1500);
      world.Frame(frame);
      break;
    }
    case Op::Jump:
      world.JumpServerClock(step.a);
      world.Frame(frame);
      break;
    case Op::Skew:
      world.SkewPhoneClock(step.a);
      world.Frame(frame);
      break;
  }
}

// The end of a sequence: a healthy world, a way back to the menu, one run,
// a relaunch, and the server's books.
void Finish(World& world, Monitor& monitor) {
  // Faults set up by the steps are lifted first, so that a failure from here on is the game's
  // inability to recover and not a server that is still down.
  world.Heal();
  world.Run(0.5);
  if (!Rescue(world, 60.0)) {
    monitor.Report("stuck", "no way back to a working menu within 60 s; " + Describe(world, monitor));
    // The later checks all start from a working menu, so the first failure ends the procedure.
    return;
  }
  // A working menu's play button leads to a run or to the out-of-attempts
  // panel; a connection lost on the way brings its notice, whose reconnect
  // the next rescue takes.
  bool played = false;
  for (int attempt = 0; attempt < 3 && !played; ++attempt) {
    // The first attempt starts from the menu just reached; later ones must find their way back to
    // it. If that fails, played stays false and the report below covers it.
    if (attempt > 0 && !Rescue(world, 60.0)) break;
    world.TapNamed(InterfaceNames::PlayButton);
    played = world.RunUntil(
        [&] { return monitor.RunMoving() || (world.ui() != nullptr && World::Shown(world.ui()->Attempts)); },
        6.0);
  }
  if (!played) {
    monitor.Report("stuck", "the menu's play button led neither to a run nor to the out-of-attempts panel; " +
                                Describe(world, monitor));
    return;
  }
  if (!Rescue(world, 60.0)) {
    monitor.Report("stuck", "no way back to a working menu after a healthy run; " + Describe(world, monitor));
    return;
  }
  world.Relaunch();
  if (!Rescue(world, 30.0)) {
    monitor.Report("stuck", "no working menu after a relaunch; " + Describe(world, monitor));
    return;
  }
  // Gives the relaunched game up to 5 s to finish its exchanges with the server, so that the books
  // are not compared while an answer is still on its way.
  world.RunUntil([&] { return world.game()->temp7 != nullptr && world.hub().Idle(); }, 5.0);
  world.Run(0.3);
  monitor.CheckAttempts();
  monitor.CheckPoints();
}

}  // namespace

Outcome Play(const Sequence& sequence) {
  World world(kRandomSeed, sequence.firstLaunch);
  Monitor monitor(world);
  // The callbacks are set before Start, so the monitor sees the launch itself as well.
  world.afterLoad = [&] { monitor.AfterLoad(); };
  std::uint64_t frames = 0;
  world.afterFrame = [&] {
    ++frames;
    monitor.AfterFrame();
  };
  // A phone whose clock is off has it so from before the launch.
  std::size_t first = 0;
  // Only the clock steps at the very front are applied here. The main loop goes on from first, so
  // none runs twice and the step numbers still refer to the whole sequence.
  for (; first < sequence.steps.size() && sequence.steps[first].op == Op::Skew; ++first) {
    world.SkewPhoneClock(sequence.steps[first].a);
  }
  world.Start();

  Outcome outcome;
  world.Run(0.3);
  for (std::size_t i = first; i < sequence.steps.size() && !monitor.violation(); ++i) {
    Do(world, sequence.steps[i]);
    // Set just for a violation during a step. One found while launching or in Finish leaves
    // failedAtStep alone, and Shrink then keeps all the steps.
    if (monitor.violation()) outcome.failedAtStep = static_cast<int>(i);
  }
  if (!monitor.violation()) Finish(world, monitor);
  outcome.violation = monitor.violation();
  outcome.runs = static_cast<int>(monitor.runs().size());
  outcome.freeRuns = monitor.freeRuns();
  outcome.frames = frames;
  outcome.wallSeconds = world.wall();
  return outcome;
}

Sequence Shrink(const Sequence& sequence, const std::string& invariant, int budget) {
  // A candidate counts only if it breaks the same invariant; another failure would lead the search
  // away from the one being studied. Each replay uses up one unit of budget, and with none left
  // every candidate is refused, so the best sequence so far stands.
  auto fails = [&](const Sequence& candidate) {
    if (budget <= 0) return false;
    --budget;
    const Outcome outcome = Play(candidate);
    return outcome.violation && outcome.violation->invariant == invariant;
  };
  Sequence best = sequence;
  // Steps after the one that showed it cannot matter.
  const Outcome first = Play(best);
  if (first.failedAtStep >= 0) best.steps.resize(static_cast<std::size_t>(first.failedAtStep) + 1);
  // Removes large pieces first and then smaller ones: ten steps are tried in chunks of 5, 2 and 1.
  for (std::size_t chunk = std::max<std::size_t>(1, best.steps.size() / 2); chunk >= 1 && budget > 0;
       chunk /= 2) {
    for (std::size_t i = 0; i < best.steps.size() && budget > 0;) {
      Sequence candidate = best;
      candidate.steps.erase(
          candidate.steps.begin() + static_cast<std::ptrdiff_t>(i),
          candidate.steps.begin() + static_cast<std::ptrdiff_t>(std::min(i + chunk, best.steps.size())));
      if (fails(candidate)) {
        // The index stays put, because the steps after the removed chunk have moved down into its
        // place.
        best = std::move(candidate);
      } else {
        i += chunk;
      }
    }
    if (chunk == 1) break;
  }
  if (best.firstLaunch) {
    Sequence later = best;
    later.firstLaunch = false;
    if (fails(later)) best = later;
  }
  // Smaller numbers: shorter waits, the first controls.
  for (std::size_t i = 0; i < best.steps.size() && budget > 0; ++i) {
    // Up to four cuts for each step, stopping at the first that makes the failure disappear. A
    // wait of 1000 ms can go through 500, 250 and 125 down to 62.
    for (int attempt = 0; attempt < 4 && budget > 0; ++attempt) {
      Sequence candidate = best;
      Step& step = candidate.steps[i];
      if (step.op == Op::Control || step.op == Op::Double) {
        if (step.a == 0) break;
        step.a = attempt == 0 ? 0 : step.a / 2;
      } else if (step.op == Op::Wait || step.op == Op::Pause || step.op == Op::Gone || step.op == Op::Long) {
        // Times of 50 ms or less are left as they are; cutting them further would cost replays for
        // little gain.
        if (step.a <= 50) break;
        step.a /= 2;
      } else if (step.op == Op::Slow) {
        if (step.b <= 50) break;
        step.b /= 2;
      } else {
        break;
      }
      if (!fails(candidate)) break;
      best = std::move(candidate);
    }
  }
  return best;
}

}  // namespace explorer
