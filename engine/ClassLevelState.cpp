#include "engine/ClassLevelState.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// A function-local list: registrations run while static objects are built,
// in whatever order the program's units are initialised.
std::vector<ClassLevelState::ResetFunction>& Resets() {
  static std::vector<ClassLevelState::ResetFunction> resets;
  return resets;
}

}  // namespace

void ClassLevelState::Register(ResetFunction reset) {
  auto& resets = Resets();
  if (reset != nullptr && std::find(resets.begin(), resets.end(), reset) == resets.end()) {
    resets.push_back(reset);
  }
}

void ClassLevelState::ResetAll() {
  for (ResetFunction reset : Resets()) {
    reset();
  }
}

std::size_t ClassLevelState::Count() { return Resets().size(); }

}  // namespace engine
