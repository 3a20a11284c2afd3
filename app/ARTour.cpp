/*
 * Walks a fixed chain of steps, at most one per frame. Frame deals with the end, the timeout and
 * the wrong scene first, then lets the current step tap its button or watch for the box to be seen
 * or gone. TapWhenReady and Held delay a step until kSettleSeconds have been counted, and Advance
 * prints the line, restarts the timeout and announces the moment.
 */
#include "app/ARTour.h"

#include <ostream>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Selectable.h"
#include "engine/Time.h"
#include "scenes/RavadevoScene.h"

namespace app {
namespace {

using N = scenes::RavadevoNames;

// An object of the active scene by name, shown or not.
const engine::GameObject* Named(std::string_view name) {
  // Searches depth first with a parent before its children, so the first match in tree order wins
  // when a name occurs twice.
  struct Search {
    static const engine::GameObject* In(const engine::GameObject& object, std::string_view name) {
      if (object.isDestroyed()) return nullptr;
      if (object.name == name) return &object;
      for (const auto& child : object.children()) {
        if (const auto* found = In(*child, name)) return found;
      }
      return nullptr;
    }
  };
  for (const auto& root : engine::SceneManager::GetActiveScene().roots()) {
    if (const auto* found = Search::In(*root, name)) return found;
  }
  return nullptr;
}

bool Usable(const engine::GameObject* object) {
  if (object == nullptr || !object->activeInHierarchy()) return false;
  const auto* control = object->GetComponent<engine::Selectable>();
  return control != nullptr && control->IsInteractable();
}

bool Shown(std::string_view name) {
  const engine::GameObject* object = Named(name);
  return object != nullptr && object->activeInHierarchy();
}

}  // namespace

ARTour::ARTour(std::ostream& out, Tapper tap) : out_(out), tap_(std::move(tap)) {}

bool ARTour::TapWhenReady(std::string_view control, float now) {
  const engine::GameObject* object = Named(control);
  if (!Usable(object)) {
    // -1 means no count is running; a control that stops being usable has to settle again from the
    // start.
    readySince_ = -1.0f;
    return false;
  }
  if (readySince_ < 0.0f) {
    readySince_ = now;
  }
  if (now - readySince_ < kSettleSeconds) {
    return false;  // its panel is still fading in
  }
  const auto* rect = object->GetComponent<engine::RectTransform>();
  // Cleared before the tap, so a refused tap is repeated only after a new settling time: ready at
  // 10.0, refused at 10.6, next try at about 11.2.
  readySince_ = -1.0f;
  return rect != nullptr && tap_(rect->rect().center());
}

bool ARTour::Held(bool state, float now) {
  // The call that starts a count returns false; a count begun at 5.0 is fulfilled from about 5.6.
  if (state != heldState_ || heldSince_ < 0.0f) {
    heldState_ = state;
    heldSince_ = now;
  }
  return now - heldSince_ >= kSettleSeconds;
}

void ARTour::Advance(Step next, const std::string& line, std::string_view moment, float now) {
  step_ = next;
  lastProgressAt_ = now;
  // Makes the next step count its own time instead of inheriting this one's.
  heldSince_ = -1.0f;
  out_ << line << std::endl;
  if (!moment.empty() && onMoment) {
    onMoment(moment);
  }
}

void ARTour::Frame() {
  if (finished_) {
    return;
  }
  const float now = engine::Time::unscaledTime();
  // Tested before the scene check, so a game that never reaches the Ravadevo also ends the tour.
  // The first span counts from time 0.
  if (now - lastProgressAt_ > kGiveUpSeconds) {
    out_ << "ar: stuck (no progress for " << kGiveUpSeconds << " s)" << std::endl;
    finished_ = failed_ = true;
    return;
  }
  if (engine::SceneManager::GetActiveScene().buildIndex() != scenes::RavadevoScene::BuildIndex) {
    return;
  }
  const bool boxSeen = Shown(N::ImageTarget);
  switch (step_) {
    case Step::Enter:
      if (TapWhenReady(N::EnterButton, now)) Advance(Step::Welcome, "ar: the Ravadevo", {}, now);
      break;
    case Step::Welcome:
      if (TapWhenReady(N::OkButton, now)) Advance(Step::OpenAR, "ar: welcomed", {}, now);
      break;
    case Step::OpenAR:
      if (TapWhenReady(N::ARButton, now)) Advance(Step::Search, "ar: the AR view", {}, now);
      break;
    case Step::Search:
      if (Shown(N::SearchPanel) && !boxSeen && Held(false, now))
        Advance(Step::Found, "ar: searching", "ar-search", now);
      break;
    case Step::Found:
      if (boxSeen && Held(true, now)) Advance(Step::Lost, "ar: found", "ar-found", now);
      break;
    case Step::Lost:
      if (!boxSeen && Held(false, now)) Advance(Step::FoundAgain, "ar: lost", "ar-lost", now);
      break;
    case Step::FoundAgain:
      if (boxSeen && Held(true, now)) {
        // The step stays the same, as only the line and the moment are wanted; finished() is still
        // false while onMoment runs.
        Advance(Step::FoundAgain, "ar: found again", "ar-again", now);
        finished_ = true;
      }
      break;
  }
}

}  // namespace app
