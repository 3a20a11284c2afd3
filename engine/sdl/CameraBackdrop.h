#pragma once
// The AR view's camera picture behind the scene: uploaded to a texture when a new
// frame has come, drawn to cover the whole output (cropped to its shape, centred), and
// the vertical field of view the scene must be drawn with so that it lines up with
// the picture.

#include "engine/CameraPicture.h"
#include "engine/RectTransform.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine::sdl {

class Painter;

class CameraBackdrop {
 public:
  explicit CameraBackdrop(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~CameraBackdrop();
  CameraBackdrop(const CameraBackdrop&) = delete;
  CameraBackdrop& operator=(const CameraBackdrop&) = delete;

  // Draws the picture over `whole` (output pixels), cropped to cover it.
  void Draw(Painter& painter, const CameraPicture& picture, const Rect& whole);

  // Where a picture of this size lands when it covers `whole`.
  static Rect Cover(int pictureWidth, int pictureHeight, const Rect& whole);
  // The field of view, top to bottom, of `whole` when the picture covers it.
  static float VerticalFov(const CameraPicture& picture, const Rect& whole);

 private:
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::uint64_t uploaded_ = 0;
};

}  // namespace engine::sdl
