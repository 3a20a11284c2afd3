#pragma once
// Where the game is drawn: a resizable portrait window, or an offscreen picture of
// the same size (headless runs and tests). The interface's reference canvas
// (1080 x 1920, y down) is fitted into the output, centred, keeping its shape.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/RectTransform.h"
#include "engine/Vector2.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;

namespace engine::sdl {

struct DisplayError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The reference canvas inside the output, in output pixels.
struct Viewport {
  float x = 0;
  float y = 0;
  float scale = 1;      // output pixels per reference unit
  int outputWidth = 0;  // the whole output
  int outputHeight = 0;

  float width() const { return RectTransform::kReferenceWidth * scale; }
  float height() const { return RectTransform::kReferenceHeight * scale; }
  Vector2 ToPixels(Vector2 reference) const { return {x + reference.x * scale, y + reference.y * scale}; }
  Vector2 ToReference(Vector2 pixels) const { return {(pixels.x - x) / scale, (pixels.y - y) / scale}; }
  static Viewport Fit(int outputWidth, int outputHeight);
};

class Display {
 public:
  struct Options {
    int width = 540;
    int height = 960;
    bool offscreen = false;  // no window: a picture in memory
    bool vsync = true;
    int multisamples = 4;  // samples per pixel of an OpenGL window (0: none)
    std::string title = "Zumi";
  };

  // Opens the window (or the offscreen picture) and its renderer. A window needs a
  // video driver (a display, Xvfb, or SDL_VIDEODRIVER=dummy); throws DisplayError
  // when there is none.
  explicit Display(const Options& options);
  // Samples per pixel asked for (Options::multisamples, or ZUMI_MSAA from the environment).
  int multisamples() const { return multisamples_; }
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  bool offscreen() const { return window_ == nullptr; }
  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Window* window() const { return window_; }
  // The renderer's name ("opengl", "software", ...).
  std::string rendererName() const;
  std::uint32_t windowId() const;

  // Re-reads the output size (after a resize) and fits the canvas into it.
  void Refresh();
  const Viewport& viewport() const { return viewport_; }
  // Window pixels (mouse coordinates) to output pixels: they differ on high-density screens.
  Vector2 WindowToOutput(Vector2 windowPixels) const;

  // The frame drawn so far (call before Present), as 0xAARRGGBB pixels, row by row.
  void ReadPixels(std::vector<std::uint32_t>& out, int& width, int& height) const;
  // The frame drawn so far, as a PNG file. Throws DisplayError when it cannot be written.
  void SavePng(const std::filesystem::path& file) const;
  void Present();

 private:
  SDL_Window* window_ = nullptr;
  SDL_Surface* target_ = nullptr;  // offscreen only
  SDL_Renderer* renderer_ = nullptr;
  Viewport viewport_;
  bool videoStarted_ = false;
  int multisamples_ = 0;
};

}  // namespace engine::sdl
