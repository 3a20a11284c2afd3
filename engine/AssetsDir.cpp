/*
 * Works out the assets folder once, from where the running program lies, and falls back to the
 * path fixed at build time.
 */
#include "engine/AssetsDir.h"

#include <system_error>

namespace engine {

std::filesystem::path AssetsDir() {
  static const std::filesystem::path dir = [] {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
      // /usr/bin/zumi gives /usr/share/zumi/assets, taken only if it holds Resources.
      auto installed = (program.parent_path() / ".." / "share" / "zumi" / "assets").lexically_normal();
      if (std::filesystem::is_directory(installed / "Resources", error)) return installed;
    }
    return std::filesystem::path(ZUMI_ASSETS_DIR);
  }();
  return dir;
}

}  // namespace engine
