/*
 * Opens the drawing surface, a window or a picture in memory, with an SDL renderer on it, and
 * keeps the viewport that maps the reference canvas to output pixels. For a window the constructor
 * works down a list of fallbacks: OpenGL with multisampling, OpenGL without, a plain window, and
 * at the end the software renderer. Refresh must run after a resize, because pointer conversion
 * and frame reading both take the output size from the stored viewport.
 */
#include "engine/sdl/Display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"
#include "engine/sdl/Picture.h"

namespace engine::sdl {
namespace {

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// The dummy driver has no OpenGL, so for it the constructor goes straight to a plain window and
// the software renderer.
bool DummyVideoDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "dummy") == 0;
}

}  // namespace

// The smaller ratio is used so the whole canvas fits: a 1080 x 1080 output gives scale 0.5625, a
// canvas 607.5 wide and x = 236.25. Raising the sizes to at least 1 keeps the scale above zero,
// which ToReference divides by.
Viewport Viewport::Fit(int outputWidth, int outputHeight) {
  Viewport v;
  v.outputWidth = std::max(outputWidth, 1);
  v.outputHeight = std::max(outputHeight, 1);
  v.scale = std::min(v.outputWidth / RectTransform::kReferenceWidth,
                     v.outputHeight / RectTransform::kReferenceHeight);
  v.x = (v.outputWidth - v.width()) * 0.5f;
  v.y = (v.outputHeight - v.height()) * 0.5f;
  return v;
}

Display::Display(const Options& given) {
  Options options = given;
  // Text that is not a number reads as 0 and turns multisampling off; 32 is cut to 16.
  if (const char* msaa = std::getenv("ZUMI_MSAA"); msaa != nullptr && *msaa != '\0') {
    options.multisamples = std::clamp(std::atoi(msaa), 0, 16);
  }
  multisamples_ = options.multisamples;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the app handles Ctrl-C itself
  if (options.offscreen) {
    target_ = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (target_ == nullptr) {
      throw DisplayError(SdlError("offscreen picture"));
    }
    renderer_ = SDL_CreateSoftwareRenderer(target_);
    if (renderer_ == nullptr) {
      SDL_FreeSurface(target_);
      throw DisplayError(SdlError("offscreen renderer"));
    }
  } else {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      throw DisplayError(SdlError("no video driver"));
    }
    videoStarted_ = true;
    const Uint32 windowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
    if (!DummyVideoDriver()) {
      // An OpenGL window with a depth buffer and smoothed edges, for the world drawn
      // on the card; without such a visual, a plain one.
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
      // SDL reads these attributes while it creates the window, so they have to be set before that
      // call.
      SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, options.multisamples > 1 ? 1 : 0);
      SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, options.multisamples > 1 ? options.multisamples : 0);
      window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 options.width, options.height, windowFlags | SDL_WINDOW_OPENGL);
      // A driver may have no multisampled format, so OpenGL gets a second try without it.
      // multisamples_ still holds the count asked for.
      if (window_ == nullptr && options.multisamples > 1) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, windowFlags | SDL_WINDOW_OPENGL);
      }
    }
    if (window_ == nullptr) {
      window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 options.width, options.height, windowFlags);
    }
    if (window_ == nullptr) {
      // The text is copied first because the cleanup may change SDL's current error. The cleanup
      // is done by hand since a destructor does not run when its constructor throws.
      const std::string error = SdlError("window");
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      throw DisplayError(error);
    }
    SDL_SetWindowMinimumSize(window_, 180, 320);
    if (!DummyVideoDriver()) {
      // OpenGL, so the world can be drawn with a depth buffer under SDL's own drawing;
      // SDL still batches its drawing (the world's code flushes it first).
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
      SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
      const Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
      renderer_ = SDL_CreateRenderer(window_, -1, flags);
    }
    if (renderer_ == nullptr) {
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
      const std::string error = SdlError("renderer");
      SDL_DestroyWindow(window_);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      throw DisplayError(error);
    }
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  Refresh();
  Log::Info("Display: " + std::to_string(viewport_.outputWidth) + "x" +
            std::to_string(viewport_.outputHeight) + " on the " + rendererName() + " renderer");
}

// The renderer goes before the surface or window it draws into, and the video subsystem goes last.
Display::~Display() {
  if (renderer_ != nullptr) {
    SDL_DestroyRenderer(renderer_);
  }
  if (target_ != nullptr) {
    SDL_FreeSurface(target_);
  }
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
  }
  if (videoStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

std::string Display::rendererName() const {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.name != nullptr) {
    return info.name;
  }
  return "unknown";
}

std::uint32_t Display::windowId() const { return window_ != nullptr ? SDL_GetWindowID(window_) : 0; }

void Display::Refresh() {
  int w = 0;
  int h = 0;
  // When the renderer gives no usable size, the size of the surface or window stands in; Fit copes
  // if that is zero too.
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
    if (target_ != nullptr) {
      w = target_->w;
      h = target_->h;
    } else {
      SDL_GetWindowSize(window_, &w, &h);
    }
  }
  viewport_ = Viewport::Fit(w, h);
}

// With a 540 x 960 window and a 1080 x 1920 output, x = 270 becomes 540. Offscreen, or with a
// window size of zero, the point comes back unchanged.
Vector2 Display::WindowToOutput(Vector2 windowPixels) const {
  if (window_ == nullptr) {
    return windowPixels;
  }
  int ww = 0;
  int wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  if (ww <= 0 || wh <= 0) {
    return windowPixels;
  }
  return {windowPixels.x * viewport_.outputWidth / static_cast<float>(ww),
          windowPixels.y * viewport_.outputHeight / static_cast<float>(wh)};
}

void Display::ReadPixels(std::vector<std::uint32_t>& out, int& width, int& height) const {
  width = viewport_.outputWidth;
  height = viewport_.outputHeight;
  out.assign(static_cast<std::size_t>(width) * height, 0);
  // The row length is in bytes, four to a pixel. The buffer is sized from viewport_, so the
  // viewport must match the current output.
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), width * 4) != 0) {
    throw DisplayError(SdlError("reading the frame"));
  }
  for (auto& pixel : out) {
    pixel |= 0xFF000000u;  // the frame is opaque; some targets leave alpha at 0
  }
}

void Display::SavePng(const std::filesystem::path& file) const { Picture::Of(*this).SavePng(file); }

void Display::Present() { SDL_RenderPresent(renderer_); }

}  // namespace engine::sdl
