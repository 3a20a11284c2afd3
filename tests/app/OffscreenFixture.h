/*
 * Gives each test that derives from the fixture a reset engine with null audio, and a display and
 * renderer of its own. A test builds its scene with the static builders, which hand back
 * references so that components can be added or changed later. It then moves time on with Tick and
 * takes pictures with Draw. Builders work in reference units while pictures are read in pixels, so
 * sample points go through Px.
 */
#pragma once
// A fresh engine and an offscreen picture of the window's default size (540 x 960,
// half the reference canvas) with the game's frame renderer on it. Builders for small
// hand-made scenes: a canvas, panels, buttons, labels, a camera.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/AudioBackend.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Log.h"
#include "engine/Quaternion.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/sdl/Display.h"
#include "engine/sdl/FrameRenderer.h"
#include "engine/sdl/Picture.h"

namespace apptest {

class OffscreenTest : public ::testing::Test {
 protected:
  // Reference x 300 lands on pixel 150. Px cuts the fraction off, so 125 gives 62, not 63.
  static constexpr float kScale = 0.5f;  // pixels per reference unit at 540 x 960

  void SetUp() override {
    engine::Engine::Reset();
    engine::Log::Clear();
    engine::AudioBackend::UseNull();
    engine::sdl::Display::Options options;
    options.offscreen = true;
    display = std::make_unique<engine::sdl::Display>(options);
    renderer = std::make_unique<engine::sdl::FrameRenderer>(*display);
  }
  void TearDown() override {
    // The scene is cleared while the display and renderer still exist. The renderer was built on
    // *display, so it has to go before it.
    engine::Engine::Reset();
    renderer.reset();
    display.reset();
  }

  // Renders the scene as it stands and does not tick the engine: a fade or a playing video needs
  // Tick before the next Draw. The pressed look is asked for per call and is not stored on the
  // widget.
  engine::sdl::Picture Draw(const engine::Selectable* pressed = nullptr, float time = 0.0f) {
    renderer->Render({}, pressed, time);
    return engine::sdl::Picture::Of(*display);
  }
  void Tick(int frames = 1, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) engine::Engine::Tick(dt);
  }

  static engine::GameObject& Canvas(int order = 0) {
    auto& canvas = engine::GameObject::Create("Canvas");
    canvas.AddComponent<engine::Canvas>().sortingOrder = order;
    canvas.AddComponent<engine::RectTransform>().Stretch();
    return canvas;
  }
  // A rectangle placed by its top-left corner, in reference units.
  static engine::GameObject& Node(engine::GameObject& parent, const std::string& name, float x, float y,
                                  float w, float h) {
    auto& object = engine::GameObject::Create(name, parent);
    auto& rect = object.AddComponent<engine::RectTransform>();
    // With both anchors and the pivot at zero, anchoredPosition is the distance from the parent's
    // corner and sizeDelta is the full size: x 100 and w 400 cover 100 to 500.
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
    rect.anchoredPosition = {x, y};
    rect.sizeDelta = {w, h};
    return object;
  }
  static engine::Image& Box(engine::GameObject& parent, const std::string& name, float x, float y, float w,
                            float h, engine::Color color) {
    auto& image = Node(parent, name, x, y, w, h).AddComponent<engine::Image>();
    image.color = color;
    return image;
  }
  static engine::Text& Label(engine::GameObject& parent, const std::string& name, float x, float y, float w,
                             float h, const std::string& text, int size = 60) {
    auto& label = Node(parent, name, x, y, w, h).AddComponent<engine::Text>();
    label.text = text;
    label.fontSize = size;
    label.color = engine::Color::black();
    return label;
  }
  static engine::GameObject& Camera(engine::Vector3 position, engine::Vector3 lookAt) {
    auto& camera = engine::GameObject::Create("MainCamera");
    camera.tag = "MainCamera";
    camera.transform().SetPosition(position);
    // Only the difference of the two points matters, so they must not be equal: from {0, 2, -8} to
    // {0, 1, 0} the direction is {0, -1, 8}.
    camera.transform().SetRotation(engine::Quaternion::LookRotation(lookAt - position));
    return camera;
  }
  // The pixel of a reference point.
  static int Px(float reference) { return static_cast<int>(reference * kScale); }

  std::unique_ptr<engine::sdl::Display> display;
  std::unique_ptr<engine::sdl::FrameRenderer> renderer;
};

// The weights add up to 1, so a grey keeps its own value.
inline float Luma(engine::Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
// The plain spread between the strongest and weakest channel, not divided by brightness: 0 for a
// grey, about 0.9 for bytes (255, 122, 26).
inline float Saturation(engine::Color c) {
  const float hi = std::max({c.r, c.g, c.b});
  const float lo = std::min({c.r, c.g, c.b});
  return hi - lo;
}

}  // namespace apptest
