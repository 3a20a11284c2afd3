#pragma once
// Draws the interface: every object under an active canvas, in the engine's draw
// order, with the fades, slides and scales of its animators and canvas groups.
// Images are rounded rectangles with a soft gradient (a few named pictures are drawn
// as icons), texts go through the text renderer, buttons show pressed and disabled
// looks, input fields show their text or placeholder and a caret when focused,
// toggles a check box, sliders a bar, video players their picture.

#include <functional>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/RectTransform.h"
#include "engine/sdl/Display.h"

namespace engine {
class Canvas;
class GameObject;
class Selectable;
class VideoPlayer;
}  // namespace engine

namespace engine::sdl {

class Painter;
class TextRenderer;

class UiRenderer {
 public:
  // Paints a video player's current frame into a rectangle (output pixels).
  using VideoPainter = std::function<void(Painter&, const VideoPlayer&, const Rect&)>;

  UiRenderer(Painter& painter, TextRenderer& text);

  // `pressed`: the control under a held finger or button, drawn pressed.
  // `time`: seconds, for the caret's blink.
  void Draw(const Viewport& viewport, const Selectable* pressed, float time);
  void SetVideoPainter(VideoPainter painter) { videoPainter_ = std::move(painter); }
  // Objects drawn in the last frame.
  std::size_t drawnCount() const { return drawn_; }
  // A label as the last frame drew it: its box and the picture's size (output pixels)
  // and the font size it was laid out at (after any shrinking to fit).
  struct DrawnText {
    const GameObject* object;
    Rect box;
    Vector2 size;
    float pixelSize;
  };
  const std::vector<DrawnText>& drawnTexts() const { return texts_; }
  // The video players shown in the last frame.
  const std::vector<const VideoPlayer*>& shownVideos() const { return videos_; }

  // The topmost usable control under a point (reference units), as the engine's
  // tap routing finds it; nullptr when the point is on nothing usable.
  static Selectable* ControlAt(Vector2 reference);

 private:
  struct Node {
    const GameObject* object;
    float alpha;
    float scale;
    Vector2 offset;  // reference units
    bool visible;
    bool dim;
  };

  void DrawObject(const GameObject& object, const Node& node, const Viewport& viewport,
                  const Selectable* pressed, float time);

  Painter& painter_;
  TextRenderer& text_;
  VideoPainter videoPainter_;
  std::vector<GameObject*> order_;
  std::vector<Node> stack_;
  std::vector<const VideoPlayer*> videos_;
  std::vector<DrawnText> texts_;
  std::size_t drawn_ = 0;
};

// The default video picture: a moving gradient with the clip's progress.
void PaintDefaultVideo(Painter& painter, const VideoPlayer& video, const Rect& area);

}  // namespace engine::sdl
