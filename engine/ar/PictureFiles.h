#pragma once
// Camera pictures to and from image files (PNG, JPEG, ...), and the error every
// part of the AR tracker throws.

#include <filesystem>
#include <stdexcept>

#include "engine/CameraPicture.h"

namespace engine::ar {

struct ArError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws ArError when the file cannot be read as an image.
CameraPicture LoadPicture(const std::filesystem::path& file);
// Throws ArError when the file cannot be written (the folder is made when missing).
void SavePicture(const CameraPicture& picture, const std::filesystem::path& file);

}  // namespace engine::ar
