#pragma once
// Image targets for the AR view. The tracker's one duty: keep each target's object
// switched on while its image is tracked and off while it is lost. Game code only
// watches the targets' active flags.
//
// Where the tracking comes from is an ImageTrackingSource. The game ships the
// simulated one (images put in view by a key in the window, or by a call in tests);
// a camera-based tracker plugs in as another source: it recognises the images in
// its camera frames on its own thread and publishes, for the main thread, which
// images are tracked now and where they lie, and the tracker applies that once a frame.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace engine {

class GameObject;

// Where a tracked image lies, in the space of the target's parent.
struct ImagePose {
  Vector3 position;
  Quaternion rotation;
};

class ImageTrackingSource {
 public:
  virtual ~ImageTrackingSource() = default;
  // Asked on the main thread, once a frame per target.
  virtual bool IsTracked(std::string_view image) const = 0;
  // The image's pose while tracked, when the source knows it; nullopt leaves the
  // target where the scene placed it.
  virtual std::optional<ImagePose> PoseOf(std::string_view /*image*/) const { return std::nullopt; }
};

// Images in view by decree: SetTracked / Toggle from a key handler or a test.
class SimulatedImageSource : public ImageTrackingSource {
 public:
  void SetTracked(std::string_view image, bool tracked);
  void Toggle(std::string_view image);
  void Clear() { tracked_.clear(); }
  bool IsTracked(std::string_view image) const override;

 private:
  std::vector<std::string> tracked_;
};

// On the AR package's scene object: while it is active, each frame, every target's
// object is switched on or off to match its image; when it is switched off, nothing
// is tracked any more and every target goes off.
class ImageTracker : public Component {
 public:
  struct Target {
    std::string image;
    GameObject* object = nullptr;
  };

  std::vector<Target> targets;
  // The key that moves the simulated image in and out of view (only with the simulated source).
  Key toggleKey = Key::T;
  // The image that key toggles; empty: the first target's.
  std::string toggleImage;

  void AddTarget(std::string image, GameObject& object) { targets.push_back({std::move(image), &object}); }

  // A source of the app's choosing; nullptr goes back to the simulated one.
  void SetSource(std::shared_ptr<ImageTrackingSource> source) { source_ = std::move(source); }
  const ImageTrackingSource& source() const;
  bool usesSimulation() const { return source_ == nullptr; }

  // The simulated source every tracker uses unless given another. Class-level, so
  // a box held in view stays in view across scene loads; tests reset it.
  static SimulatedImageSource& Simulated();
  static void ResetSimulation() { Simulated().Clear(); }

  void Update(float deltaTime) override;
  void OnDisable() override;

 private:
  void Apply();
  std::shared_ptr<ImageTrackingSource> source_;
};

}  // namespace engine
