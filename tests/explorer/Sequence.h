#pragma once
// What the explorer does to the game, as a list of steps with a compact text
// form that a regression test replays:
//
//   later; control 3; wait 400; double 1; pause 900; slow 2 1500; answer 1; relaunch
//
// The first word is the launch ("first": a new phone, "later": the game was
// launched before). Each step is a word and up to two whole numbers:
//   tap X Y          a tap at a point of the 1080 x 1920 canvas
//   control K        a tap on the K-th (modulo their count) control that is visible and usable
//   double K         the same control tapped twice, one frame apart
//   answer R         the right (1) or a wrong (0) answer of the question on screen, if any
//   wait MS          frames for MS milliseconds at the current frame rate
//   fps N            frame rate from now on (20 to 144)
//   long MS          one frame that took MS milliseconds (the engine caps the step)
//   pause MS         the app in the background for MS milliseconds, then back
//   lang R           drawer, language, Russian (1) or English (0), OK
//   video            the out-of-attempts panel's video, watched to the close button
//   restart-home F   restart, then home F frames later
//   relaunch         the app is closed and started again
//   slow N MS        the server answers the next N calls MS milliseconds late
//   refuse N         the server refuses the next N calls
//   lose             the next call is carried out, its answer lost with the connection
//   drop             the connection drops now
//   gone MS          the server is gone for MS milliseconds (frames run meanwhile)
//   period-end       the clocks jump to 1.5 s before the rating period's end (time passes at once)
//   tournament-end   the server's clock jumps to 1.5 s before the tournament's end
//   jump MS          the server's clock (and the phone's) jumps MS milliseconds ahead
//   skew MS          the phone's clock set MS milliseconds off the server's (first: before the launch)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace explorer {

enum class Op {
  Tap,
  Control,
  Double,
  Answer,
  Wait,
  Fps,
  Long,
  Pause,
  Lang,
  Video,
  RestartHome,
  Relaunch,
  Slow,
  Refuse,
  Lose,
  Drop,
  Gone,
  PeriodEnd,
  TournamentEnd,
  Jump,
  Skew,
};

struct Step {
  Op op = Op::Wait;
  int a = 0;
  int b = 0;
  bool operator==(const Step&) const = default;
};

struct Sequence {
  bool firstLaunch = false;
  std::vector<Step> steps;
  bool operator==(const Sequence&) const = default;
};

std::string ToText(const Sequence& sequence);
// nullopt (with the reason in `error`) for text that is not a sequence.
std::optional<Sequence> FromText(std::string_view text, std::string* error = nullptr);

// A random sequence, the same for the same seed.
Sequence Generate(std::uint64_t seed);

}  // namespace explorer
