/*
 * Fills the output with a camera picture and works out the field of view for a scene drawn over
 * it. One texture is kept between frames, remade when the picture's size changes and refilled when
 * its sequence number does. Drawing and field of view both go through Cover, so they agree on the
 * crop.
 */
#include "engine/sdl/CameraBackdrop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/sdl/Painter.h"

namespace engine::sdl {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

}  // namespace

CameraBackdrop::~CameraBackdrop() {
  if (texture_ != nullptr) {
    SDL_DestroyTexture(texture_);
  }
}

// The larger scale wins, so one side fits and the other overhangs evenly: 640 x 480 over 540 x 960
// gives scale 2, size 1280 x 960 and x = -370.
Rect CameraBackdrop::Cover(int pictureWidth, int pictureHeight, const Rect& whole) {
  if (pictureWidth <= 0 || pictureHeight <= 0) {
    return whole;
  }
  const float scale = std::max(whole.width / pictureWidth, whole.height / pictureHeight);
  const float w = pictureWidth * scale, h = pictureHeight * scale;
  return {whole.x + (whole.width - w) / 2, whole.y + (whole.height - h) / 2, w, h};
}

// With half the drawn height showing, 60 degrees becomes about 32, not 30, because the tangent is
// halved and not the angle.
float CameraBackdrop::VerticalFov(const CameraPicture& picture, const Rect& whole) {
  const Rect drawn = Cover(picture.width, picture.height, whole);
  if (drawn.height <= 0.0f) {
    return picture.verticalFov;
  }
  // The output shows whole.height of the drawn picture's height.
  const float half = std::tan(picture.verticalFov * 0.5f * kDegToRad) * (whole.height / drawn.height);
  return 2.0f * std::atan(half) / kDegToRad;
}

void CameraBackdrop::Draw(Painter& painter, const CameraPicture& picture, const Rect& whole) {
  if (picture.empty()) {
    return;
  }
  if (texture_ == nullptr || width_ != picture.width || height_ != picture.height) {
    if (texture_ != nullptr) {
      SDL_DestroyTexture(texture_);
    }
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, picture.width,
                                 picture.height);
    width_ = picture.width;
    height_ = picture.height;
    uploaded_ = 0;
    if (texture_ == nullptr) {
      return;
    }
  }
  // Zero in uploaded_ marks a fresh texture with nothing in it, so a picture numbered 0 is sent on
  // each draw.
  if (uploaded_ != picture.sequence || uploaded_ == 0) {
    SDL_UpdateTexture(texture_, nullptr, picture.rgb.data(), picture.width * 3);
    uploaded_ = picture.sequence;
  }
  painter.DrawTexture(texture_, Cover(picture.width, picture.height, whole));
}

}  // namespace engine::sdl
