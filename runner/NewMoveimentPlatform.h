#pragma once
// The track conveyor: two tiles slide toward the runner (negative z) at 1.2 x
// the shared speed and leapfrog for an endless track. The leaving tile slides
// away while the arriving one slides from its waiting place into the home
// position; when it lands there the other jumps to the waiting place and the
// roles swap.
//
// The tiles move in the engine's fixed steps (FixedUpdate), not per frame: the
// zones they carry then pass the runner the same way at any frame rate, a long
// frame moves them in several short steps whose trigger contacts are all
// reported (no zone is jumped over), and no step exceeds the one unit up to
// which the leaving tile keeps pace with the arriving one.

#include "engine/Component.h"
#include "engine/Vector3.h"

namespace engine {
class GameObject;
}

namespace runner {

class NewMoveimentPlatform : public engine::Component {
 public:
  static constexpr float SpeedFactor = 1.2f;

  engine::GameObject* Tile1 = nullptr;
  engine::GameObject* Tile2 = nullptr;

  // Records the home position (Tile1's) and the waiting place (Tile2's).
  void Start() override;
  void FixedUpdate() override;

  // Both tiles back where they started; the phase stays as it is.
  void ResetPosition();
  // One step: the leaving tile slides on, the arriving one toward home.
  void Movement(engine::GameObject& leavingTile, engine::GameObject& arrivingTile, engine::Vector3 home);

  engine::Vector3 tile1OriginPosition() const { return Tile1OriginPosition; }
  engine::Vector3 tile2OriginPosition() const { return Tile2OriginPosition; }
  // False while Tile1 leaves and Tile2 arrives; true while the roles are swapped.
  bool phase() const { return check; }

 private:
  engine::Vector3 Tile1OriginPosition;
  engine::Vector3 Tile2OriginPosition;
  bool check = false;
};

}  // namespace runner
