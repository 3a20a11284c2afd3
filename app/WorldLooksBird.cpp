// The birds: the runner's pose from its animator, the crash, the colours, the bird itself.
#include "app/WorldLooksParts.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Animator.h"
#include "engine/Time.h"
#include "runner/Run.h"

namespace app {
namespace looks {

// Turns the animator's state and progress into a drawable pose. Offsets are added to a copy of the
// position, so the runner object itself does not move. A state not named below, or a missing
// animator, gives the plain riding pose.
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
  // Clamping holds the last pose once the animation has run past its end.
  const float n = engine::Mathf::Clamp01(animator->normalizedTime());
  const std::string& state = animator->currentState();
  if (state == runner::Run::StateObstacleR || state == runner::Run::StateObstacleLeft) {
    const float side = state == runner::Run::StateObstacleR ? 1.0f : -1.0f;
    // The arc is 0 at both ends and 1 in the middle, so the jump begins and ends at the runner's
    // own position. At n = 0.5 the bird is 1.6 to the side and 2.0 up.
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
    // CrashScene draws the skidding board itself, so leaving this on would show two.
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
  // Forward is world +z here, whatever way the runner object is turned.
  const Vector3 at = runner.transform().position() + Vector3(0, 0, 1.3f);
  constexpr int kBlocks = 4;
  // Four blocks, each 2 wide, span x from -4 to 4 with centres at -3, -1, 1 and 3.
  const float w = 8.0f / kBlocks;
  for (int i = 0; i < kBlocks; ++i) {
    // The blocks the runner hit fall first; each lies flat, away from the runner, at the end.
    const float start = (i == 1 || i == 2) ? 0.1f : 0.25f;
    // The inner blocks fall between n = 0.1 and 0.55, the outer ones between 0.25 and 0.7.
    const float t = engine::Mathf::Clamp01((n - start) / 0.45f);
    // Squaring t makes the fall speed up as it goes. The last factor varies the final angle, from
    // 76.5 degrees for block 0 to 90 for block 3. `fall` is in radians for the sines below and is
    // converted to degrees for Euler.
    const float fall = t * t * (kPi / 2) * (0.85f + 0.05f * i);
    const Quaternion tilt = Quaternion::Euler(fall * 180.0f / kPi, (i - 1.5f) * 8.0f * t, 0.0f);
    const Color c = i % 2 == 0 ? Color::FromBytes(230, 60, 60) : Color::FromBytes(250, 250, 245);
    // As a block tips over, its centre moves forward and sinks from 0.75, half its height, to 0.5,
    // half its depth. That keeps a fully fallen block resting on the road.
    const Vector3 centre =
        at + Vector3(-4.0f + (i + 0.5f) * w, 0.75f - 0.25f * std::sin(fall), 0.75f * std::sin(fall));
    view.AddBox(centre, {w * 0.96f, 1.5f, 1.0f}, tilt, c);
  }
  const Vector3 board = runner.transform().position() + Vector3(2.2f * n, 0.1f, 0.3f - 0.8f * n);
  view.AddBox(board, {0.8f, 0.12f, 1.5f}, Quaternion::Euler(0.0f, 70.0f * n, 12.0f * n),
              Color::FromBytes(60, 64, 90));
}

// The first colour found wins, so a name holding both "Green" and "Red" gives green. The match is
// case sensitive, and a name without a colour gets BirdPose's default body colour.
Color RunnerColour(std::string_view name) {
  if (name.find("Green") != std::string_view::npos) return Color::FromBytes(90, 200, 90);
  if (name.find("Red") != std::string_view::npos) return Color::FromBytes(236, 72, 64);
  if (name.find("Yellow") != std::string_view::npos) return Color::FromBytes(250, 212, 40);
  if (name.find("Blue") != std::string_view::npos) return Color::FromBytes(70, 140, 250);
  return Color::FromBytes(255, 184, 40);
}

}  // namespace looks

using namespace looks;
using engine::Color;
using engine::Quaternion;
using engine::Vector3;
using engine::sdl::WorldView;
using Layer = WorldView::Layer;

void DrawShadow(WorldView& view, Vector3 above, float radius, float groundY) {
  // A soft dark ellipse on the ground, smaller and fainter the higher the thing is.
  const float height = std::max(above.y - groundY, 0.0f);
  // At height 3 the radius is 0.79 of the full one and alpha is 0.266. The caps stop the shrinking
  // at height 6 and the fading at 8, so both values stay positive however high the thing flies.
  const float r = radius * (1.0f - std::min(height, 6.0f) * 0.07f);
  const float alpha = 0.38f * (1.0f - std::min(height, 8.0f) / 10.0f);
  constexpr int kSides = 8;
  Vector3 ring[kSides];
  for (int i = 0; i < kSides; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / kSides;
    // The small lift keeps the shadow from lying in the same plane as the ground.
    ring[i] = {above.x + std::cos(a) * r, groundY + 0.02f, above.z + std::sin(a) * r * 1.25f};
  }
  view.AddPolygon(ring, Color(0.05f, 0.07f, 0.12f, alpha), Layer::Shadow, false);
}

// Builds three perpendicular directions from the pose and places each part along them, so the
// whole bird turns and tilts together. Lengths are multiplied by `scale`.
void DrawBird(WorldView& view, const BirdPose& pose) {
  // A vector of almost no length cannot be normalized, so world up stands in for it.
  const Vector3 up = pose.up.sqrMagnitude() > 1e-6f ? pose.up.normalized() : Vector3(0, 1, 0);
  // Removing the part of `forward` that lies along `up` leaves a direction in the ground plane. If
  // nothing is left, because the two were parallel, a substitute is derived from the x axis; for
  // an upright bird that is +z.
  const Vector3 along = pose.forward - up * Vector3::Dot(pose.forward, up);
  const Vector3 forward =
      along.sqrMagnitude() > 1e-6f ? along.normalized() : Vector3::Cross(Vector3(1, 0, 0), up).normalized();
  const Vector3 right = Vector3::Cross(up, forward);
  const float s = pose.scale;
  const float squash = engine::Mathf::Clamp01(pose.squash);
  const Vector3 base = pose.position + up * (pose.bob * s);
  const Color body = pose.body;
  const Color belly = Color::FromBytes(255, 240, 200);
  const Color beak = Color::FromBytes(255, 110, 40);
  // The height includes the bob, so the shadow changes slightly as the bird bounces.
  DrawShadow(view, pose.position + up * (pose.bob * s), (pose.flying ? 0.55f : 0.8f) * s,
             pose.flying ? kGroundY : pose.groundY);

  if (pose.board && !pose.flying) {
    // The board is placed from pose.position, not from `base`, so the bird bobs while its board
    // does not.
    const Vector3 boardAt = pose.position + up * (0.16f * s) + forward * (squash * 0.9f * s);
    view.AddBox(boardAt, Vector3(0.8f, 0.12f, 1.5f) * s, Quaternion::LookRotation(forward),
                Color::FromBytes(60, 64, 90));
    for (const float z : {-0.5f, 0.5f}) {
      view.AddBlob(boardAt + forward * (z * s) - up * (0.08f * s), 0.12f * s, 0.12f * s,
                   Color::FromBytes(30, 30, 40), Color::FromBytes(90, 90, 110));
    }
  }
  // Raises the body to stand on the board. At scale 1 its centre is 0.9 up with a board and 0.6
  // without.
  const float lift = pose.board && !pose.flying ? 0.3f : 0.0f;
  const Vector3 bodyAt = base + up * ((lift + 0.6f - 0.35f * squash) * s);
  // A full squash widens the body from 0.55 to 0.9 and lowers it from 0.62 to 0.32.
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
  view.AddBlob(bodyAt + forward * (0.32f * s) - up * (0.08f * s), rx * 0.62f, ry * 0.66f, belly,
               Color::white());
  // The lean shifts only the head. Crest, eyes, beak and stars are placed from headAt and so
  // follow it.
  const Vector3 headAt =
      bodyAt + up * ((0.62f - 0.3f * squash) * s) + right * (pose.lean * s) + forward * (0.05f * s);
  view.AddBlob(headAt + up * (0.4f * s), 0.13f * s, 0.13f * s, Color::FromBytes(236, 64, 64),
               Color::FromBytes(255, 120, 110));
  view.AddBlob(headAt, 0.4f * s, 0.38f * s, body, Lighter(body, 0.35f));
  for (const float side : {-1.0f, 1.0f}) {
    const Vector3 eye = headAt + forward * (0.3f * s) + right * (side * 0.15f * s) + up * (0.08f * s);
    view.AddBlob(eye, 0.11f * s, 0.12f * s, Color::white(), Color::white());
    view.AddBlob(eye + forward * (0.06f * s), 0.055f * s, 0.065f * s, Color::FromBytes(30, 30, 40),
                 Color::FromBytes(30, 30, 40));
  }
  const Vector3 beakBase = headAt + forward * (0.34f * s) - up * (0.06f * s);
  const Vector3 beakShape[3] = {beakBase + right * (0.12f * s),
                                beakBase + forward * (0.3f * s) - up * (0.04f * s),
                                beakBase - right * (0.12f * s)};
  view.AddPolygon(beakShape, beak, Layer::Objects, false);
  if (pose.dazed) {
    for (int i = 0; i < 3; ++i) {
      // Three stars stand 120 degrees apart and circle the head once in about 1.57 time units.
      const float a = pose.time * 4.0f + i * 2.0f * kPi / 3.0f;
      const Vector3 star =
          headAt + up * (0.55f * s) + right * (std::cos(a) * 0.5f * s) + forward * (std::sin(a) * 0.5f * s);
      view.AddBlob(star, 0.09f * s, 0.09f * s, Color::FromBytes(255, 220, 40), Color::white());
    }
  }
}

}  // namespace app
