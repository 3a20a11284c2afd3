#pragma once
// Image targets for the AR view. The tracker's one duty: keep each target's object
// switched on while its image is tracked and off while it is lost. Game code only
// watches the targets' active flags.
//
// Where the tracking comes from is an ImageTrackingSource. The engine has the
// simulated one (images put in view by a key in the window, or by a call in tests);
// the camera tracker of engine/ar plugs in as another source: it recognises the
// images in its camera frames on its own thread and publishes, for the main thread,
// which images are tracked now and where they lie; the tracker takes that result
// once a frame (BeginFrame) and applies it.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CameraPicture.h"
#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Quaternion.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace engine {

class GameObject;

// Where a tracked image lies. Its own axes: x to the right of the printed picture,
// z toward its top edge, y out of the print (the target's up); its origin is the
// picture's centre.
struct ImagePose {
  enum class Space : std::uint8_t {
    Parent,  // in the space of the target's parent
    Camera,  // relative to the camera that saw it (x right, y up, z ahead)
  };
  Vector3 position;
  Quaternion rotation;
  Space space = Space::Parent;
  // The picture's corners in the camera picture (0..1 across and down), for a
  // camera-relative pose: top left, top right, bottom right, bottom left.
  std::array<Vector2, 4> corners{};
};

class ImageTrackingSource {
 public:
  virtual ~ImageTrackingSource() = default;
  // Asked on the main thread, once a frame per target.
  virtual bool IsTracked(std::string_view image) const = 0;
  // The image's pose while tracked, when the source knows it; nullopt leaves the
  // target where the scene placed it.
  virtual std::optional<ImagePose> PoseOf(std::string_view /*image*/) const { return std::nullopt; }
  // Once a frame on the main thread, before the targets are asked: a source fed from
  // another thread takes its latest result here, so that one frame sees one result.
  virtual void BeginFrame() {}
  // The tracking is wanted (the tracker's object is on) or not: a camera opens or closes.
  virtual void SetRunning(bool /*running*/) {}
  // The camera picture that goes with the result taken by BeginFrame; nullptr: none.
  virtual std::shared_ptr<const CameraPicture> Picture() const { return nullptr; }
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
  // The camera that sees the images: camera-relative poses are placed from it.
  GameObject* camera = nullptr;

  void AddTarget(std::string image, GameObject& object) { targets.push_back({std::move(image), &object}); }

  // A source of the app's choosing; nullptr goes back to the simulated one.
  void SetSource(std::shared_ptr<ImageTrackingSource> source);
  const ImageTrackingSource& source() const;
  bool usesSimulation() const { return source_ == nullptr; }
  // The source's camera picture while the tracker is on; nullptr otherwise.
  std::shared_ptr<const CameraPicture> Picture() const;

  // The simulated source every tracker uses unless given another. Class-level, so
  // a box held in view stays in view across scene loads; tests reset it.
  static SimulatedImageSource& Simulated();
  static void ResetSimulation() { Simulated().Clear(); }

  void OnEnable() override;
  void Update(float deltaTime) override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  ImageTrackingSource& mutableSource();
  void Run(bool running);
  void Apply();
  void Place(GameObject& object, const ImagePose& pose) const;
  std::shared_ptr<ImageTrackingSource> source_;
  bool running_ = false;
};

}  // namespace engine
