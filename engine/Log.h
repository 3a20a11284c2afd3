#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The game's log. Thread-safe; keeps the most recent lines so tests and the
// debug overlay can read what was said.
class Log {
 public:
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);

  static std::vector<std::string> Lines();
  static bool Contains(std::string_view fragment);
  static void Clear();
  // Also print every line to stderr (the app turns this on; tests keep it off).
  static void SetEcho(bool echo);

  static constexpr std::size_t kMaxLines = 4096;
};

}  // namespace engine
