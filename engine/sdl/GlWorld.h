#pragma once
// The 3D view drawn on the graphics card: the world view's triangles through OpenGL,
// into a multisampled picture with a depth buffer (solid things hide what lies
// behind them, edges are smoothed), then copied under the interface that SDL's own
// OpenGL renderer draws on top. Exists only where that renderer runs; everything it
// changes in OpenGL's state is put back, so SDL's renderer carries on unaware.

#include <cstdint>
#include <memory>

#include "engine/Color.h"
#include "engine/sdl/WorldView.h"

struct SDL_Renderer;

namespace engine::sdl {

class GlWorld {
 public:
  // Null when the renderer is not OpenGL or the card lacks what is needed (shaders,
  // framebuffer objects); the caller then draws the world in software.
  // `samples`: per pixel, wanted. A window that has them (and a depth buffer) is drawn
  // into directly; otherwise the world goes through a framebuffer of its own.
  static std::unique_ptr<GlWorld> Create(SDL_Renderer* renderer, int samples = 4);
  ~GlWorld();
  GlWorld(const GlWorld&) = delete;
  GlWorld& operator=(const GlWorld&) = delete;

  // Draws what `view` holds over the whole output (`width` x `height` pixels), with
  // the sky's two colours behind it. False when OpenGL failed; the frame is then
  // left as it was.
  bool Draw(WorldView& view, Color skyTop, Color skyHorizon, int width, int height);
  int samples() const { return samples_; }
  // Whether the world is drawn straight into the window (no framebuffer of its own).
  bool direct() const { return direct_; }

  struct Gl;  // the OpenGL entry points, looked up at creation

 private:
  GlWorld(SDL_Renderer* renderer, std::unique_ptr<Gl> gl, int samples);
  bool Prepare(int width, int height);
  void Release();

  SDL_Renderer* renderer_;
  std::unique_ptr<Gl> gl_;
  int samples_;
  bool direct_ = false;
  WorldMesh mesh_;
  unsigned program_ = 0;
  int projection_ = -1;
  unsigned buffer_ = 0;
  std::size_t bufferBytes_ = 0;
  unsigned multisampled_ = 0;  // framebuffer with the colour and depth renderbuffers below
  unsigned colour_ = 0;
  unsigned depth_ = 0;
  unsigned resolved_ = 0;  // single-sampled framebuffer the multisampled one resolves into
  unsigned resolvedColour_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace engine::sdl
