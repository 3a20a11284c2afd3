/*
 * Creates the runner, two tiles with trigger zones, the conveyor, the speed controller and the
 * decor, then hands back plain pointers to them. BuildTrackLayout makes the objects first and
 * wires the conveyor and the runner afterwards, since both refer to the tiles and the runner also
 * needs their markers. The runner stays put while the tiles pass it, so distances along z stand
 * for time. The compile-time checks at the top keep those distances long enough; changing a number
 * in TrackNumbers may stop the build there.
 */
#include "scenes/TrackLayout.h"

#include <memory>
#include <string>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Rigidbody.h"
#include "runner/LevelDvij.h"
#include "runner/MovingPlatform.h"
#include "runner/NewMoveimentPlatform.h"
#include "runner/Run.h"
#include "runner/SpeedController.h"

namespace scenes {
namespace {

using TN = TrackNumbers;

// Track travelled from leaving a question zone to leaving the check zone that
// judges it (on the other tile); at standard speed it must outlast the question.
constexpr float kStandardTrackSpeed = 3.0f * 1.2f;  // units per second
constexpr float kQuestionSeconds = 14.0f;
// Tile1's first question at z 3 is judged on Tile2, which waits one tile length further on: its
// check zone lies at 70 - 8 = 62, so 59 units pass in between. Both zones have the same depth, so
// the distance between centres is also the distance between exits.
constexpr float kFirstQuestionToCheck = TN::TileLength + TN::CheckZ - TN::FirstVoprosZ;
constexpr float kQuestionToCheck = TN::TileLength + TN::CheckZ - TN::QuestionZ;
// 59 / 3.6 is about 16.4 s and 64.5 / 3.6 about 17.9 s, both above the 15 s that the question time
// and one spare second require.
static_assert(kFirstQuestionToCheck / kStandardTrackSpeed > kQuestionSeconds + 1.0f);
static_assert(kQuestionToCheck / kStandardTrackSpeed > kQuestionSeconds + 1.0f);
// At the start only the first-question zone lies ahead of the runner; the
// tile's own zones are behind it and come round with the tile's next pass.
static_assert(TN::FirstVoprosZ - TN::ZoneDepth / 2 > TN::RunnerRadius);
static_assert(TN::QuestionZ + TN::ZoneDepth / 2 < -TN::RunnerRadius);
// Tiles move toward negative z, so the lowest position reaches the runner first: check at -8,
// obstacle at -5.5, question at -2.5. The check thus comes before the obstacle.
static_assert(TN::CheckZ < TN::ObstacleZ && TN::ObstacleZ < TN::QuestionZ);

// Each jump state names Ride as its successor after 0.8 s, while BadFinish names none.
std::shared_ptr<engine::AnimatorController> RunnerStates() {
  auto states = std::make_shared<engine::AnimatorController>();
  states->AddState(std::string(runner::Run::StateRide));
  states->AddState(std::string(runner::Run::StateObstacleR), TN::JumpSeconds,
                   std::string(runner::Run::StateRide));
  states->AddState(std::string(runner::Run::StateObstacleLeft), TN::JumpSeconds,
                   std::string(runner::Run::StateRide));
  states->AddState(std::string(runner::Run::StateBadFinish), TN::CrashSeconds);
  return states;
}

// The box is raised by half its height to stand on the tile: height 4 is centred at 2 and spans 0
// to 4. As a trigger it reports contact without blocking, obstacles included.
engine::GameObject& Zone(engine::GameObject& tile, std::string name, std::string_view tag, float z,
                         float depth, float height) {
  auto& zone = engine::GameObject::Create(std::move(name), tile);
  zone.tag = std::string(tag);
  zone.transform().SetLocalPosition({0.0f, height * 0.5f, z});
  auto& box = zone.AddComponent<engine::BoxCollider>();
  box.isTrigger = true;
  box.size = {TN::TileWidth, height, depth};
  return zone;
}

// Only the check tag differs between the tiles; the suffix makes the object names unique and
// leaves the tags alone.
engine::GameObject& Tile(engine::GameObject& track, std::string name, engine::Vector3 home,
                         std::string_view checkTag, const std::string& suffix) {
  auto& tile = engine::GameObject::Create(std::move(name), track);
  tile.transform().SetPosition(home);
  Zone(tile, std::string(checkTag) + suffix, checkTag, TN::CheckZ, TN::ZoneDepth, TN::ZoneHeight);
  Zone(tile, "Prep" + suffix, runner::Run::TagPrep, TN::ObstacleZ, TN::ObstacleDepth, TN::ObstacleHeight);
  Zone(tile, "NewVopros" + suffix, runner::Run::TagNewVopros, TN::QuestionZ, TN::ZoneDepth, TN::ZoneHeight);
  return tile;
}

// Made without a parent, so it marks a fixed place while the tiles move.
engine::Transform& Marker(std::string name, engine::Vector3 position) {
  auto& marker = engine::GameObject::Create(std::move(name));
  marker.transform().SetPosition(position);
  return marker.transform();
}

runner::Run& Runner(engine::GameObject& object) {
  object.transform().SetPosition(TN::RunnerPosition);
  auto& capsule = object.AddComponent<engine::CapsuleCollider>();
  capsule.radius = TN::RunnerRadius;
  capsule.height = TN::RunnerHeight;
  capsule.center = {0.0f, TN::RunnerHeight * 0.5f, 0.0f};
  // It only has to report leaving the zones: no gravity, no forces, no motion.
  auto& body = object.AddComponent<engine::Rigidbody>();
  body.useGravity = false;
  body.isKinematic = true;
  body.constraints = engine::RigidbodyConstraints::FreezeAll;
  object.AddComponent<engine::Animator>(RunnerStates());
  // Run comes last, when the collider, body and animator are already on the object.
  return object.AddComponent<runner::Run>();
}

void Decor(TrackLayout& layout) {
  auto& spawn = engine::GameObject::Create("DecorSpawn");
  spawn.transform().SetPosition(TN::DecorSpawn);
  for (int i = 0; i < 2; ++i) {
    auto& decor = engine::GameObject::Create("Decor" + std::to_string(i + 1));
    decor.transform().SetPosition(TN::DecorStart[i]);
    decor.AddComponent<runner::LevelDvij>();
    decor.AddComponent<runner::MovingPlatform>().Point = &spawn;
  }
  layout.House = &engine::GameObject::Create("House");
  layout.House->transform().SetPosition(TN::HousePosition);
  layout.Spruces = &engine::GameObject::Create("Spruces");
  layout.Spruces->transform().SetPosition(TN::SprucesPosition);
  layout.Spruces->SetActive(false);
  layout.ZumiIdle = &engine::GameObject::Create("ZumiIdle");
  layout.ZumiIdle->transform().SetPosition(TN::ZumiIdlePosition);
  layout.ZumiIdle->AddComponent<engine::Animator>();
}

}  // namespace

TrackLayout BuildTrackLayout() {
  TrackLayout layout;
  layout.RunnerZumi = &engine::GameObject::Create("RunnerZumi");
  layout.Run = &Runner(*layout.RunnerZumi);

  auto& track = engine::GameObject::Create("Track");
  layout.Tile1 = &Tile(track, "Tile1", TN::Tile1Home, runner::Run::TagProvL, "1");
  layout.Tile2 = &Tile(track, "Tile2", TN::Tile2Home, runner::Run::TagProvR, "2");
  layout.FirstVopros = &Zone(*layout.Tile1, "FirstVopros", runner::Run::TagFirstVopros, TN::FirstVoprosZ,
                             TN::ZoneDepth, TN::ZoneHeight);
  layout.Tile1Transform = &Marker("Tile1Transform", TN::Tile1Home);
  layout.Tile2Transform = &Marker("Tile2Transform", TN::Tile2Home);

  auto& conveyor = track.AddComponent<runner::NewMoveimentPlatform>();
  conveyor.Tile1 = layout.Tile1;
  conveyor.Tile2 = layout.Tile2;
  layout.NewMoveimentPlatform = &conveyor;

  layout.SpeedController =
      &engine::GameObject::Create("SpeedController").AddComponent<runner::SpeedController>();

  runner::Run& run = *layout.Run;
  run.Tile1 = layout.Tile1;
  run.Tile2 = layout.Tile2;
  run.Tile1Transform = layout.Tile1Transform;
  run.Tile2Transform = layout.Tile2Transform;

  Decor(layout);
  return layout;
}

}  // namespace scenes
