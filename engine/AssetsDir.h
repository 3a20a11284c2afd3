#pragma once

#include <filesystem>

namespace engine {

// The folder of the game's read-only files (Resources/, Data/, Sounds/; config/ beside it).
// An installed game has them in <prefix>/share/zumi/assets next to <prefix>/bin/zumi; a build
// finds them in the source tree it was built from.
std::filesystem::path AssetsDir();

}  // namespace engine
