#pragma once
// The invariants, watched while a sequence plays and checked at its end:
//   stuck        a player is never stuck (checked by the explorer's rescue)
//   attempts     one press, one attempt: the server spends no attempt for a run
//                that did not start
//   under-menu   no run moves under a menu: no question, zone or score, and no
//                moving track, while a menu panel covers the track
//   points       every point counts once: the server's total for the period is
//                the sum of the run scores made in it; one death per run
//   frame-rate   the same taps give the same outcome at any frame rate

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace explorer {

class World;

struct Violation {
  std::string invariant;
  std::string detail;
};

class Monitor {
 public:
  explicit Monitor(World& world) : world_(world) {}

  void AfterLoad();   // subscribes to the runner's class-level events
  void AfterFrame();  // the checks of every frame

  // The end-of-sequence checks, once the world is healthy and settled.
  void CheckAttempts();
  void CheckPoints();

  // The first violation seen (later ones are not kept).
  const std::optional<Violation>& violation() const { return violation_; }
  void Report(std::string invariant, std::string detail);
  // Invariants left unchecked while hunting for others (names, comma-separated;
  // ZUMI_EXPLORE_IGNORE in the budget run).
  static inline std::string ignored;

  // The menu panel that covers the track now ("" when none).
  std::string Covering() const;
  bool RunMoving() const;
  // How close before a period's end a run may end and still be counted in the next.
  static constexpr std::int64_t kBoundaryMs = 3000;

  struct RunRecord {
    int score = 0;
    std::string period;  // the server's period when the run ended
    bool ended = false;
    // It ended so close before its period's end that its score may reach the
    // server in the next period: it may count in either.
    bool atBoundary = false;
    // It ended offline in a period the game had never been told about (the
    // periods turned unseen since its last "GetTime"): its total cannot be
    // placed in its period, and the game may drop it rather than risk another.
    bool blind = false;
  };
  const std::vector<RunRecord>& runs() const { return runs_; }
  int freeRuns() const { return freeRuns_; }

 private:
  void OnQuestion();
  void OnZone(const char* what);
  void OnDeath();

  World& world_;
  std::optional<Violation> violation_;
  std::vector<RunRecord> runs_;
  bool wasMoving_ = false;
  double coveredMovingSeconds_ = 0;
  double lastWall_ = 0;
  int lastScore_ = 0;
  const void* lastGame_ = nullptr;
  int freeRuns_ = 0;
  // A start or restart was raised since the last run began to move.
  bool startPending_ = false;
  const void* watchedUi_ = nullptr;
  std::size_t watchedCount_ = 0;
};

}  // namespace explorer
