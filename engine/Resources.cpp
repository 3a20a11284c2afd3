/*
 * Reads whole files from two replaceable roots, one for resources and one for data. Both LoadText
 * and ReadAll go through detail::ReadUnder, which checks the relative path before it touches the
 * disk. Failures come back as nullopt, and a refused path is also logged.
 */
#include "engine/Resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/AssetsDir.h"
#include "engine/Log.h"

namespace engine {
namespace {

// The default is worked out on first use; SetRoot and Reset then overwrite this same string.
std::string& ResourcesRoot() {
  static std::string root = (AssetsDir() / "Resources").string();
  return root;
}

std::string& DataRoot() {
  static std::string root = (AssetsDir() / "Data").string();
  return root;
}

// Judges the path by its text alone, so "a/../b" is refused although it would end up inside. The
// root name test also covers Windows paths such as "C:file", which are not absolute.
bool StaysInside(std::string_view relative) {
  const std::filesystem::path path{std::string(relative)};
  if (relative.empty() || path.is_absolute() || path.has_root_name() || path.has_root_directory()) {
    return false;
  }
  for (const auto& part : path) {
    if (part == "..") {
      return false;
    }
  }
  return true;
}

}  // namespace

namespace detail {

std::optional<std::string> ReadUnder(const std::string& root, std::string_view relative) {
  if (!StaysInside(relative)) {
    Log::Warning("Refused to read \"" + std::string(relative) + "\": outside the game's folders");
    return std::nullopt;
  }
  const std::filesystem::path full = std::filesystem::path(root) / std::string(relative);
  // With an error code, a failed lookup counts as "not a file" instead of throwing.
  std::error_code error;
  if (!std::filesystem::is_regular_file(full, error)) {
    return std::nullopt;
  }
  std::ifstream in(full, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace detail

std::optional<std::string> Resources::LoadText(std::string_view path) {
  const std::string base(path);
  for (const char* extension : {".json", ".txt", ""}) {
    if (auto text = detail::ReadUnder(ResourcesRoot(), base + extension)) {
      return text;
    }
    // A refused base stays refused with another extension, so stopping here logs one warning
    // rather than three.
    if (!StaysInside(base)) {
      break;
    }
  }
  return std::nullopt;
}

void Resources::SetRoot(std::string root) { ResourcesRoot() = std::move(root); }
const std::string& Resources::root() { return ResourcesRoot(); }
void Resources::Reset() { ResourcesRoot() = (AssetsDir() / "Resources").string(); }

std::optional<std::string> DataFolder::ReadAll(std::string_view relativePath) {
  return detail::ReadUnder(DataRoot(), relativePath);
}

bool DataFolder::Exists(std::string_view relativePath) {
  if (!StaysInside(relativePath)) {
    return false;
  }
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::path(DataRoot()) / std::string(relativePath),
                                          error);
}

void DataFolder::SetRoot(std::string root) { DataRoot() = std::move(root); }
const std::string& DataFolder::root() { return DataRoot(); }
void DataFolder::Reset() { DataRoot() = (AssetsDir() / "Data").string(); }

}  // namespace engine
