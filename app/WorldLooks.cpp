/*
 * Decides how a scene object is drawn from its components, name and tags. LookOf tries the cases
 * from top to bottom and the first match draws the object, so a new case must stand before any
 * broader one that would also match. Birds are described by a BirdPose and handed to DrawBird; the
 * other shapes have functions of their own. An object that matches nothing is left undrawn here
 * and reported as Look::Generic.
 */
#include "app/WorldLooks.h"

#include <array>
#include <cmath>
#include <string_view>

#include "app/WorldLooksParts.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "runner/LevelDvij.h"
#include "runner/NewMoveimentPlatform.h"
#include "runner/Run.h"
#include "runner/WaypointFollower.h"
#include "scenes/RavadevoScene.h"

namespace app {
namespace {

using namespace looks;

// Tiles are known by pointer, not by name: the direct parent must carry the conveyor and refer to
// this very object.
bool IsTileOf(const GameObject& object) {
  const GameObject* parent = object.parent();
  if (parent == nullptr) {
    return false;
  }
  const auto* conveyor = parent->GetComponent<runner::NewMoveimentPlatform>();
  return conveyor != nullptr && (conveyor->Tile1 == &object || conveyor->Tile2 == &object);
}

}  // namespace

Look LookOf(const GameObject& object, WorldView& view) {
  if (object.GetComponent<runner::Run>() != nullptr) {
    // Called for each runner, as it returns without drawing unless the crash state is playing.
    CrashScene(view, object);
    DrawBird(view, RunnerPose(object));
    return Look::Whole;
  }
  const std::string_view name = object.name;
  if (name == "ZumiIdle") {
    BirdPose pose;
    pose.position = object.transform().position();
    pose.time = engine::Time::time();
    // The bob stays between 0 and 0.18, so the bird hops up from its position and does not sink
    // below it.
    pose.bob = std::abs(std::sin(pose.time * 2.5f)) * 0.18f;
    pose.wingLift = std::sin(pose.time * 5.0f) * 0.4f;
    pose.lean = std::sin(pose.time * 1.3f) * 0.1f;
    DrawBird(view, pose);
    return Look::Whole;
  }
  if (IsTileOf(object)) {
    Tile(view, object);
    return Look::Drawn;
  }
  if (object.CompareTag(runner::Run::TagPrep)) {
    Barrier(view, object);
    return Look::Whole;
  }
  if (object.CompareTag(runner::Run::TagFirstVopros) || object.CompareTag(runner::Run::TagNewVopros)) {
    Gate(view, object, true);
    return Look::Whole;
  }
  if (object.CompareTag(runner::Run::TagProvR) || object.CompareTag(runner::Run::TagProvL)) {
    Gate(view, object, false);
    return Look::Whole;
  }
  // Other objects named "Ground" go on to the checks below.
  if (name == "Ground" && object.parent() != nullptr &&
      object.parent()->name == scenes::RavadevoNames::ShowcaseWorld) {
    ShowcaseFloor(view, object);
    return Look::Whole;
  }
  if (name == "PizzaBox") {
    PizzaBox(view, object);
    return Look::Whole;
  }
  if (name == "House") {
    House(view, object.transform().position());
    return Look::Whole;
  }
  if (name == "Spruces") {
    const Vector3 at = object.transform().position();
    constexpr std::array<Vector3, 5> offsets{
        {{0, 0, 0}, {2.2f, 0, 1.5f}, {-1.0f, 0, 3.0f}, {3.5f, 0, -1.5f}, {1.2f, 0, 5.0f}}};
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      // The sizes run 1.0, 1.15, 1.3, 1.0, 1.15 over the five trees.
      Spruce(view, at + offsets[i], 1.0f + 0.15f * static_cast<float>(i % 3));
    }
    return Look::Whole;
  }
  if (object.GetComponent<runner::LevelDvij>() != nullptr) {
    Spruce(view, object.transform().position(), 1.3f);
    return Look::Whole;
  }
  if (object.GetComponent<runner::WaypointFollower>() != nullptr) {
    BirdPose pose;
    pose.position = object.transform().position();
    pose.forward = object.transform().forward();
    // The name's length shifts the clock, so birds with names of different lengths do not flap in
    // step.
    pose.time = engine::Time::time() + static_cast<float>(name.size());
    pose.scale = 0.5f;
    pose.flying = true;
    pose.board = false;
    pose.body = RunnerColour(name);
    DrawBird(view, pose);
    return Look::Whole;
  }
  // A "Runner" object with a WaypointFollower was already drawn as a flying bird above.
  if (name.rfind("Runner", 0) == 0 && name != "RunnerZumi") {
    BirdPose pose;
    pose.position = object.transform().position();
    pose.forward = object.transform().forward();
    pose.time = engine::Time::time();
    // Passing on the object's up direction lets the bird tilt with whatever it stands on.
    pose.up = object.transform().up();
    pose.bob = std::abs(std::sin(pose.time * 2.0f + static_cast<float>(name.size()))) * 0.12f;
    pose.body = RunnerColour(name);
    DrawBird(view, pose);
    return Look::Whole;
  }
  return Look::Generic;
}

}  // namespace app
