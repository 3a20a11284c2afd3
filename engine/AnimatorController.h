#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Vector2.h"

namespace engine {

// How a state looks, for the renderer: it eases from `from` to `to` over the
// state's duration (a panel's "on" fades or slides it in).
struct AnimatorPose {
  float alpha = 1.0f;
  Vector2 offset;  // reference units
  float scale = 1.0f;
  bool visible = true;
};

struct AnimatorState {
  std::string name;
  float duration = 0.0f;  // seconds; 0 holds at once at its end pose
  std::string next;       // entered when the state ends; empty: stay
  bool loop = false;
  AnimatorPose from;
  AnimatorPose to;
};

struct AnimatorTransition {
  std::string from;  // empty: from any state
  std::string trigger;
  std::string to;
};

// A state machine given per object: states and the triggers that move
// between them. The first state added is the default.
class AnimatorController {
 public:
  AnimatorController& AddState(AnimatorState state);
  AnimatorController& AddState(std::string name, float duration = 0.0f, std::string next = {});
  // A state that eases from the pose `from` to `to` over its duration.
  AnimatorController& AddState(std::string name, float duration, std::string next, AnimatorPose from,
                               AnimatorPose to, bool loop = false);
  AnimatorController& AddTransition(std::string from, std::string trigger, std::string to);
  AnimatorController& AddAnyStateTransition(std::string trigger, std::string to);
  AnimatorController& SetDefaultState(std::string name);

  const AnimatorState* FindState(std::string_view name) const;
  // The transition a trigger takes from a state: the state's own first, then any-state ones.
  const AnimatorTransition* FindTransition(std::string_view from, std::string_view trigger) const;
  bool KnowsTrigger(std::string_view trigger) const;
  const std::string& defaultState() const { return defaultState_; }
  const std::vector<AnimatorState>& states() const { return states_; }

  // The usual panel: "Off" (hidden) and "On" (shown), triggers "on" and "off"
  // from any state, fading over `seconds`.
  static std::shared_ptr<AnimatorController> Panel(float seconds = 0.25f);

 private:
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> transitions_;
  std::string defaultState_;
};

}  // namespace engine
