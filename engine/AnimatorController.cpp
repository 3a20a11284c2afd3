/*
 * Builds the graph of states and transitions that animators read, and searches it by name. The
 * adding calls return the controller, so they can be chained. Lookups scan in the order added and
 * the first match wins, so a later state with the same name is not found. Names in transitions are
 * not checked against the states.
 */
#include "engine/AnimatorController.h"

namespace engine {

AnimatorController& AnimatorController::AddState(AnimatorState state) {
  // An empty name means no default yet. It has to be copied before state is moved from below.
  if (defaultState_.empty()) {
    defaultState_ = state.name;
  }
  states_.push_back(std::move(state));
  return *this;
}

AnimatorController& AnimatorController::AddState(std::string name, float duration, std::string next) {
  AnimatorState state;
  state.name = std::move(name);
  state.duration = duration;
  state.next = std::move(next);
  return AddState(std::move(state));
}

AnimatorController& AnimatorController::AddState(std::string name, float duration, std::string next,
                                                 AnimatorPose from, AnimatorPose to, bool loop) {
  AnimatorState state;
  state.name = std::move(name);
  state.duration = duration;
  state.next = std::move(next);
  state.loop = loop;
  state.from = from;
  state.to = to;
  return AddState(std::move(state));
}

AnimatorController& AnimatorController::AddTransition(std::string from, std::string trigger, std::string to) {
  transitions_.push_back({std::move(from), std::move(trigger), std::move(to)});
  return *this;
}

AnimatorController& AnimatorController::AddAnyStateTransition(std::string trigger, std::string to) {
  return AddTransition({}, std::move(trigger), std::move(to));
}

AnimatorController& AnimatorController::SetDefaultState(std::string name) {
  defaultState_ = std::move(name);
  return *this;
}

// The pointer leads into states_, so adding another state may leave it dangling.
const AnimatorState* AnimatorController::FindState(std::string_view name) const {
  for (const auto& s : states_) {
    if (s.name == name) {
      return &s;
    }
  }
  return nullptr;
}

const AnimatorTransition* AnimatorController::FindTransition(std::string_view from,
                                                             std::string_view trigger) const {
  // Two passes let a state's own transition win even when an any-state one for the same trigger
  // was added earlier.
  for (const auto& t : transitions_) {
    if (!t.from.empty() && t.from == from && t.trigger == trigger) {
      return &t;
    }
  }
  for (const auto& t : transitions_) {
    if (t.from.empty() && t.trigger == trigger) {
      return &t;
    }
  }
  return nullptr;
}

// True if some transition uses the trigger, whatever its starting state, so it may still do
// nothing from the current one.
bool AnimatorController::KnowsTrigger(std::string_view trigger) const {
  for (const auto& t : transitions_) {
    if (t.trigger == trigger) {
      return true;
    }
  }
  return false;
}

std::shared_ptr<AnimatorController> AnimatorController::Panel(float seconds) {
  auto panel = std::make_shared<AnimatorController>();
  AnimatorState off{"Off", seconds, {}, false, {1.0f, {}, 1.0f, true}, {0.0f, {}, 1.0f, false}};
  AnimatorState on{"On", seconds, {}, false, {0.0f, {}, 1.0f, true}, {1.0f, {}, 1.0f, true}};
  AnimatorState hidden{"Hidden", 0.0f, {}, false, {0.0f, {}, 1.0f, false}, {0.0f, {}, 1.0f, false}};
  // Hidden goes first to become the default: a new panel starts unseen, where Off would first show
  // it fully and fade it out. No trigger leads back to Hidden; a closed panel rests at the end of
  // Off.
  panel->AddState(hidden).AddState(on).AddState(off);
  panel->AddAnyStateTransition("on", "On").AddAnyStateTransition("off", "Off");
  return panel;
}

}  // namespace engine
