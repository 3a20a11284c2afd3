/*
 * Each update turns the animator's current state and its progress into the fill of the bar's
 * image.
 */
#include "scenes/ProgressBarFill.h"

#include "engine/Animator.h"
#include "engine/Graphic.h"
#include "engine/Mathf.h"

namespace scenes {

ProgressBarFill::Span ProgressBarFill::SpanOf(std::string_view state) {
  if (state == "From0to100") return {0.0f, 0.25f};
  if (state == "From100to200") return {0.25f, 0.5f};
  if (state == "From200to400") return {0.5f, 0.75f};
  if (state == "From400to600") return {0.75f, 1.0f};
  // An unlisted state gives 0 to 0, which empties the bar.
  return {};
}

void ProgressBarFill::Awake() {
  if (animator == nullptr) animator = GetComponent<engine::Animator>();
  if (bar == nullptr) bar = GetComponent<engine::Image>();
}

void ProgressBarFill::Update(float /*deltaTime*/) {
  if (animator == nullptr || bar == nullptr) {
    return;
  }
  const Span span = SpanOf(animator->currentState());
  // Halfway through "From100to200" the fill is 0.25 + (0.5 - 0.25) * 0.5 = 0.375.
  bar->fillAmount = engine::Mathf::Lerp(span.from, span.to, animator->normalizedTime());
}

}  // namespace scenes
