/*
 * Runs an endless track from two tiles. Start records both places, and each fixed step moves the
 * pair through Movement, then tests which tile stands on the home position and flips check there.
 * Start must run first, since both the landing test and the jumps use the recorded places.
 */
#include "runner/NewMoveimentPlatform.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "shared/Statistic.h"

namespace runner {

void NewMoveimentPlatform::Start() {
  if (Tile1 != nullptr) Tile1OriginPosition = Tile1->transform().position();
  if (Tile2 != nullptr) Tile2OriginPosition = Tile2->transform().position();
}

void NewMoveimentPlatform::FixedUpdate() {
  if (!shared::Statistic::isGameStart || Tile1 == nullptr || Tile2 == nullptr) return;
  // Movement leaves check alone, so exactly one of these two calls runs per step.
  if (!check) Movement(*Tile1, *Tile2, Tile1OriginPosition);
  if (check) Movement(*Tile2, *Tile1, Tile1OriginPosition);
  // The arriving tile lands exactly on the home position, so the hand-over
  // happens in the step of arrival.
  if (Tile2->transform().position() == Tile1OriginPosition) {
    check = true;
    Tile1->transform().SetPosition(Tile2OriginPosition);
  }
  if (Tile1->transform().position() == Tile1OriginPosition) {
    check = false;
    Tile2->transform().SetPosition(Tile2OriginPosition);
  }
}

// If check is still true, the next running step finds Tile1 at home, clears it and puts Tile2 back
// in the waiting place.
void NewMoveimentPlatform::ResetPosition() {
  if (Tile1 != nullptr) Tile1->transform().SetPosition(Tile1OriginPosition);
  if (Tile2 != nullptr) Tile2->transform().SetPosition(Tile2OriginPosition);
}

void NewMoveimentPlatform::Movement(engine::GameObject& leavingTile, engine::GameObject& arrivingTile,
                                    engine::Vector3 home) {
  const float step = engine::Time::deltaTime() * shared::Statistic::Speed * SpeedFactor;
  engine::Transform& leaving = leavingTile.transform();
  // The target is one unit ahead, which caps the slide at one unit per step.
  leaving.SetPosition(
      engine::Vector3::MoveTowards(leaving.position(), leaving.position() + engine::Vector3::back(), step));
  engine::Transform& arriving = arrivingTile.transform();
  arriving.SetPosition(engine::Vector3::MoveTowards(arriving.position(), home, step));
}

}  // namespace runner
