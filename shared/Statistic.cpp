/*
 * Defines the track speed and game flags that components share, and registers the function that
 * puts them back to their starting values.
 */
#include "shared/Statistic.h"

#include "engine/ClassLevelState.h"

namespace shared {

float Statistic::Speed = 3.0f;
bool Statistic::isGameStart = false;
bool Statistic::InRestartPanel = false;
bool Statistic::RandomNumbersOn = false;
bool Statistic::Russian = true;

// Repeats the initialisers above, so a changed default has to be changed in both places.
void Statistic::Reset() {
  Speed = 3.0f;
  isGameStart = false;
  InRestartPanel = false;
  RandomNumbersOn = false;
  Russian = true;
}

namespace {
const engine::ClassLevelState::Registration kStatisticFreshLaunch{&Statistic::Reset};
}

}  // namespace shared
