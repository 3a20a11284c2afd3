#pragma once
#include <cstddef>

namespace engine {

// Class-level state (static fields and events a class's objects share) outlives
// every scene; a fresh launch must find it as the process started. Each class that
// holds some defines it in its own .cpp beside a Registration of its reset, so a
// program that uses the state links the reset with it:
//
//   float Statistic::Speed = 3.0f;                                        // Statistic.cpp
//   const engine::ClassLevelState::Registration kFreshLaunch{&Statistic::Reset};
//
// Engine::Reset() runs every registered reset once its objects have gone, so a
// test fixture, a relaunch and the game's shut-down need no list of their own.
class ClassLevelState {
 public:
  using ResetFunction = void (*)();

  struct Registration {
    explicit Registration(ResetFunction reset) { Register(reset); }
  };

  // Registering the same function again changes nothing.
  static void Register(ResetFunction reset);
  // Every registered reset, in the order registered.
  static void ResetAll();
  static std::size_t Count();
};

}  // namespace engine
