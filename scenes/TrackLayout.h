#pragma once
// Scene 0's track: the runner standing at the origin, the two leapfrogging
// tiles with their question zones, check zones and obstacles, the speed
// controller and the decor at the start of the track.
//
// The tiles move toward negative z at 1.2 x the speed. Each tile carries a
// check zone, the obstacle behind it, then the next question zone; the first
// tile also carries the one first-question zone just ahead of the runner. A
// question zone and the check zone that judges it are far enough apart for
// the whole question time (14 s at standard speed) to run out before the check.

#include "engine/Vector3.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
namespace runner {
class NewMoveimentPlatform;
class Run;
class SpeedController;
}  // namespace runner

namespace scenes {

// Every number of the track, in world units; the positions along z of things a
// tile carries are local to the tile.
struct TrackNumbers {
  static constexpr float TileLength = 70.0f;
  static constexpr float TileWidth = 8.0f;
  static constexpr engine::Vector3 RunnerPosition{0.0f, 0.0f, 0.0f};
  static constexpr engine::Vector3 Tile1Home{0.0f, 0.0f, 0.0f};        // where an arriving tile stops
  static constexpr engine::Vector3 Tile2Home{0.0f, 0.0f, TileLength};  // the waiting place
  static constexpr float RunnerRadius = 0.5f;
  static constexpr float RunnerHeight = 2.0f;
  static constexpr float ZoneDepth = 2.0f;  // along z; more than a frame's travel at raised speed
  static constexpr float ZoneHeight = 4.0f;
  static constexpr float ObstacleDepth = 1.0f;
  static constexpr float ObstacleHeight = 1.5f;
  static constexpr float FirstVoprosZ = 3.0f;  // on Tile1 only, just ahead of the runner
  static constexpr float CheckZ = -8.0f;       // behind the runner while the tile is at home
  static constexpr float ObstacleZ = -5.5f;
  static constexpr float QuestionZ = -2.5f;
  // Scenery drifting past at the plain speed, returning to its spawn point.
  static constexpr engine::Vector3 DecorSpawn{7.0f, 0.0f, 60.0f};
  static constexpr engine::Vector3 DecorStart[2] = {{7.0f, 0.0f, 10.0f}, {-7.0f, 0.0f, 40.0f}};
  static constexpr engine::Vector3 HousePosition{-6.0f, 0.0f, 4.0f};
  static constexpr engine::Vector3 SprucesPosition{6.0f, 0.0f, 6.0f};
  static constexpr engine::Vector3 ZumiIdlePosition{0.0f, 0.0f, 0.0f};
  static constexpr float JumpSeconds = 0.8f;
  static constexpr float CrashSeconds = 1.0f;
};

struct TrackLayout {
  runner::Run* Run = nullptr;
  runner::NewMoveimentPlatform* NewMoveimentPlatform = nullptr;
  runner::SpeedController* SpeedController = nullptr;
  engine::GameObject* RunnerZumi = nullptr;  // the runner (Run, capsule, rigid body, animator)
  engine::GameObject* Tile1 = nullptr;
  engine::GameObject* Tile2 = nullptr;
  engine::GameObject* FirstVopros = nullptr;    // the first-question zone, tag "FirstVopros"
  engine::Transform* Tile1Transform = nullptr;  // marker at Tile1's home
  engine::Transform* Tile2Transform = nullptr;  // marker at Tile2's waiting place
  engine::GameObject* ZumiIdle = nullptr;       // the idle figure shown in the menu
  engine::GameObject* House = nullptr;
  engine::GameObject* Spruces = nullptr;  // inactive until a run ends
};

// Objects: "RunnerZumi", "Track" with "Tile1" and "Tile2" (zones "FirstVopros",
// "ProvL1"/"Prep1"/"NewVopros1" on Tile1, "ProvR2"/"Prep2"/"NewVopros2" on
// Tile2), "Tile1Transform", "Tile2Transform", "SpeedController", "ZumiIdle",
// "House", "Spruces", "Decor1", "Decor2" and "DecorSpawn". The runner's
// references to its tiles are set; QuizView, SoundController and UIController
// are left to the scene.
TrackLayout BuildTrackLayout();

}  // namespace scenes
