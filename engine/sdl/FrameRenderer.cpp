/*
 * Draws one frame: finds the scene's camera, gathers the objects into a world view, draws that
 * world and lays the interface on top. Render sets the order, and RenderScene fills the world
 * through DressScene, where the look function decides object by object and unclaimed ones fall
 * back to their colliders. The gathered world then goes one of three ways: over a camera picture
 * with the painter, through OpenGL, or over a painted sky with the painter. The painter and text
 * renderer are shared with the interface.
 */
#include "engine/sdl/FrameRenderer.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/CameraBackground.h"
#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/sdl/Theme.h"

namespace engine::sdl {
namespace {

bool IsCamera(const GameObject& object) {
  const std::string_view name = object.name;
  return object.CompareTag("MainCamera") || name == "Main Camera" || name == "MainCamera" || name == "Camera";
}

// The search goes depth first in child order, so the first match wins when there are several. An
// inactive or destroyed object rules out its whole branch, even an active camera below it.
const GameObject* FindCameraIn(const GameObject& object) {
  if (!object.activeSelf() || object.isDestroyed()) {
    return nullptr;
  }
  if (IsCamera(object)) {
    return &object;
  }
  for (const auto& child : object.children()) {
    if (const GameObject* found = FindCameraIn(*child)) {
      return found;
    }
  }
  return nullptr;
}

// Without a look function, objects count as Generic. Drawn skips the colliders but still goes on
// to the children, while Whole and Hidden both stop here.
void Visit(const GameObject& object, WorldView& view, const LookFunction& look) {
  if (!object.activeSelf() || object.isDestroyed()) {
    return;
  }
  const Look result = look ? look(object, view) : Look::Generic;
  if (result == Look::Hidden || result == Look::Whole) {
    return;
  }
  if (result == Look::Generic) {
    DrawColliders(object, view);
  }
  for (const auto& child : object.children()) {
    Visit(*child, view, look);
  }
}

// The name alone decides the colour, so an object keeps it from frame to frame. Each channel lands
// between 90 and 229, as the remainder runs from 0 to 139.
Color ColorOfName(std::string_view name) {
  std::size_t h = 1469598103934665603ull;
  for (const char c : name) {
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return Color::FromBytes(90 + static_cast<int>(h % 140), 90 + static_cast<int>((h >> 8) % 140),
                          90 + static_cast<int>((h >> 16) % 140));
}

}  // namespace

const GameObject* FindCameraObject(const Scene& scene) {
  for (const auto& root : scene.roots()) {
    if (const GameObject* camera = FindCameraIn(*root)) {
      return camera;
    }
  }
  return nullptr;
}

// Only position and rotation come from the object; the rest, such as the field of view, keeps
// Camera3D's defaults.
std::optional<Camera3D> FindCamera(const Scene& scene) {
  if (const GameObject* camera = FindCameraObject(scene)) {
    Camera3D c;
    c.position = camera->transform().position();
    c.rotation = camera->transform().rotation();
    return c;
  }
  return std::nullopt;
}

std::shared_ptr<const CameraPicture> CameraPictureOf(const Scene& scene) {
  const GameObject* camera = FindCameraObject(scene);
  const auto* background = camera != nullptr ? camera->GetComponent<CameraBackground>() : nullptr;
  return background != nullptr ? background->Picture() : nullptr;
}

void DressScene(const Scene& scene, WorldView& view, const LookFunction& look) {
  for (const auto& root : scene.roots()) {
    Visit(*root, view, look);
  }
}

void DrawColliders(const GameObject& object, WorldView& view) {
  for (const auto& component : object.components()) {
    const auto* collider = dynamic_cast<const Collider*>(component.get());
    if (collider == nullptr || !collider->enabled() || collider->isTrigger) {
      continue;
    }
    const Color color = ColorOfName(object.name);
    const Transform& t = object.transform();
    if (const auto* box = dynamic_cast<const BoxCollider*>(collider)) {
      // The centre is in the object's own space and needs the full transform; the size needs only
      // the scale, because the rotation is passed separately.
      view.AddBox(t.TransformPoint(box->center), Vector3::Scale(box->size, t.lossyScale()), t.rotation(),
                  color);
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(collider)) {
      const float r = sphere->worldRadius();
      view.AddBlob(sphere->worldCenter(), r, r, color, theme::Lighter(color, 0.35f));
    } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(collider)) {
      Vector3 a;
      Vector3 b;
      capsule->Segment(a, b);
      const float r = capsule->worldRadius();
      // Half the segment plus one round end: a segment of length 1 with radius 0.5 gives a half
      // height of 1.
      const float half = Vector3::Distance(a, b) * 0.5f + r;
      view.AddBlob((a + b) * 0.5f, r, half, color, theme::Lighter(color, 0.35f));
    }
  }
}

// ui_ is built from painter_ and text_, so both must stay declared before it in the class: members
// are initialised in that order.
FrameRenderer::FrameRenderer(Display& display)
    : display_(display),
      painter_(display.renderer()),
      text_(display.renderer()),
      ui_(painter_, text_),
      cameraBackdrop_(display.renderer()) {
  const char* choice = std::getenv("ZUMI_WORLD");
  const bool software = choice != nullptr && std::strcmp(choice, "software") == 0;
  if (!display.offscreen() && !software) {
    glWorld_ = GlWorld::Create(display.renderer(), display.multisamples());
  }
  Log::Info(glWorld_
                ? "World drawing: OpenGL, depth buffer, " + std::to_string(glWorld_->samples()) +
                      "x multisampling, " + (glWorld_->direct() ? "in the window" : "through a framebuffer")
                : std::string("World drawing: software, back to front"));
}

FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::RenderScene(const Scene& scene, const Camera3D& camera, const LookFunction& look,
                                const CameraPicture* picture) {
  const Viewport& v = display_.viewport();
  const Rect whole{0, 0, static_cast<float>(v.outputWidth), static_cast<float>(v.outputHeight)};
  // The interface draws with this same painter, so the opacity is set afresh before the scene.
  painter_.opacity = 1.0f;
  world_.fogColor = sky.horizon;
  const bool throughCamera = picture != nullptr && !picture->empty();
  Camera3D seen = camera;
  if (throughCamera) {
    seen.verticalFov = CameraBackdrop::VerticalFov(*picture, whole);  // the scene lines up with the picture
  }
  world_.Begin(seen, whole);
  if (backdrop && !throughCamera) {
    backdrop(world_);
  }
  DressScene(scene, world_, look);
  DressScene(SceneManager::persistentScene(), world_, look);
  if (throughCamera) {
    // The AR view: the camera's picture in place of the sky, the scene over it by the
    // painter (the card's world is drawn over an opaque sky).
    cameraBackdrop_.Draw(painter_, *picture, whole);
    world_.Draw(painter_);
    return;
  }
  // When Draw returns false, the sky and the world are painted below instead.
  if (glWorld_ && glWorld_->Draw(world_, sky.top, sky.horizon, v.outputWidth, v.outputHeight)) {
    return;
  }
  painter_.FillRoundedRect(whole, 0.0f, sky.top, sky.horizon);
  world_.Draw(painter_);
}

// Refresh comes first so that a resize counts in this frame. The video sound is updated after
// ui_.Draw, so it goes by the videos this frame showed.
void FrameRenderer::Render(const LookFunction& look, const Selectable* pressed, float time) {
  display_.Refresh();
  painter_.Clear(theme::Letterbox);
  const Scene& scene = SceneManager::GetActiveScene();
  const std::optional<Camera3D> camera = FindCamera(scene);
  // Held until the end of the call, as RenderScene gets only a bare pointer to the picture.
  const std::shared_ptr<const CameraPicture> picture = CameraPictureOf(scene);
  RenderScene(scene, camera.value_or(fallbackCamera), look, picture.get());
  ui_.Draw(display_.viewport(), pressed, time);
  videoSound_.Update(ui_.shownVideos());
  text_.EndFrame();
}

}  // namespace engine::sdl
