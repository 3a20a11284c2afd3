#include "engine/ImageTracker.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace engine {

void SimulatedImageSource::SetTracked(std::string_view image, bool tracked) {
  const auto found = std::find(tracked_.begin(), tracked_.end(), image);
  if (tracked && found == tracked_.end()) {
    tracked_.emplace_back(image);
  } else if (!tracked && found != tracked_.end()) {
    tracked_.erase(found);
  }
}

void SimulatedImageSource::Toggle(std::string_view image) { SetTracked(image, !IsTracked(image)); }

bool SimulatedImageSource::IsTracked(std::string_view image) const {
  return std::find(tracked_.begin(), tracked_.end(), image) != tracked_.end();
}

SimulatedImageSource& ImageTracker::Simulated() {
  static SimulatedImageSource simulated;
  return simulated;
}

const ImageTrackingSource& ImageTracker::source() const {
  return source_ != nullptr ? *source_ : static_cast<const ImageTrackingSource&>(Simulated());
}

void ImageTracker::Update(float /*deltaTime*/) {
  if (usesSimulation() && Input::GetKeyDown(toggleKey)) {
    const std::string& image = !toggleImage.empty() ? toggleImage : (targets.empty() ? toggleImage : targets.front().image);
    if (!image.empty()) {
      Simulated().Toggle(image);
    }
  }
  Apply();
}

void ImageTracker::Apply() {
  const ImageTrackingSource& from = source();
  for (const Target& target : targets) {
    if (target.object == nullptr || target.object->isDestroyed()) {
      continue;
    }
    const bool tracked = from.IsTracked(target.image);
    if (tracked) {
      if (auto pose = from.PoseOf(target.image)) {
        target.object->transform().SetLocalPosition(pose->position);
        target.object->transform().SetLocalRotation(pose->rotation);
      }
    }
    if (target.object->activeSelf() != tracked) {
      target.object->SetActive(tracked);
    }
  }
}

void ImageTracker::OnDisable() {
  if (isDestroyed() || gameObject().isDestroyed()) {
    return;  // going away with its scene: the targets go too
  }
  for (const Target& target : targets) {
    if (target.object != nullptr && !target.object->isDestroyed() && target.object->activeSelf()) {
      target.object->SetActive(false);
    }
  }
}

}  // namespace engine
