#pragma once
// On a camera object: the AR view's camera picture is drawn behind everything this
// camera sees (in place of the sky and the backdrop), while its tracker has one.

#include <memory>

#include "engine/CameraPicture.h"
#include "engine/Component.h"
#include "engine/ImageTracker.h"

namespace engine {

class CameraBackground : public Component {
 public:
  ImageTracker* tracker = nullptr;

  // The picture to draw now; nullptr: none (the sky is drawn as usual).
  std::shared_ptr<const CameraPicture> Picture() const {
    if (!isActiveAndEnabled() || tracker == nullptr || tracker->isDestroyed()) {
      return nullptr;
    }
    return tracker->Picture();
  }
};

}  // namespace engine
