/*
 * Runs one current state, held by name, against a shared read-only controller. Triggers, Play, a
 * new controller's default and the end of a state all lead to Enter, which resets the clock,
 * records the entry and raises stateEntered. Update moves the clock on, and pose() turns it into a
 * look without changing anything.
 */
#include "engine/Animator.h"

#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/Time.h"

namespace engine {

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
  SetController(std::move(controller));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  current_.clear();
  stateTime_ = 0.0f;
  if (controller_ && !controller_->defaultState().empty()) {
    Enter(controller_->defaultState(), 0.0f);
  }
}

void Animator::Note(Entry::Kind kind, std::string_view name) {
  // Dropping 2048 entries at once means the vector is shifted once in 2048 notes, not on each one.
  if (history_.size() >= kMaxHistory) {
    history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(kMaxHistory / 2));
  }
  history_.push_back({kind, std::string(name), Time::timeAsDouble()});
}

void Animator::Enter(const std::string& state, float normalizedTime) {
  current_ = state;
  const AnimatorState* s = controller_ ? controller_->FindState(state) : nullptr;
  // Half way into a 2 s state starts at 1 s. A name the controller lacks starts at 0.
  stateTime_ = s != nullptr ? Mathf::Clamp01(normalizedTime) * s->duration : 0.0f;
  Note(Entry::Kind::Entered, state);
  // Raised last, so listeners already see the new state and time.
  stateEntered.Raise(current_);
}

void Animator::SetTrigger(std::string_view trigger) {
  Note(Entry::Kind::Trigger, trigger);
  if (!controller_) {
    return;
  }
  // The target may be the current state, which then starts again from 0.
  if (const AnimatorTransition* t = controller_->FindTransition(current_, trigger)) {
    Enter(t->to, 0.0f);
  }
}

void Animator::Play(std::string_view state, float normalizedTime) {
  Note(Entry::Kind::Play, state);
  if (controller_ && controller_->FindState(state) == nullptr) {
    Note(Entry::Kind::Ignored, state);
    Log::Warning("Animator on \"" + gameObject().name + "\": no state \"" + std::string(state) + "\"");
    return;
  }
  Enter(std::string(state), normalizedTime);
}

float Animator::normalizedTime() const {
  const AnimatorState* s = controller_ ? controller_->FindState(current_) : nullptr;
  if (s == nullptr || s->duration <= 0.0f) {
    return 1.0f;
  }
  return stateTime_ / s->duration;
}

AnimatorPose Animator::pose() const {
  const AnimatorState* s = controller_ ? controller_->FindState(current_) : nullptr;
  if (s == nullptr) {
    return {};
  }
  float t = normalizedTime();
  if (s->loop) {
    // A looping state's clock runs on past its duration, so 2.5 here means half way through the
    // third round and becomes 0.5.
    t -= static_cast<float>(static_cast<int>(t));
  }
  t = Mathf::Clamp01(t);
  // Smoothstep, slow at both ends: 0.25 becomes 0.156, while 0.5 stays 0.5.
  const float eased = t * t * (3.0f - 2.0f * t);
  AnimatorPose p;
  p.alpha = Mathf::Lerp(s->from.alpha, s->to.alpha, eased);
  p.offset = Vector2::Lerp(s->from.offset, s->to.offset, eased);
  p.scale = Mathf::Lerp(s->from.scale, s->to.scale, eased);
  // A state that ends hidden stays drawn until its last moment, or its fade-out would not be seen.
  p.visible = t >= 1.0f ? s->to.visible : (s->from.visible || s->to.visible);
  return p;
}

int Animator::TriggerCount(std::string_view trigger) const {
  int n = 0;
  for (const auto& e : history_) {
    n += (e.kind == Entry::Kind::Trigger && e.name == trigger) ? 1 : 0;
  }
  return n;
}

std::string Animator::lastTrigger() const {
  for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
    if (it->kind == Entry::Kind::Trigger) {
      return it->name;
    }
  }
  return {};
}

void Animator::Update(float deltaTime) {
  const AnimatorState* s = controller_ ? controller_->FindState(current_) : nullptr;
  if (s == nullptr) {
    return;
  }
  stateTime_ += deltaTime * speed;
  if (s->duration > 0.0f && stateTime_ >= s->duration && !s->loop) {
    // Time past the end is dropped, not carried into the next state.
    stateTime_ = s->duration;
    if (!s->next.empty()) {
      Enter(s->next, 0.0f);
    }
  } else if (s->duration <= 0.0f && !s->next.empty()) {
    // A zero-length state passes on at the next Update, one step per call, so two that name each
    // other cannot hang the frame.
    Enter(s->next, 0.0f);
  }
}

}  // namespace engine
