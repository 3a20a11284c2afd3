#pragma once
// Skipping a test that needs what this machine may lack: a program on the PATH,
// a variable set for a run by hand. Each helper says why the test cannot run,
// empty when it can; ZUMI_SKIP_IF skips with that reason:
//
//   ZUMI_SKIP_IF(testsupport::MissingProgram("xvfb-run"));
//   ZUMI_SKIP_IF(testsupport::MissingVariable("ZUMI_SCREENS_DIR"));
//
// Header only: the test programs of the lower layers use it without linking the game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// Whether an executable of that name is in one of the PATH's folders.
inline bool OnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  const std::string_view all = path;
  std::size_t start = 0;
  while (start <= all.size()) {
    const std::size_t end = all.find(':', start);
    const std::string_view dir =
        all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!dir.empty() && ::access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) return true;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return false;
}

inline std::string MissingProgram(std::string_view program) {
  return OnPath(program) ? std::string()
                         : std::string(program) + " is not installed (scripts/setup.sh installs it)";
}

// The variable's value; empty when it is not set.
inline std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

inline std::string MissingVariable(const char* name, std::string_view what = {}) {
  if (!Variable(name).empty()) return {};
  return "set " + std::string(name) + (what.empty() ? std::string() : " " + std::string(what));
}

}  // namespace testsupport

// Skips the test when `why` (a helper above) is not empty.
#define ZUMI_SKIP_IF(why)                                              \
  do {                                                                 \
    if (const std::string zumiSkipWhy = (why); !zumiSkipWhy.empty()) { \
      GTEST_SKIP() << zumiSkipWhy;                                     \
    }                                                                  \
  } while (false)
