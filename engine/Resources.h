#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Text resources built into the game: Resources::LoadText("Questions/Questions_v2 ENG")
// reads <root>/Questions/Questions_v2 ENG.json (or .txt, or the exact name).
// The root is the assets' Resources folder unless set otherwise.
class Resources {
 public:
  static std::optional<std::string> LoadText(std::string_view path);
  static void SetRoot(std::string root);
  static const std::string& root();
  static void Reset();  // back to the built-in root
};

// The read-only data folder shipped with the game (assets/Data by default):
// DataFolder::ReadAll("Language/ru_RU.json") reads the whole file.
class DataFolder {
 public:
  static std::optional<std::string> ReadAll(std::string_view relativePath);
  static bool Exists(std::string_view relativePath);
  static void SetRoot(std::string root);
  static const std::string& root();
  static void Reset();
};

namespace detail {
// Reads root/relative whole, or nullopt when it is missing, unreadable, or the
// relative path would leave the root (absolute, or with a ".." part).
std::optional<std::string> ReadUnder(const std::string& root, std::string_view relative);
}  // namespace detail

}  // namespace engine
