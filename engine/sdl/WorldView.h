#pragma once
// A small 3D view of the scene: a perspective camera and flat-shaded primitives
// (boxes, quads, polygons and round billboards) sorted back to front. The scene's
// forward is +z, up is +y, right is +x; what lies nearer than the camera's near plane
// is clipped. Items are kept in buffers reused from frame to frame.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/Color.h"
#include "engine/Quaternion.h"
#include "engine/RectTransform.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace engine::sdl {

class Painter;

struct Camera3D {
  Vector3 position{0, 2, -6};
  Quaternion rotation = Quaternion::identity();
  float verticalFov = 60.0f;  // degrees
  float nearPlane = 0.1f;
  float farPlane = 400.0f;
};

// The world as triangles for a depth-buffered renderer, in view space, grouped in the
// order they are drawn: pass p is vertices[start[p], start[p + 1]).
struct WorldVertex {
  float x, y, z;
  std::uint8_t r, g, b, a;
};
struct WorldMesh {
  enum Pass : std::uint8_t { Backdrop, Sky, Ground, Shadow, Solid, Translucent, Overlay, PassCount };
  std::vector<WorldVertex> vertices;
  std::array<std::uint32_t, PassCount + 1> start{};
};

class WorldView {
 public:
  // Drawn in this order: far scenery, things lying on the ground, shadows on them,
  // the objects, and what stays in front of everything.
  enum class Layer : std::uint8_t { Sky, Ground, Shadow, Objects, Overlay };

  // Starts a frame: the camera and the output rectangle (pixels) it fills.
  void Begin(const Camera3D& camera, const Rect& viewport);
  const Camera3D& camera() const { return camera_; }
  const Rect& viewport() const { return viewport_; }

  // Light from this direction (toward the light), and distance fog toward `fogColor`.
  Vector3 lightDirection = Vector3(-0.35f, 0.85f, -0.4f).normalized();
  Color fogColor = Color::FromBytes(200, 225, 245);
  float fogStart = 40.0f;
  float fogEnd = 160.0f;

  // World to view space (x right, y up, z depth ahead of the camera).
  Vector3 ToView(Vector3 world) const;
  // View space to pixels; only for z > 0.
  Vector2 Project(Vector3 view) const;
  // Pixels per world unit at a view depth.
  float PixelsPerUnit(float depth) const;

  // A box: centre, full size, rotation. Faces turned away are skipped; the others are
  // shaded by the light.
  void AddBox(Vector3 centre, Vector3 size, Quaternion rotation, Color color, Layer layer = Layer::Objects);
  // A flat polygon (3 to 8 corners), shaded by its facing when `shade`.
  void AddPolygon(std::span<const Vector3> corners, Color color, Layer layer = Layer::Objects,
                  bool shade = true);
  // A round billboard (an ellipse facing the camera) with a highlight in its middle.
  void AddBlob(Vector3 centre, float radiusX, float radiusY, Color color, Color highlight,
               Layer layer = Layer::Objects);
  // An endless flat ground at height y, behind everything: filled from the horizon
  // down (the cameras here never roll), so it costs one gradient a frame.
  void SetGround(float y, Color nearColor, Color farColor);
  // A depth bias keeps small things in front of the larger thing they sit on.
  float depthBias = 0.0f;

  // Draws everything added since Begin, back to front within each layer.
  void Draw(Painter& painter);
  // Everything added since Begin as triangles, with the sky (top to horizon) and the
  // ground behind it, for a renderer with a depth buffer.
  void BuildMesh(WorldMesh& mesh, Color skyTop, Color skyHorizon);
  float focal() const { return focal_; }
  std::size_t itemCount() const { return items_.size(); }

 private:
  enum class Kind : std::uint8_t { Polygon, Blob };
  struct Item {
    Layer layer;
    Kind kind;
    float depth;
    std::uint32_t first;  // into points_ (polygon: view-space corners) or blobs_
    std::uint32_t count;
    Color color;
  };
  struct Blob {
    Vector3 centre;  // view space
    float rx;
    float ry;
    Color highlight;
  };

  Color Shade(Color color, Vector3 worldNormal) const;
  Color Fog(Color color, float depth) const;
  void AddViewPolygon(std::span<const Vector3> view, Color color, Layer layer);
  void SortItems();
  // Where the ground meets the sky, in pixels (the viewport's top when it is not seen).
  float HorizonY() const;
  Vector3 PixelToView(Vector2 pixel, float depth) const;

  bool ground_ = false;
  float groundY_ = 0.0f;
  Color groundNear_;
  Color groundFar_;
  Camera3D camera_;
  Rect viewport_;
  Quaternion inverseRotation_;
  float focal_ = 1.0f;
  std::vector<Item> items_;
  std::vector<Vector3> points_;
  std::vector<Blob> blobs_;
  std::vector<std::uint32_t> order_;
  std::vector<Vector2> screen_;
  std::vector<Vector3> clipped_;
};

}  // namespace engine::sdl
