// The road's tiles, its barriers and gates, and the AR view's pizza box and showcase floor.
#include "app/WorldLooksParts.h"

#include <cmath>

#include "engine/Collider.h"
#include "scenes/RavadevoScene.h"
#include "scenes/TrackLayout.h"

namespace app::looks {

const Color kRoad = Color::FromBytes(78, 82, 102);
const Color kRoadEdge = Color::FromBytes(255, 140, 40);
const Color kStripe = Color::FromBytes(245, 245, 235);
const Color kGateQuestion = Color::FromBytes(255, 150, 40);
const Color kGateCheck = Color::FromBytes(80, 150, 255);

void Tile(WorldView& view, const GameObject& tile) {
  const Vector3 p = tile.transform().position();
  constexpr float width = scenes::TrackNumbers::TileWidth;
  constexpr float length = scenes::TrackNumbers::TileLength;
  view.AddBox(p + Vector3(0, -0.2f, 0), {width, 0.4f, length}, Quaternion::identity(), kRoad, Layer::Ground);
  view.depthBias = 400.0f;  // on the road, never under it
  for (int i = 0; i < 7; ++i) {
    const float z = p.z - length * 0.5f + (i + 0.5f) * length / 7.0f;
    const Vector3 dash[4] = {{p.x - 0.12f, 0.01f, z - 2.5f},
                             {p.x + 0.12f, 0.01f, z - 2.5f},
                             {p.x + 0.12f, 0.01f, z + 2.5f},
                             {p.x - 0.12f, 0.01f, z + 2.5f}};
    view.AddPolygon(dash, kStripe, Layer::Ground, false);
  }
  view.depthBias = 0.0f;
  for (const float side : {-1.0f, 1.0f}) {
    view.AddBox(p + Vector3(side * (width * 0.5f + 0.15f), 0.1f, 0), {0.3f, 0.4f, length},
                Quaternion::identity(), kRoadEdge, Layer::Ground);
  }
}

void Barrier(WorldView& view, const GameObject& object) {
  const auto* box = object.GetComponent<engine::BoxCollider>();
  const Vector3 size =
      box != nullptr ? Vector3::Scale(box->size, object.transform().lossyScale()) : Vector3(8, 1.5f, 1);
  const Vector3 centre =
      box != nullptr ? object.transform().TransformPoint(box->center) : object.transform().position();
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
    const Vector3 band[4] = {{p.x - half + 0.45f, 0.012f, p.z - 0.5f},
                             {p.x + half - 0.45f, 0.012f, p.z - 0.5f},
                             {p.x + half - 0.45f, 0.012f, p.z + 0.5f},
                             {p.x - half + 0.45f, 0.012f, p.z + 0.5f}};
    view.AddPolygon(band, color, Layer::Ground, false);
    view.depthBias = 0.0f;
  } else {
    view.depthBias = 400.0f;
    const Vector3 band[4] = {{p.x - half + 0.45f, 0.012f, p.z - 0.4f},
                             {p.x + half - 0.45f, 0.012f, p.z - 0.4f},
                             {p.x + half - 0.45f, 0.012f, p.z + 0.4f},
                             {p.x - half + 0.45f, 0.012f, p.z + 0.4f}};
    view.AddPolygon(band, color, Layer::Ground, false);
    view.depthBias = 0.0f;
  }
}

// The pizza box of the AR view: cardboard with its lid's seam and the print on top.
void PizzaBox(WorldView& view, const GameObject& object) {
  const auto* collider = object.GetComponent<engine::BoxCollider>();
  const Vector3 size = collider != nullptr ? Vector3::Scale(collider->size, object.transform().lossyScale())
                                           : Vector3(4.4f, 0.5f, 4.4f);
  const Vector3 centre = collider != nullptr ? object.transform().TransformPoint(collider->center)
                                             : object.transform().position();
  const Quaternion turn = object.transform().rotation();
  const Color cardboard = Color::FromBytes(214, 170, 112);
  const Color lid = Color::FromBytes(236, 200, 146);
  // The base and the lid over it, a little wider, so the seam shows on the sides.
  view.AddBox(centre - turn * Vector3(0, size.y * 0.2f, 0), {size.x * 0.98f, size.y * 0.6f, size.z * 0.98f},
              turn, cardboard);
  view.AddBox(centre + turn * Vector3(0, size.y * 0.3f, 0), {size.x, size.y * 0.4f, size.z}, turn, lid);
  // The print: a red ring with the brand's orange inside, lying on the lid.
  const float top = size.y * 0.5f + 0.01f;
  constexpr int kSides = 24;
  Vector3 ring[8];
  for (int part = 0; part < 3; ++part) {
    const float r = size.x * (part == 0 ? 0.36f : part == 1 ? 0.31f : 0.12f);
    const Color c = part == 0   ? Color::FromBytes(200, 40, 36)
                    : part == 1 ? kRoadEdge
                                : Color::FromBytes(250, 236, 200);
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
    view.AddBox(at + Vector3(0, 0.03f, 0), {1.7f, 0.06f, 1.7f}, Quaternion::identity(),
                Color::Lerp(own, Color::white(), 0.25f));
    view.AddBox(at + Vector3(0, 0.045f, 0), {1.3f, 0.06f, 1.3f}, Quaternion::identity(),
                Color::Lerp(own, Color::black(), 0.2f));
  }
}

}  // namespace app::looks
