#pragma once
// A picture the tracker looks for, under the name of its image target, with its
// printed size in the scene's units (the pose's distances are in these units).

#include <string>

#include "engine/CameraPicture.h"

namespace engine::ar {

struct ReferenceImage {
  std::string name;
  CameraPicture picture;
  float width = 1.0f;  // the printed picture's width in scene units
  float height() const { return picture.width > 0 ? width * picture.height / picture.width : width; }
};

}  // namespace engine::ar
