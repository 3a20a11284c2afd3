/*
 * Collects a frame's polygons and blobs in view space, then either paints them in 2D or writes
 * them out as a triangle mesh. Begin comes first: it takes the camera and empties the lists. The
 * Add methods turn shapes into view space, drop or clip what cannot be seen, apply fog and append
 * an item that points into points_ or blobs_. Draw and BuildMesh each sort the items by layer and
 * then from far to near, and neither uses them up, so both can follow the same set of Adds.
 */
#include "engine/sdl/WorldView.h"

#include <algorithm>
#include <cmath>

#include "engine/Mathf.h"
#include "engine/sdl/Painter.h"

namespace engine::sdl {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

}  // namespace

void WorldView::Begin(const Camera3D& camera, const Rect& viewport) {
  camera_ = camera;
  viewport_ = viewport;
  inverseRotation_ = camera.rotation.normalized().Inverse();
  // The clamp keeps the tangent finite and above zero for the division below. The focal length is
  // in pixels: a height of 1000 at 90 degrees gives 500, so one unit at depth 10 covers 50 pixels.
  const float half = std::tan(Mathf::Clamp(camera.verticalFov, 5.0f, 170.0f) * 0.5f * kDegToRad);
  focal_ = viewport.height * 0.5f / half;
  items_.clear();
  points_.clear();
  blobs_.clear();
  // A bias holds only until the next Begin; light and fog settings are not reset here.
  depthBias = 0.0f;
  ground_ = false;
}

void WorldView::SetGround(float y, Color nearColor, Color farColor) {
  ground_ = true;
  groundY_ = y;
  groundNear_ = nearColor;
  groundFar_ = farColor;
}

// In view space the camera is the origin, x points right, y up and z ahead.
Vector3 WorldView::ToView(Vector3 world) const { return inverseRotation_ * (world - camera_.position); }

// Screen y grows downwards, hence the minus. The floor on z prevents a division by zero but does
// not make points behind the camera meaningful, so shapes are clipped or dropped beforehand.
Vector2 WorldView::Project(Vector3 view) const {
  const float z = std::max(view.z, 1e-4f);
  return {viewport_.x + viewport_.width * 0.5f + view.x / z * focal_,
          viewport_.y + viewport_.height * 0.5f - view.y / z * focal_};
}

float WorldView::PixelsPerUnit(float depth) const { return focal_ / std::max(depth, 1e-4f); }

// A face turned from the light keeps 0.58 of its colour, and one facing it squarely reaches 1.
// This counts on lightDirection having unit length and pointing towards the light.
Color WorldView::Shade(Color color, Vector3 worldNormal) const {
  const float light = std::max(0.0f, Vector3::Dot(worldNormal.normalized(), lightDirection));
  const float k = 0.58f + 0.42f * light;
  return {color.r * k, color.g * k, color.b * k, color.a};
}

Color WorldView::Fog(Color color, float depth) const {
  // An end not beyond the start switches fog off, which also avoids a division by zero.
  if (depth <= fogStart || fogEnd <= fogStart) {
    return color;
  }
  // With fog from 50 to 150 a depth of 100 mixes in 0.425; the most is 0.85, so far things keep
  // some of their own colour.
  const float t = Mathf::Clamp01((depth - fogStart) / (fogEnd - fogStart)) * 0.85f;
  Color fogged = Color::Lerp(color, fogColor, t);
  // Alpha must survive, since PassOf uses it to tell solid from translucent.
  fogged.a = color.a;
  return fogged;
}

void WorldView::AddViewPolygon(std::span<const Vector3> view, Color color, Layer layer) {
  // Clip against the near plane.
  clipped_.clear();
  const float near = camera_.nearPlane;
  // Each edge gives its start if that lies in front, then the crossing point if the edge passes
  // through the plane. A triangle with one corner behind becomes four points. The ends lie on
  // different sides when t is computed, so the divisor is not zero.
  for (std::size_t i = 0; i < view.size(); ++i) {
    const Vector3 a = view[i];
    const Vector3 b = view[(i + 1) % view.size()];
    const bool aIn = a.z >= near;
    const bool bIn = b.z >= near;
    if (aIn) {
      clipped_.push_back(a);
    }
    if (aIn != bIn) {
      const float t = (near - a.z) / (b.z - a.z);
      clipped_.push_back(a + (b - a) * t);
    }
  }
  // Nothing, or too little for an area, is left in front of the plane.
  if (clipped_.size() < 3) {
    return;
  }
  float depth = 0.0f;
  float nearest = clipped_[0].z;
  for (const Vector3& p : clipped_) {
    depth += p.z;
    nearest = std::min(nearest, p.z);
  }
  depth /= static_cast<float>(clipped_.size());
  // Only a shape wholly beyond the far plane is dropped; one that straddles it is kept whole.
  if (nearest > camera_.farPlane) {
    return;
  }
  // The bias changes the sorting only, while fog uses the true depth. A positive bias makes the
  // item count as nearer, so it is drawn later.
  Item item{layer,
            Kind::Polygon,
            depth - depthBias,
            static_cast<std::uint32_t>(points_.size()),
            static_cast<std::uint32_t>(clipped_.size()),
            Fog(color, depth)};
  points_.insert(points_.end(), clipped_.begin(), clipped_.end());
  items_.push_back(item);
}

void WorldView::AddBox(Vector3 centre, Vector3 size, Quaternion rotation, Color color, Layer layer) {
  const Vector3 h = size * 0.5f;
  const Vector3 ax = rotation * Vector3(h.x, 0, 0);
  const Vector3 ay = rotation * Vector3(0, h.y, 0);
  const Vector3 az = rotation * Vector3(0, 0, h.z);
  struct Face {
    Vector3 normal;
    Vector3 u;
    Vector3 v;
  };
  // Half axes serve both as edges and as normals: their length does not affect the sign test, and
  // Shade normalizes them.
  const Face faces[6] = {{ax, ay, az},  {-ax, az, ay}, {ay, az, ax},
                         {-ay, ax, az}, {az, ax, ay},  {-az, ay, ax}};
  Vector3 view[4];
  for (const Face& f : faces) {
    const Vector3 faceCentre = centre + f.normal;
    // The normal pointing the same way as the line from the camera means we would see the face
    // from inside the box.
    if (Vector3::Dot(f.normal, faceCentre - camera_.position) >= 0.0f) {
      continue;  // turned away
    }
    const Vector3 corners[4] = {faceCentre - f.u - f.v, faceCentre + f.u - f.v, faceCentre + f.u + f.v,
                                faceCentre - f.u + f.v};
    for (int i = 0; i < 4; ++i) {
      view[i] = ToView(corners[i]);
    }
    AddViewPolygon(view, Shade(color, f.normal), layer);
  }
}

void WorldView::AddPolygon(std::span<const Vector3> corners, Color color, Layer layer, bool shade) {
  // The upper limit is the size of the view array below; other counts are ignored without notice.
  if (corners.size() < 3 || corners.size() > 8) {
    return;
  }
  Vector3 view[8];
  for (std::size_t i = 0; i < corners.size(); ++i) {
    view[i] = ToView(corners[i]);
  }
  Color c = color;
  if (shade) {
    // The first three corners set the normal, so they must not lie on one line.
    Vector3 normal = Vector3::Cross(corners[1] - corners[0], corners[2] - corners[0]);
    if (Vector3::Dot(normal, corners[0] - camera_.position) > 0.0f) {
      normal = -normal;  // two-sided: light the side we see
    }
    c = Shade(color, normal);
  }
  AddViewPolygon(std::span<const Vector3>(view, corners.size()), c, layer);
}

void WorldView::AddBlob(Vector3 centre, float radiusX, float radiusY, Color color, Color highlight,
                        Layer layer) {
  const Vector3 v = ToView(centre);
  // Blobs are not clipped, so the centre must be clear of the near plane by half the larger
  // radius: with the plane at 0.5 and a radius of 2, at least 1.5 deep.
  if (v.z < camera_.nearPlane + std::max(radiusX, radiusY) * 0.5f || v.z > camera_.farPlane) {
    return;
  }
  blobs_.push_back(Blob{v, radiusX, radiusY, Fog(highlight, v.z)});
  items_.push_back(Item{layer, Kind::Blob, v.z - depthBias, static_cast<std::uint32_t>(blobs_.size() - 1), 1,
                        Fog(color, v.z)});
}

// Sorts indices, so the items stay where they were added.
void WorldView::SortItems() {
  order_.resize(items_.size());
  for (std::uint32_t i = 0; i < order_.size(); ++i) {
    order_[i] = i;
  }
  std::sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
    const Item& x = items_[a];
    const Item& y = items_[b];
    if (x.layer != y.layer) {
      return x.layer < y.layer;
    }
    if (x.depth != y.depth) {
      return x.depth > y.depth;
    }
    // Equal depths keep the order of adding. std::sort alone does not promise that, and such
    // shapes could swap places between frames.
    return a < b;
  });
}

float WorldView::HorizonY() const {
  // Where a far point straight ahead on the ground is seen.
  Vector3 ahead = camera_.rotation * Vector3::forward();
  ahead.y = 0.0f;
  // A camera looking straight up or down has no level direction, so a fixed one stands in.
  ahead = ahead.sqrMagnitude() > 1e-6f ? ahead.normalized() : Vector3::forward();
  const Vector3 far = camera_.position + ahead * camera_.farPlane * 4.0f;
  const Vector3 view = ToView({far.x, groundY_, far.z});
  // The far ground point is behind the camera, so the ground is taken to reach the top of the
  // viewport.
  if (view.z <= 0.0f) {
    return viewport_.y;
  }
  return std::clamp(Project(view).y, viewport_.y, viewport_.y + viewport_.height);
}

// Undoes Project for a chosen depth, so the point projects back to the same pixel.
Vector3 WorldView::PixelToView(Vector2 pixel, float depth) const {
  const float cx = viewport_.x + viewport_.width * 0.5f;
  const float cy = viewport_.y + viewport_.height * 0.5f;
  return {(pixel.x - cx) * depth / focal_, -(pixel.y - cy) * depth / focal_, depth};
}

void WorldView::Draw(Painter& painter) {
  SortItems();
  painter.SetClip(&viewport_);
  // Painted before the items, which then cover it; seen from below, the ground is left out.
  if (ground_ && camera_.position.y > groundY_) {
    const float horizon = HorizonY();
    const float bottom = viewport_.y + viewport_.height;
    if (bottom > horizon) {
      painter.FillGradientRect({viewport_.x, horizon, viewport_.width, bottom - horizon},
                               Fog(groundFar_, fogEnd), groundNear_);
    }
  }
  // Later items simply paint over earlier ones, so the result depends on the sorted order.
  for (const std::uint32_t index : order_) {
    const Item& item = items_[index];
    if (item.kind == Kind::Polygon) {
      screen_.clear();
      for (std::uint32_t i = 0; i < item.count; ++i) {
        screen_.push_back(Project(points_[item.first + i]));
      }
      painter.FillPolygon(screen_, item.color);
    } else {
      const Blob& blob = blobs_[item.first];
      const float ppu = PixelsPerUnit(blob.centre.z);
      painter.FillEllipse(Project(blob.centre), blob.rx * ppu, blob.ry * ppu, item.color, blob.highlight);
    }
  }
  painter.SetClip(nullptr);
}

namespace {

std::uint8_t Byte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

WorldVertex VertexOf(Vector3 p, Color c) {
  return {p.x, p.y, p.z, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

WorldMesh::Pass PassOf(WorldView::Layer layer, Color color) {
  switch (layer) {
    case WorldView::Layer::Sky:
      return WorldMesh::Sky;
    case WorldView::Layer::Ground:
      return WorldMesh::Ground;
    case WorldView::Layer::Shadow:
      return WorldMesh::Shadow;
    case WorldView::Layer::Objects:
      // Only the item's main colour decides; a blob's highlight alpha is not looked at.
      return color.a >= 0.999f ? WorldMesh::Solid : WorldMesh::Translucent;
    case WorldView::Layer::Overlay:
      return WorldMesh::Overlay;
  }
  return WorldMesh::Overlay;
}

}  // namespace

// Vertices are in view space, and the passes lie one after another: pass p runs from start[p] up
// to start[p + 1].
void WorldView::BuildMesh(WorldMesh& mesh, Color skyTop, Color skyHorizon) {
  SortItems();
  std::vector<WorldVertex>& out = mesh.vertices;
  out.clear();
  auto quad = [&](Vector2 topLeft, Vector2 bottomRight, Color top, Color bottom) {
    // Any depth would cover the same pixels; half the far distance stays short of the far plane.
    const float depth = camera_.farPlane * 0.5f;
    const Vector3 a = PixelToView(topLeft, depth);
    const Vector3 b = PixelToView({bottomRight.x, topLeft.y}, depth);
    const Vector3 c = PixelToView(bottomRight, depth);
    const Vector3 d = PixelToView({topLeft.x, bottomRight.y}, depth);
    for (const auto& [p, color] :
         {std::pair{a, top}, {b, top}, {c, bottom}, {a, top}, {c, bottom}, {d, bottom}}) {
      out.push_back(VertexOf(p, color));
    }
  };
  mesh.start[WorldMesh::Backdrop] = 0;
  const float left = viewport_.x;
  const float right = viewport_.x + viewport_.width;
  const float bottom = viewport_.y + viewport_.height;
  quad({left, viewport_.y}, {right, bottom}, skyTop, skyHorizon);
  if (ground_ && camera_.position.y > groundY_) {
    const float horizon = HorizonY();
    if (bottom > horizon) {
      quad({left, horizon}, {right, bottom}, Fog(groundFar_, fogEnd), groundNear_);
    }
  }
  for (int pass = WorldMesh::Sky; pass < WorldMesh::PassCount; ++pass) {
    mesh.start[pass] = static_cast<std::uint32_t>(out.size());
    // Going through the sorted order once per pass keeps far before near within the pass.
    for (const std::uint32_t index : order_) {
      const Item& item = items_[index];
      if (PassOf(item.layer, item.color) != pass) {
        continue;
      }
      if (item.kind == Kind::Polygon) {
        const Vector3* p = &points_[item.first];
        // A fan from the first corner: five corners give three triangles.
        for (std::uint32_t i = 1; i + 1 < item.count; ++i) {
          out.push_back(VertexOf(p[0], item.color));
          out.push_back(VertexOf(p[i], item.color));
          out.push_back(VertexOf(p[i + 1], item.color));
        }
      } else {
        // The round billboard as a fan in the plane facing the camera, as fine as
        // the painter draws it.
        const Blob& blob = blobs_[item.first];
        const float ppu = PixelsPerUnit(blob.centre.z);
        // A radius of 50 pixels gives 40 segments.
        const int segments = std::clamp(static_cast<int>(std::max(blob.rx, blob.ry) * ppu * 0.8f), 12, 64);
        Vector3 previous = blob.centre + Vector3(blob.rx, 0, 0);
        for (int i = 1; i <= segments; ++i) {
          const float angle = 2.0f * 3.14159265358979f * static_cast<float>(i) / static_cast<float>(segments);
          const Vector3 next = blob.centre + Vector3(std::cos(angle) * blob.rx, std::sin(angle) * blob.ry, 0);
          out.push_back(VertexOf(blob.centre, blob.highlight));
          out.push_back(VertexOf(previous, item.color));
          out.push_back(VertexOf(next, item.color));
          previous = next;
        }
      }
    }
  }
  // Closes the last pass, so its end can be read like the others.
  mesh.start[WorldMesh::PassCount] = static_cast<std::uint32_t>(out.size());
}

}  // namespace engine::sdl
