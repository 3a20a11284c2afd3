/*
 * Switches each target's object on or off once a frame to match whether the source tracks its
 * image, and places it when the source knows a pose. Update handles the simulation key, then Apply
 * takes the source's latest result and walks the targets. OnEnable, OnDisable, OnDestroy and
 * SetSource all go through Run, which tells the source only about changes. A null source_ stands
 * for the one simulated source that trackers share.
 */
#include "engine/ImageTracker.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace engine {

// Keeps at most one entry per image, so a single erase is enough to lose it and repeating a call
// changes nothing.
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

ImageTrackingSource& ImageTracker::mutableSource() {
  return source_ != nullptr ? *source_ : static_cast<ImageTrackingSource&>(Simulated());
}

void ImageTracker::SetSource(std::shared_ptr<ImageTrackingSource> source) {
  // The old source is stopped before it is let go, and the new one is started only if the tracker
  // was running.
  const bool running = running_;
  Run(false);
  source_ = std::move(source);
  Run(running);
}

void ImageTracker::Run(bool running) {
  if (running_ != running) {
    running_ = running;
    mutableSource().SetRunning(running);
  }
}

std::shared_ptr<const CameraPicture> ImageTracker::Picture() const {
  return running_ ? source().Picture() : nullptr;
}

void ImageTracker::OnEnable() { Run(true); }

void ImageTracker::OnDestroy() { Run(false); }

void ImageTracker::Update(float /*deltaTime*/) {
  if (usesSimulation() && Input::GetKeyDown(toggleKey)) {
    // With toggleImage empty the first target's image is used; with no targets either, the name
    // stays empty and the key does nothing.
    const std::string& image =
        !toggleImage.empty() ? toggleImage : (targets.empty() ? toggleImage : targets.front().image);
    if (!image.empty()) {
      Simulated().Toggle(image);
    }
  }
  Apply();
}

void ImageTracker::Apply() {
  mutableSource().BeginFrame();
  const ImageTrackingSource& from = source();
  for (const Target& target : targets) {
    if (target.object == nullptr || target.object->isDestroyed()) {
      continue;
    }
    const bool tracked = from.IsTracked(target.image);
    if (tracked) {
      if (auto pose = from.PoseOf(target.image)) {
        Place(*target.object, *pose);
      }
    }
    // The pose is set before this switch, so OnEnable hooks already find the object in its place.
    // An unchanged state is left alone.
    if (target.object->activeSelf() != tracked) {
      target.object->SetActive(tracked);
    }
  }
}

void ImageTracker::Place(GameObject& object, const ImagePose& pose) const {
  Transform& t = object.transform();
  if (pose.space == ImagePose::Space::Camera) {
    if (camera == nullptr || camera->isDestroyed()) {
      return;  // nothing to place it from: it stays where the scene put it
    }
    const Transform& eye = camera->transform();
    t.SetPosition(eye.TransformPoint(pose.position));
    // The camera's rotation stands on the left because it carries the camera-relative pose into
    // world space; quaternion products do not commute.
    t.SetRotation(eye.rotation() * pose.rotation);
    return;
  }
  t.SetLocalPosition(pose.position);
  t.SetLocalRotation(pose.rotation);
}

void ImageTracker::OnDisable() {
  Run(false);
  if (isDestroyed() || gameObject().isDestroyed()) {
    return;  // going away with its scene: the targets go too
  }
  // Apply no longer runs while the tracker is disabled, so targets still on must be switched off
  // here.
  for (const Target& target : targets) {
    if (target.object != nullptr && !target.object->isDestroyed() && target.object->activeSelf()) {
      target.object->SetActive(false);
    }
  }
}

}  // namespace engine
