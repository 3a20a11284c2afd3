/*
 * Shifts its object backwards a little in each fixed step of a run.
 */
#include "runner/LevelDvij.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "shared/Statistic.h"

namespace runner {

void LevelDvij::FixedUpdate() { MovePlatform(); }

void LevelDvij::MovePlatform() {
  if (!shared::Statistic::isGameStart) return;
  engine::Transform& t = transform();
  const engine::Vector3 here = t.position();
  // The target is set anew one unit behind, so it gives the direction and caps a step at one unit:
  // speed 9 over 0.02 s moves 0.18.
  t.SetPosition(engine::Vector3::MoveTowards(here, here + engine::Vector3::back(),
                                             engine::Time::deltaTime() * shared::Statistic::Speed));
}

}  // namespace runner
