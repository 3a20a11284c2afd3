#include <gtest/gtest.h>

#include "engine/ClassLevelState.h"
#include "tests/engine/EngineFixture.h"

namespace {

// A class with class-level state, registered as the game's classes register theirs.
struct Shared {
  static inline int value = 0;
  static inline int resets = 0;
  static void Reset() {
    value = 0;
    ++resets;
  }
};
const engine::ClassLevelState::Registration kSharedReset{&Shared::Reset};

// Writes the class-level state as it is destroyed, as a component's OnDestroy may.
class WritesOnDestroy : public engine::Component {
 public:
  void OnDestroy() override { Shared::value = 99; }
};

using ClassLevelStateTest = enginetest::EngineTest;

TEST_F(ClassLevelStateTest, TheEnginesResetPutsItBackAfterTheObjectsHaveGone) {
  engine::GameObject::Create("Writer").AddComponent<WritesOnDestroy>();
  Shared::value = 7;
  const int before = Shared::resets;
  engine::Engine::Reset();
  EXPECT_EQ(Shared::value, 0);  // not the 99 its OnDestroy wrote
  EXPECT_EQ(Shared::resets, before + 1);
}

TEST_F(ClassLevelStateTest, ARegistrationCountsOnce) {
  const std::size_t count = engine::ClassLevelState::Count();
  engine::ClassLevelState::Register(&Shared::Reset);
  engine::ClassLevelState::Register(nullptr);
  EXPECT_EQ(engine::ClassLevelState::Count(), count);
  const int before = Shared::resets;
  engine::ClassLevelState::ResetAll();
  EXPECT_EQ(Shared::resets, before + 1);
}

}  // namespace
