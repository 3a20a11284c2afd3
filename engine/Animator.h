#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimatorController.h"
#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {

// Plays a small state machine on its object. SetTrigger takes the matching
// transition at once; a trigger with no transition from the current state is
// recorded and otherwise dropped (it is not kept for later). Play jumps to a
// state. Everything is written into history(), which tests read.
//
// Without a controller the animator still records triggers, and Play enters
// the named state, so a panel can be driven before its look is defined.
class Animator : public Component {
 public:
  struct Entry {
    enum class Kind { Trigger, Play, Entered, Ignored };
    Kind kind;
    std::string name;
    double time;  // game time
  };

  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorController> controller);

  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return controller_.get(); }

  void SetTrigger(std::string_view trigger);
  void Play(std::string_view state, float normalizedTime = 0.0f);

  const std::string& currentState() const { return current_; }
  bool IsInState(std::string_view state) const { return current_ == state; }
  // 0 at the state's start, 1 at its end (a zero-length state is at 1).
  float normalizedTime() const;
  float stateTime() const { return stateTime_; }
  // The look for the renderer, eased by normalized time.
  AnimatorPose pose() const;
  float speed = 1.0f;

  // The most recent entries (up to kMaxHistory; the oldest half goes when full).
  const std::vector<Entry>& history() const { return history_; }
  static constexpr std::size_t kMaxHistory = 4096;
  int TriggerCount(std::string_view trigger) const;
  std::string lastTrigger() const;
  void ClearHistory() { history_.clear(); }

  // Raised with the state's name whenever a state is entered.
  Event<const std::string&> stateEntered;

  void Update(float deltaTime) override;

 private:
  void Enter(const std::string& state, float normalizedTime);
  void Note(Entry::Kind kind, std::string_view name);

  std::shared_ptr<const AnimatorController> controller_;
  std::string current_;
  float stateTime_ = 0.0f;
  std::vector<Entry> history_;
};

}  // namespace engine
