#pragma once
// One frame on the display: the sky, the scene through its camera, the interface on
// top, the video players' sound. The game tells what its objects look like through
// a look function; objects it does not claim are drawn from their solid colliders.

#include <functional>
#include <memory>
#include <optional>

#include "engine/CameraPicture.h"
#include "engine/sdl/CameraBackdrop.h"
#include "engine/sdl/Display.h"
#include "engine/sdl/GlWorld.h"
#include "engine/sdl/Painter.h"
#include "engine/sdl/TextRenderer.h"
#include "engine/sdl/UiRenderer.h"
#include "engine/sdl/VideoSound.h"
#include "engine/sdl/WorldView.h"

namespace engine {
class GameObject;
class Scene;
class Selectable;
}  // namespace engine

namespace engine::sdl {

// What the game does with one object of the scene.
enum class Look {
  Generic,  // not claimed: drawn from its solid colliders, then its children
  Drawn,    // drawn by the look function; its children are visited too
  Whole,    // drawn by the look function with its children
  Hidden,   // nothing of it or its children is drawn
};
using LookFunction = std::function<Look(const GameObject&, WorldView&)>;

// The camera of a scene: the active object tagged "MainCamera" (or named "Main Camera",
// "MainCamera" or "Camera"), looking along its forward axis.
std::optional<Camera3D> FindCamera(const Scene& scene);
const GameObject* FindCameraObject(const Scene& scene);
// The AR view's camera picture, when the scene's camera has a CameraBackground that has one.
std::shared_ptr<const CameraPicture> CameraPictureOf(const Scene& scene);
// Walks the scene's active objects, asking the look function about each.
void DressScene(const Scene& scene, WorldView& view, const LookFunction& look);
// The generic look: solid box colliders as boxes, spheres and capsules as round shapes.
void DrawColliders(const GameObject& object, WorldView& view);

class FrameRenderer {
 public:
  struct Sky {
    Color top = Color::FromBytes(94, 160, 236);
    Color horizon = Color::FromBytes(214, 234, 250);
  };

  // On a window with SDL's OpenGL renderer the world is drawn by the graphics card
  // (depth buffer, smoothed edges); elsewhere, or with ZUMI_WORLD=software, by the
  // painter, back to front.
  explicit FrameRenderer(Display& display);
  ~FrameRenderer();
  // Whether the world goes through OpenGL.
  bool drawsWorldOnCard() const { return glWorld_ != nullptr; }

  Painter& painter() { return painter_; }
  TextRenderer& text() { return text_; }
  UiRenderer& ui() { return ui_; }
  WorldView& world() { return world_; }
  Sky sky;
  // Draws the scene without a camera of its own from here.
  Camera3D fallbackCamera;
  // Things behind every scene object (ground, hills), added before the scene.
  std::function<void(WorldView&)> backdrop;

  // Draws the active scene and the interface (nothing is presented).
  void Render(const LookFunction& look, const Selectable* pressed, float time);
  // Draws one scene with a given camera, for tests and tools. With a camera picture,
  // the picture is drawn behind the scene in place of the sky and the backdrop, and the
  // camera's field of view is made the picture's (CameraBackdrop).
  void RenderScene(const Scene& scene, const Camera3D& camera, const LookFunction& look,
                   const CameraPicture* picture = nullptr);

 private:
  Display& display_;
  std::unique_ptr<GlWorld> glWorld_;
  Painter painter_;
  TextRenderer text_;
  UiRenderer ui_;
  WorldView world_;
  VideoSound videoSound_;
  CameraBackdrop cameraBackdrop_;
};

}  // namespace engine::sdl
