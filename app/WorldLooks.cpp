#include "app/WorldLooks.h"

#include <array>
#include <cmath>
#include <string_view>

#include "engine/Animator.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "runner/LevelDvij.h"
#include "runner/NewMoveimentPlatform.h"
#include "runner/Run.h"
#include "runner/WaypointFollower.h"
#include "scenes/RavadevoScene.h"
#include "scenes/TrackLayout.h"

namespace app {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using engine::sdl::Look;
using engine::sdl::WorldView;
using Layer = WorldView::Layer;

constexpr float kPi = engine::Mathf::PI;

const Color kRoad = Color::FromBytes(78, 82, 102);
const Color kRoadEdge = Color::FromBytes(255, 140, 40);
const Color kStripe = Color::FromBytes(245, 245, 235);
const Color kGrass = Color::FromBytes(118, 196, 96);
const Color kSpruce = Color::FromBytes(40, 132, 84);
const Color kTrunk = Color::FromBytes(120, 80, 50);
const Color kGateQuestion = Color::FromBytes(255, 150, 40);
const Color kGateCheck = Color::FromBytes(80, 150, 255);
constexpr float kGroundY = -0.35f;  // the grass; the road's top is at 0

Color Lighter(Color c, float t) {
  Color l = Color::Lerp(c, Color::white(), t);
  l.a = c.a;
  return l;
}

void Pyramid(WorldView& view, Vector3 base, float half, float height, Color color) {
  const Vector3 apex = base + Vector3(0, height, 0);
  const Vector3 corners[4] = {base + Vector3(-half, 0, -half), base + Vector3(half, 0, -half),
                              base + Vector3(half, 0, half), base + Vector3(-half, 0, half)};
  for (int i = 0; i < 4; ++i) {
    const Vector3 face[3] = {corners[i], corners[(i + 1) % 4], apex};
    view.AddPolygon(face, color);
  }
}

void Spruce(WorldView& view, Vector3 at, float size) {
  view.AddBox(at + Vector3(0, 0.4f * size, 0), Vector3(0.35f, 0.8f, 0.35f) * size, Quaternion::identity(), kTrunk);
  Pyramid(view, at + Vector3(0, 0.6f * size, 0), 1.1f * size, 1.6f * size, kSpruce);
  Pyramid(view, at + Vector3(0, 1.5f * size, 0), 0.85f * size, 1.4f * size, Lighter(kSpruce, 0.08f));
  Pyramid(view, at + Vector3(0, 2.3f * size, 0), 0.6f * size, 1.2f * size, Lighter(kSpruce, 0.16f));
}

void House(WorldView& view, Vector3 at) {
  const Color wall = Color::FromBytes(250, 232, 200);
  const Color roof = Color::FromBytes(196, 72, 52);
  const Color wood = Color::FromBytes(140, 90, 56);
  const Color glass = Color::FromBytes(150, 210, 255);
  view.AddBox(at + Vector3(0, 1.3f, 0), {3.2f, 2.6f, 3.6f}, Quaternion::identity(), wall);
  const float top = 2.6f;
  const float ridge = 4.2f;
  const Vector3 a = at + Vector3(-1.9f, top, -2.0f);
  const Vector3 b = at + Vector3(1.9f, top, -2.0f);
  const Vector3 c = at + Vector3(1.9f, top, 2.0f);
  const Vector3 d = at + Vector3(-1.9f, top, 2.0f);
  const Vector3 r1 = at + Vector3(0, ridge, -2.0f);
  const Vector3 r2 = at + Vector3(0, ridge, 2.0f);
  const Vector3 left[4] = {a, r1, r2, d};
  const Vector3 right[4] = {b, c, r2, r1};
  const Vector3 back[3] = {a, b, r1};
  const Vector3 front[3] = {d, r2, c};
  view.AddPolygon(left, roof);
  view.AddPolygon(right, roof);
  view.AddPolygon(back, Lighter(wall, 0.0f));
  view.AddPolygon(front, Lighter(wall, 0.0f));
  // The door and windows face the track (+x).
  view.depthBias = 0.05f;
  view.AddBox(at + Vector3(1.62f, 0.75f, 0.0f), {0.08f, 1.5f, 0.8f}, Quaternion::identity(), wood);
  view.AddBox(at + Vector3(1.62f, 1.7f, -1.1f), {0.08f, 0.7f, 0.7f}, Quaternion::identity(), glass);
  view.AddBox(at + Vector3(1.62f, 1.7f, 1.1f), {0.08f, 0.7f, 0.7f}, Quaternion::identity(), glass);
  view.depthBias = 0.0f;
  view.AddBox(at + Vector3(0.8f, 4.0f, 1.0f), {0.45f, 1.0f, 0.45f}, Quaternion::identity(), Color::FromBytes(150, 60, 48));
}

void Tile(WorldView& view, const GameObject& tile) {
  const Vector3 p = tile.transform().position();
  constexpr float width = scenes::TrackNumbers::TileWidth;
  constexpr float length = scenes::TrackNumbers::TileLength;
  view.AddBox(p + Vector3(0, -0.2f, 0), {width, 0.4f, length}, Quaternion::identity(), kRoad, Layer::Ground);
  view.depthBias = 400.0f;  // on the road, never under it
  for (int i = 0; i < 7; ++i) {
    const float z = p.z - length * 0.5f + (i + 0.5f) * length / 7.0f;
    const Vector3 dash[4] = {{p.x - 0.12f, 0.01f, z - 2.5f}, {p.x + 0.12f, 0.01f, z - 2.5f},
                             {p.x + 0.12f, 0.01f, z + 2.5f}, {p.x - 0.12f, 0.01f, z + 2.5f}};
    view.AddPolygon(dash, kStripe, Layer::Ground, false);
  }
  view.depthBias = 0.0f;
  for (const float side : {-1.0f, 1.0f}) {
    view.AddBox(p + Vector3(side * (width * 0.5f + 0.15f), 0.1f, 0), {0.3f, 0.4f, length}, Quaternion::identity(),
                kRoadEdge, Layer::Ground);
  }
}

void Barrier(WorldView& view, const GameObject& object) {
  const auto* box = object.GetComponent<engine::BoxCollider>();
  const Vector3 size = box != nullptr ? Vector3::Scale(box->size, object.transform().lossyScale()) : Vector3(8, 1.5f, 1);
  const Vector3 centre = box != nullptr ? object.transform().TransformPoint(box->center) : object.transform().position();
  constexpr int kBlocks = 4;
  const float w = size.x / kBlocks;
  for (int i = 0; i < kBlocks; ++i) {
    const Color c = i % 2 == 0 ? Color::FromBytes(230, 60, 60) : Color::FromBytes(250, 250, 245);
    const Vector3 at = centre + Vector3(-size.x * 0.5f + (i + 0.5f) * w, 0, 0);
    view.AddBox(at, {w * 0.96f, size.y, size.z}, Quaternion::identity(), c);
  }
}

void Gate(WorldView& view, const GameObject& zone, bool question) {
  const Vector3 p = zone.transform().position();
  constexpr float half = scenes::TrackNumbers::TileWidth * 0.5f + 0.45f;
  const Color color = question ? kGateQuestion : kGateCheck;
  if (question) {
    // Low posts at the sides, so the gate never hides the runner from the camera.
    for (const float side : {-1.0f, 1.0f}) {
      view.AddBox({p.x + side * half, 0.7f, p.z}, {0.3f, 1.4f, 0.3f}, Quaternion::identity(), color);
      view.AddBlob({p.x + side * half, 1.65f, p.z}, 0.3f, 0.3f, Color::FromBytes(255, 250, 235), color);
    }
    view.depthBias = 400.0f;
    const Vector3 band[4] = {{p.x - half + 0.45f, 0.012f, p.z - 0.5f}, {p.x + half - 0.45f, 0.012f, p.z - 0.5f},
                             {p.x + half - 0.45f, 0.012f, p.z + 0.5f}, {p.x - half + 0.45f, 0.012f, p.z + 0.5f}};
    view.AddPolygon(band, color, Layer::Ground, false);
    view.depthBias = 0.0f;
  } else {
    view.depthBias = 400.0f;
    const Vector3 band[4] = {{p.x - half + 0.45f, 0.012f, p.z - 0.4f}, {p.x + half - 0.45f, 0.012f, p.z - 0.4f},
                             {p.x + half - 0.45f, 0.012f, p.z + 0.4f}, {p.x - half + 0.45f, 0.012f, p.z + 0.4f}};
    view.AddPolygon(band, color, Layer::Ground, false);
    view.depthBias = 0.0f;
  }
}

BirdPose RunnerPose(const GameObject& runner) {
  BirdPose pose;
  pose.position = runner.transform().position();
  pose.time = engine::Time::time();
  pose.bob = std::sin(pose.time * 9.0f) * 0.05f;
  pose.wingLift = std::sin(pose.time * 9.0f) * 0.3f;
  const auto* animator = runner.GetComponent<engine::Animator>();
  if (animator == nullptr) {
    return pose;
  }
  const float n = engine::Mathf::Clamp01(animator->normalizedTime());
  const std::string& state = animator->currentState();
  if (state == runner::Run::StateObstacleR || state == runner::Run::StateObstacleLeft) {
    const float side = state == runner::Run::StateObstacleR ? 1.0f : -1.0f;
    const float arc = std::sin(kPi * n);
    pose.position = pose.position + Vector3(side * 1.6f * arc, 2.0f * arc, 0);
    pose.lean = side * 0.25f * arc;
    pose.wingLift = 1.0f * arc;
    pose.bob = 0.0f;
  } else if (state == runner::Run::StateBadFinish) {
    // Into the barrier and bounced back, flattened on the road, dazed.
    const float hit = engine::Mathf::Clamp01(n / 0.25f);
    const float back = engine::Mathf::Clamp01((n - 0.25f) / 0.45f);
    pose.squash = back;
    pose.bob = 0.0f;
    pose.wingLift = n < 0.25f ? 1.0f : -0.5f;
    pose.lean = std::sin(n * 18.0f) * 0.2f * (1.0f - n);
    pose.dazed = n > 0.4f;
    pose.board = false;
    pose.position = pose.position + Vector3(0, 0.5f * std::sin(kPi * back), 0.45f * hit - 1.3f * back);
  }
  return pose;
}

// The barrier the runner ran into, knocked over in front of it: its blocks topple
// away from the runner as the crash plays, and the board skids off to the side.
void CrashScene(WorldView& view, const GameObject& runner) {
  const auto* animator = runner.GetComponent<engine::Animator>();
  if (animator == nullptr || animator->currentState() != runner::Run::StateBadFinish) {
    return;
  }
  const float n = engine::Mathf::Clamp01(animator->normalizedTime());
  const Vector3 at = runner.transform().position() + Vector3(0, 0, 1.3f);
  constexpr int kBlocks = 4;
  const float w = 8.0f / kBlocks;
  for (int i = 0; i < kBlocks; ++i) {
    // The blocks the runner hit fall first; each lies flat, away from the runner, at the end.
    const float start = (i == 1 || i == 2) ? 0.1f : 0.25f;
    const float t = engine::Mathf::Clamp01((n - start) / 0.45f);
    const float fall = t * t * (kPi / 2) * (0.85f + 0.05f * i);
    const Quaternion tilt = Quaternion::Euler(fall * 180.0f / kPi, (i - 1.5f) * 8.0f * t, 0.0f);
    const Color c = i % 2 == 0 ? Color::FromBytes(230, 60, 60) : Color::FromBytes(250, 250, 245);
    const Vector3 centre = at + Vector3(-4.0f + (i + 0.5f) * w, 0.75f - 0.25f * std::sin(fall), 0.75f * std::sin(fall));
    view.AddBox(centre, {w * 0.96f, 1.5f, 1.0f}, tilt, c);
  }
  const Vector3 board = runner.transform().position() + Vector3(2.2f * n, 0.1f, 0.3f - 0.8f * n);
  view.AddBox(board, {0.8f, 0.12f, 1.5f}, Quaternion::Euler(0.0f, 70.0f * n, 12.0f * n), Color::FromBytes(60, 64, 90));
}

Color RunnerColour(std::string_view name) {
  if (name.find("Green") != std::string_view::npos) return Color::FromBytes(90, 200, 90);
  if (name.find("Red") != std::string_view::npos) return Color::FromBytes(236, 72, 64);
  if (name.find("Yellow") != std::string_view::npos) return Color::FromBytes(250, 212, 40);
  if (name.find("Blue") != std::string_view::npos) return Color::FromBytes(70, 140, 250);
  return Color::FromBytes(255, 184, 40);
}

// The pizza box of the AR view: cardboard with its lid's seam and the print on top.
void PizzaBox(WorldView& view, const GameObject& object) {
  const auto* collider = object.GetComponent<engine::BoxCollider>();
  const Vector3 size =
      collider != nullptr ? Vector3::Scale(collider->size, object.transform().lossyScale()) : Vector3(4.4f, 0.5f, 4.4f);
  const Vector3 centre = collider != nullptr ? object.transform().TransformPoint(collider->center) : object.transform().position();
  const Quaternion turn = object.transform().rotation();
  const Color cardboard = Color::FromBytes(214, 170, 112);
  const Color lid = Color::FromBytes(236, 200, 146);
  // The base and the lid over it, a little wider, so the seam shows on the sides.
  view.AddBox(centre - turn * Vector3(0, size.y * 0.2f, 0), {size.x * 0.98f, size.y * 0.6f, size.z * 0.98f}, turn, cardboard);
  view.AddBox(centre + turn * Vector3(0, size.y * 0.3f, 0), {size.x, size.y * 0.4f, size.z}, turn, lid);
  // The print: a red ring with the brand's orange inside, lying on the lid.
  const float top = size.y * 0.5f + 0.01f;
  constexpr int kSides = 24;
  Vector3 ring[8];
  for (int part = 0; part < 3; ++part) {
    const float r = size.x * (part == 0 ? 0.36f : part == 1 ? 0.31f : 0.12f);
    const Color c = part == 0 ? Color::FromBytes(200, 40, 36) : part == 1 ? kRoadEdge : Color::FromBytes(250, 236, 200);
    for (int i = 0; i < kSides; i += 6) {
      for (int k = 0; k <= 6 && k < 8; ++k) {
        const float a = 2.0f * kPi * static_cast<float>(i + k) / kSides;
        ring[k] = centre + turn * Vector3(std::cos(a) * r, top + part * 0.005f, std::sin(a) * r);
      }
      ring[7] = centre + turn * Vector3(0, top + part * 0.005f, 0);
      view.AddPolygon(ring, c, Layer::Objects, false);
    }
  }
}

// The showcase's floor with a stand for each runner, in the runner's colour: the
// places the points will fill are there to see before any runner stands on them.
void ShowcaseFloor(WorldView& view, const GameObject& ground) {
  engine::sdl::DrawColliders(ground, view);
  const char* names[4] = {"Green", "Blue", "Yellow", "Red"};
  for (int i = 0; i < 4; ++i) {
    const Color own = RunnerColour(names[i]);
    const Vector3 at{scenes::RavadevoNumbers::RunnerX[i], 0.0f, scenes::RavadevoNumbers::FirstBirdRowZ};
    view.AddBox(at + Vector3(0, 0.03f, 0), {1.7f, 0.06f, 1.7f}, Quaternion::identity(), Color::Lerp(own, Color::white(), 0.25f));
    view.AddBox(at + Vector3(0, 0.045f, 0), {1.3f, 0.06f, 1.3f}, Quaternion::identity(), Color::Lerp(own, Color::black(), 0.2f));
  }
}

bool IsTileOf(const GameObject& object) {
  const GameObject* parent = object.parent();
  if (parent == nullptr) {
    return false;
  }
  const auto* conveyor = parent->GetComponent<runner::NewMoveimentPlatform>();
  return conveyor != nullptr && (conveyor->Tile1 == &object || conveyor->Tile2 == &object);
}

}  // namespace

void DrawShadow(WorldView& view, Vector3 above, float radius, float groundY) {
  // A soft dark ellipse on the ground, smaller and fainter the higher the thing is.
  const float height = std::max(above.y - groundY, 0.0f);
  const float r = radius * (1.0f - std::min(height, 6.0f) * 0.07f);
  const float alpha = 0.38f * (1.0f - std::min(height, 8.0f) / 10.0f);
  constexpr int kSides = 8;
  Vector3 ring[kSides];
  for (int i = 0; i < kSides; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / kSides;
    ring[i] = {above.x + std::cos(a) * r, groundY + 0.02f, above.z + std::sin(a) * r * 1.25f};
  }
  view.AddPolygon(ring, Color(0.05f, 0.07f, 0.12f, alpha), Layer::Shadow, false);
}

void DrawBird(WorldView& view, const BirdPose& pose) {
  const Vector3 up = pose.up.sqrMagnitude() > 1e-6f ? pose.up.normalized() : Vector3(0, 1, 0);
  const Vector3 along = pose.forward - up * Vector3::Dot(pose.forward, up);
  const Vector3 forward = along.sqrMagnitude() > 1e-6f ? along.normalized() : Vector3::Cross(Vector3(1, 0, 0), up).normalized();
  const Vector3 right = Vector3::Cross(up, forward);
  const float s = pose.scale;
  const float squash = engine::Mathf::Clamp01(pose.squash);
  const Vector3 base = pose.position + up * (pose.bob * s);
  const Color body = pose.body;
  const Color belly = Color::FromBytes(255, 240, 200);
  const Color beak = Color::FromBytes(255, 110, 40);
  DrawShadow(view, pose.position + up * (pose.bob * s), (pose.flying ? 0.55f : 0.8f) * s,
             pose.flying ? kGroundY : pose.groundY);

  if (pose.board && !pose.flying) {
    const Vector3 boardAt = pose.position + up * (0.16f * s) + forward * (squash * 0.9f * s);
    view.AddBox(boardAt, Vector3(0.8f, 0.12f, 1.5f) * s, Quaternion::LookRotation(forward), Color::FromBytes(60, 64, 90));
    for (const float z : {-0.5f, 0.5f}) {
      view.AddBlob(boardAt + forward * (z * s) - up * (0.08f * s), 0.12f * s, 0.12f * s, Color::FromBytes(30, 30, 40),
                   Color::FromBytes(90, 90, 110));
    }
  }
  const float lift = pose.board && !pose.flying ? 0.3f : 0.0f;
  const Vector3 bodyAt = base + up * ((lift + 0.6f - 0.35f * squash) * s);
  const float rx = (0.55f + 0.35f * squash) * s;
  const float ry = (0.62f - 0.3f * squash) * s;
  // Wings first: the body covers the far one.
  const float flap = pose.flying ? std::sin(pose.time * 14.0f) : pose.wingLift;
  for (const float side : {-1.0f, 1.0f}) {
    const float spread = pose.flying ? 0.75f : 0.52f;
    const Vector3 wingAt = bodyAt + right * (side * spread * s) + up * (flap * 0.22f * s);
    view.AddBlob(wingAt, (pose.flying ? 0.42f : 0.2f) * s, (pose.flying ? 0.16f : 0.34f) * s,
                 Color::Lerp(body, Color::black(), 0.15f), body);
  }
  view.AddBlob(bodyAt, rx, ry, body, Lighter(body, 0.35f));
  view.AddBlob(bodyAt + forward * (0.32f * s) - up * (0.08f * s), rx * 0.62f, ry * 0.66f, belly, Color::white());
  const Vector3 headAt = bodyAt + up * ((0.62f - 0.3f * squash) * s) + right * (pose.lean * s) + forward * (0.05f * s);
  view.AddBlob(headAt + up * (0.4f * s), 0.13f * s, 0.13f * s, Color::FromBytes(236, 64, 64), Color::FromBytes(255, 120, 110));
  view.AddBlob(headAt, 0.4f * s, 0.38f * s, body, Lighter(body, 0.35f));
  for (const float side : {-1.0f, 1.0f}) {
    const Vector3 eye = headAt + forward * (0.3f * s) + right * (side * 0.15f * s) + up * (0.08f * s);
    view.AddBlob(eye, 0.11f * s, 0.12f * s, Color::white(), Color::white());
    view.AddBlob(eye + forward * (0.06f * s), 0.055f * s, 0.065f * s, Color::FromBytes(30, 30, 40),
                 Color::FromBytes(30, 30, 40));
  }
  const Vector3 beakBase = headAt + forward * (0.34f * s) - up * (0.06f * s);
  const Vector3 beakShape[3] = {beakBase + right * (0.12f * s), beakBase + forward * (0.3f * s) - up * (0.04f * s),
                                beakBase - right * (0.12f * s)};
  view.AddPolygon(beakShape, beak, Layer::Objects, false);
  if (pose.dazed) {
    for (int i = 0; i < 3; ++i) {
      const float a = pose.time * 4.0f + i * 2.0f * kPi / 3.0f;
      const Vector3 star = headAt + up * (0.55f * s) + right * (std::cos(a) * 0.5f * s) + forward * (std::sin(a) * 0.5f * s);
      view.AddBlob(star, 0.09f * s, 0.09f * s, Color::FromBytes(255, 220, 40), Color::white());
    }
  }
}

void DrawBackdrop(WorldView& view) {
  view.SetGround(kGroundY, kGrass, Lighter(kGrass, 0.1f));
  const Color hill = Color::FromBytes(96, 170, 110);
  const Color far = Color::FromBytes(120, 170, 200);
  for (int i = 0; i < 7; ++i) {
    const float x = -240.0f + i * 80.0f;
    view.AddBlob({x, 4.0f, 330.0f + (i % 2) * 40.0f}, 70.0f, 28.0f + (i % 3) * 8.0f, far, Lighter(far, 0.2f), Layer::Sky);
  }
  for (int i = 0; i < 5; ++i) {
    const float x = -180.0f + i * 90.0f;
    view.AddBlob({x, 0.0f, -160.0f}, 60.0f, 18.0f, hill, Lighter(hill, 0.2f), Layer::Sky);
  }
}

Look LookOf(const GameObject& object, WorldView& view) {
  if (object.GetComponent<runner::Run>() != nullptr) {
    CrashScene(view, object);
    DrawBird(view, RunnerPose(object));
    return Look::Whole;
  }
  const std::string_view name = object.name;
  if (name == "ZumiIdle") {
    BirdPose pose;
    pose.position = object.transform().position();
    pose.time = engine::Time::time();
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
    constexpr std::array<Vector3, 5> offsets{{{0, 0, 0}, {2.2f, 0, 1.5f}, {-1.0f, 0, 3.0f}, {3.5f, 0, -1.5f}, {1.2f, 0, 5.0f}}};
    for (std::size_t i = 0; i < offsets.size(); ++i) {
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
    pose.time = engine::Time::time() + static_cast<float>(name.size());
    pose.scale = 0.5f;
    pose.flying = true;
    pose.board = false;
    pose.body = RunnerColour(name);
    DrawBird(view, pose);
    return Look::Whole;
  }
  if (name.rfind("Runner", 0) == 0 && name != "RunnerZumi") {
    BirdPose pose;
    pose.position = object.transform().position();
    pose.forward = object.transform().forward();
    pose.time = engine::Time::time();
    pose.up = object.transform().up();
    pose.bob = std::abs(std::sin(pose.time * 2.0f + static_cast<float>(name.size()))) * 0.12f;
    pose.body = RunnerColour(name);
    DrawBird(view, pose);
    return Look::Whole;
  }
  return Look::Generic;
}

}  // namespace app
