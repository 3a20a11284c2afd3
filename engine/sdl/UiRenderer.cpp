/*
 * Walks the engine's objects in draw order and paints each with the fade, scale and offset it
 * inherits. Draw keeps a stack of ancestor states, so a child starts from its parent's finished
 * node; DrawObject turns that node and the object's rectangle into output pixels and paints the
 * background, the control's parts, the text and the video in that order. The lists of drawn texts
 * and shown videos are emptied at the start of a Draw and describe that frame only. The painter's
 * opacity is shared state, set for each painted object and put back to 1 at the end.
 */
#include "engine/sdl/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/InputField.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UI.h"
#include "engine/VideoPlayer.h"
#include "engine/sdl/Icons.h"
#include "engine/sdl/Painter.h"
#include "engine/sdl/TextRenderer.h"
#include "engine/sdl/Theme.h"

namespace engine::sdl {
namespace {

constexpr float kDimmed = 0.5f;

// The first enabled component that is a T or derives from it, so asking for Selectable also finds
// a Button or a Slider. The object keeps ownership; nullptr when there is none.
template <class T>
T* First(const GameObject& object) {
  for (const auto& c : object.components()) {
    if (c->enabled()) {
      if (auto* typed = dynamic_cast<T*>(c.get())) {
        return typed;
      }
    }
  }
  return nullptr;
}

// Something close to the canvas size is treated as a background, which gets square corners and no
// shadow.
bool FillsCanvas(const Rect& r) {
  return r.width >= RectTransform::kReferenceWidth * 0.95f &&
         r.height >= RectTransform::kReferenceHeight * 0.9f;
}

float CornerRadius(const Rect& referenceRect, float scale) {
  if (FillsCanvas(referenceRect)) {
    return 0.0f;
  }
  // In reference units the radius is 28% of the height but at most 34: a height of 100 gives 28,
  // and from about 122 up it stays 34.
  return std::min(referenceRect.height * 0.28f, 34.0f) * scale;
}

// Bold, italic, wrap and shrinkToFit keep TextStyle's defaults, so a label wraps and shrinks to
// its box.
TextStyle StyleOf(const Text& text, float pixelScale, Color color) {
  TextStyle style;
  style.pixelSize = static_cast<float>(text.fontSize) * pixelScale;
  style.color = color;
  style.alignment = text.alignment;
  style.richText = text.richText;
  return style;
}

}  // namespace

UiRenderer::UiRenderer(Painter& painter, TextRenderer& text) : painter_(painter), text_(text) {
  order_.reserve(512);
  stack_.reserve(32);
  texts_.reserve(256);
  videoPainter_ = PaintDefaultVideo;
}

Selectable* UiRenderer::ControlAt(Vector2 reference) {
  Selectable* control = UI::ControlAt(reference);
  // When the control found is not interactable the answer is nullptr; no search goes on for
  // another one beneath it.
  return (control != nullptr && control->IsInteractable()) ? control : nullptr;
}

void UiRenderer::Draw(const Viewport& viewport, const Selectable* pressed, float time) {
  UI::DrawOrder(order_);
  stack_.clear();
  videos_.clear();
  texts_.clear();
  drawn_ = 0;
  for (const GameObject* object : order_) {
    // Leaves finished subtrees until the parent is on top. This needs order_ to list a parent
    // before its children; an object whose parent is not on the stack empties it and starts from a
    // plain node.
    while (!stack_.empty() && stack_.back().object != object->parent()) {
      stack_.pop_back();
    }
    Node node = stack_.empty() ? Node{object, 1.0f, 1.0f, {}, true, false} : stack_.back();
    node.object = object;
    for (const auto& c : object->components()) {
      if (!c->enabled()) {
        continue;
      }
      if (const auto* group = dynamic_cast<const CanvasGroup*>(c.get())) {
        node.alpha *= group->alpha;
      } else if (const auto* animator = dynamic_cast<const Animator*>(c.get());
                 animator != nullptr && animator->controller() != nullptr) {
        const AnimatorPose pose = animator->pose();
        node.visible = node.visible && pose.visible;
        node.alpha *= pose.alpha;
        if (pose.scale != 1.0f || pose.offset.x != 0.0f || pose.offset.y != 0.0f) {
          const auto* rt = object->GetComponent<RectTransform>();
          const Vector2 centre = rt != nullptr ? rt->rect().center() : Vector2{};
          // Scales about the object's centre: with the centre at 100 and scale 0.5 this is 50, so
          // 100 maps to 100 and 140 to 120.
          const Vector2 local = centre - centre * pose.scale + pose.offset;
          // The pose acts inside the parent's space, so its shift is multiplied by the scale
          // inherited so far. This must come before the line that changes node.scale.
          node.offset = node.offset + local * node.scale;
          node.scale *= pose.scale;
        }
      } else if (const auto* control = dynamic_cast<const Selectable*>(c.get())) {
        // Once set, dim passes down to the children, so the label on a disabled button fades with
        // it. A control without a transition does not dim.
        node.dim =
            node.dim || (!control->IsInteractable() && control->transition != Selectable::Transition::None);
      }
    }
    // Pushed even when hidden, since the children need the state to be hidden too.
    stack_.push_back(node);
    // At alpha 0.004 a full colour comes to about 1 of 255, so fainter objects are skipped.
    if (node.visible && node.alpha > 0.004f) {
      DrawObject(*object, node, viewport, pressed, time);
    }
  }
  painter_.opacity = 1.0f;
}

void UiRenderer::DrawObject(const GameObject& object, const Node& node, const Viewport& viewport,
                            const Selectable* pressed, float time) {
  const auto* rt = object.GetComponent<RectTransform>();
  if (rt == nullptr) {
    return;
  }
  const Rect reference = rt->rect();
  const float s = node.scale * viewport.scale;
  // The node's scale and offset apply first, in reference units, then the viewport's. For x 100,
  // node scale 0.5, offset 50 and a viewport at 20 with scale 2 the result is 20 + (50 + 50) * 2 =
  // 220.
  const Rect px{viewport.x + (reference.x * node.scale + node.offset.x) * viewport.scale,
                viewport.y + (reference.y * node.scale + node.offset.y) * viewport.scale, reference.width * s,
                reference.height * s};
  if (px.width <= 0.5f || px.height <= 0.5f) {
    return;
  }
  ++drawn_;
  painter_.opacity = node.alpha * (node.dim ? kDimmed : 1.0f);
  auto* control = First<Selectable>(object);
  const bool isPressed = control != nullptr && control == pressed;
  const auto* image = First<Image>(object);
  const float radius = CornerRadius(reference, s);
  // The pressed shift goes into body, which the fill and the label follow; field, toggle and
  // slider parts are placed from px and stay put.
  Rect body = px;
  if (isPressed) {
    body.y += 3.0f * s;
  }

  // A fully transparent image paints nothing, and a Button that has one falls through to the
  // default button look.
  if (image != nullptr && image->color.a > 0.0f) {
    Color color = image->color;
    if (node.dim) {
      color = Color::Lerp(color, theme::Grey(color), 0.6f);
    }
    if (isPressed) {
      color = theme::Scaled(color, 0.82f);
    }
    // The shadow is painted before the fill that covers most of it. A pressed control has none, so
    // it seems to sink.
    if (control != nullptr && !isPressed && !FillsCanvas(reference)) {
      painter_.FillRoundedRect({px.x, px.y + 6.0f * s, px.width, px.height}, radius, theme::Shadow);
    }
    Rect fill = body;
    // Fills from the left: an amount of 0.25 leaves 50 of 200 pixels.
    if (image->type == Image::Type::Filled) {
      fill.width *= std::clamp(image->fillAmount, 0.0f, 1.0f);
    }
    // When PaintIcon returns false for the sprite, the plain rounded rectangle is drawn instead.
    const bool icon = !image->sprite.empty() && PaintIcon(painter_, image->sprite, fill, color);
    if (!icon) {
      painter_.FillRoundedRect(fill, radius, theme::Lighter(color, 0.12f), theme::Scaled(color, 0.9f));
    }
  } else if (control != nullptr && dynamic_cast<const Button*>(control) != nullptr) {
    Color color = node.dim ? theme::Grey(theme::Accent) : theme::Accent;
    if (isPressed) {
      color = theme::Scaled(color, 0.82f);
    } else {
      painter_.FillRoundedRect({px.x, px.y + 6.0f * s, px.width, px.height}, radius, theme::Shadow);
    }
    painter_.FillRoundedRect(body, radius, theme::Lighter(color, 0.15f), theme::AccentDark);
  }

  if (const auto* field = dynamic_cast<const InputField*>(control)) {
    const bool focused = UI::focused() == field;
    if (image == nullptr) {
      painter_.FillRoundedRect(px, 14.0f * s, theme::Paper);
    }
    painter_.StrokeRoundedRect(px, 14.0f * s, (focused ? 4.0f : 2.0f) * s,
                               focused ? theme::Accent : theme::Border);
    const auto* label = First<Text>(object);
    const bool empty = field->text.empty();
    TextStyle style;
    // Only the viewport's scale goes in here; the animation's scale is handed to the text
    // renderer's Draw.
    style.pixelSize = (label != nullptr ? label->fontSize : 44) * viewport.scale;
    style.alignment = TextAnchor::MiddleLeft;
    // Tags typed by the player show as plain characters.
    style.richText = false;
    style.wrap = false;
    style.color = empty ? theme::Muted : theme::Ink;
    style.italic = empty;
    const float pad = 24.0f * s;
    const Rect box{px.x + pad, px.y, px.width - 2 * pad, px.height};
    const std::string& shown = empty ? field->placeholder : field->text;
    // Typed text keeps its size and scrolls: a line longer than the field shows its
    // end, where the caret is.
    style.shrinkToFit = empty;
    Vector2 size{};
    if (!shown.empty()) {
      const Rect wide{box.x, box.y, 1 << 20, box.height};
      const Vector2 whole = text_.Measure(shown, style, empty ? box : wide);
      // The excess over the box, less 6 units kept for the caret, moves the layout box left, and
      // the clip hides the start. With s at 1, a box of 300 and text of 350 the shift is 56, so
      // the text ends at 294 and the caret covers 297 to 300.
      const float overflow = std::max(0.0f, whole.x - (box.width - 6.0f * s));
      const Rect laid{box.x - overflow, box.y, overflow > 0.0f ? whole.x + 1.0f : box.width, box.height};
      painter_.SetClip(&box);
      size = text_.Draw(painter_, shown, style, laid, node.scale);
      painter_.SetClip(nullptr);
      texts_.push_back({&object,
                        box,
                        {std::min(size.x, box.width), size.y},
                        static_cast<float>(text_.FittedPixelSize(shown, style, laid))});
      // From here size.x is where the text ends inside the box, which is where the caret goes.
      size.x -= overflow;
    }
    // The caret shows for the first 0.6 of each second; over a placeholder it stands at the start.
    if (focused && std::fmod(time, 1.0f) < 0.6f) {
      const float x = box.x + (empty ? 0.0f : size.x) + 3.0f * s;
      const float h = style.pixelSize * 1.1f * node.scale;
      painter_.FillRect({x, px.y + (px.height - h) * 0.5f, 3.0f * s, h}, theme::Accent);
    }
    return;  // its own text is the field's
  }
  if (const auto* toggle = dynamic_cast<const Toggle*>(control)) {
    const float side = std::min(px.height * 0.8f, 84.0f * s);
    const Rect box{px.x + 8.0f * s, px.y + (px.height - side) * 0.5f, side, side};
    painter_.FillRoundedRect(box, side * 0.22f, toggle->isOn ? theme::Accent : theme::Paper);
    painter_.StrokeRoundedRect(box, side * 0.22f, 3.0f * s, toggle->isOn ? theme::AccentDark : theme::Border);
    if (toggle->isOn) {
      // The tick is two strokes that meet at b, placed as fractions of the side so it scales with
      // the box.
      const Vector2 a{box.x + side * 0.22f, box.y + side * 0.52f};
      const Vector2 b{box.x + side * 0.43f, box.y + side * 0.74f};
      const Vector2 c{box.x + side * 0.80f, box.y + side * 0.28f};
      painter_.Line(a, b, side * 0.13f, theme::Paper);
      painter_.Line(b, c, side * 0.13f, theme::Paper);
    }
  }
  if (const auto* slider = dynamic_cast<const Slider*>(control)) {
    const float v = slider->normalizedValue();
    const float r = px.height * 0.5f;
    if (image == nullptr) {
      painter_.FillRoundedRect(px, r, theme::WithAlpha(theme::Ink, 0.25f));
    }
    // Both halves give Warn at 0.5, so the colour does not jump: 0.25 is midway between Bad and
    // Warn, 0.75 midway between Warn and Good.
    const Color fill = v > 0.5f ? Color::Lerp(theme::Warn, theme::Good, (v - 0.5f) * 2.0f)
                                : Color::Lerp(theme::Bad, theme::Warn, v * 2.0f);
    const Rect bar{px.x + 3.0f * s, px.y + 3.0f * s, std::max(0.0f, (px.width - 6.0f * s) * v),
                   px.height - 6.0f * s};
    if (bar.width > 1.0f) {
      painter_.FillRoundedRect(bar, bar.height * 0.5f, theme::Lighter(fill, 0.25f), fill);
    }
  }
  if (const auto* text = First<Text>(object); text != nullptr && !text->text.empty()) {
    const TextStyle style = StyleOf(*text, viewport.scale, text->color);
    // Lay out at the unscaled size and scale the picture, so an animation does not re-render it.
    const Vector2 centre = body.center();
    // Shares body's centre, so the picture drawn at node.scale lands on body, pressed shift
    // included.
    const Rect unscaled{centre.x - reference.width * viewport.scale * 0.5f,
                        centre.y - reference.height * viewport.scale * 0.5f, reference.width * viewport.scale,
                        reference.height * viewport.scale};
    const Vector2 size = text_.Draw(painter_, text->text, style, unscaled, node.scale);
    texts_.push_back(
        {&object, unscaled, size, static_cast<float>(text_.FittedPixelSize(text->text, style, unscaled))});
  }
  if (const auto* video = First<VideoPlayer>(object); video != nullptr) {
    // Listed even when no painter is set, so shownVideos() still reports the player.
    videos_.push_back(video);
    if (videoPainter_) {
      videoPainter_(painter_, *video, px);
    }
  }
}

// Sine and cosine are mapped from -1..1 to a blend of 0..1. Their different rates let the two
// colours drift apart, and the same video time gives the same gradient.
void PaintDefaultVideo(Painter& painter, const VideoPlayer& video, const Rect& area) {
  const float t = static_cast<float>(video.time());
  const Color a = Color::Lerp(theme::Accent, theme::Warn, 0.5f + 0.5f * std::sin(t * 0.7f));
  const Color b = Color::Lerp(theme::AccentDark, theme::Ink, 0.5f + 0.5f * std::cos(t * 0.5f));
  painter.FillRect(area, Color::black());
  painter.FillRoundedRect(area, 0.0f, a, b);
  // Without a frame count there is nothing to divide by, so the bar is left out. Frame 30 of 120
  // fills a quarter of the width.
  if (video.frameCount > 0) {
    const float progress = std::clamp(static_cast<float>(video.frame) / video.frameCount, 0.0f, 1.0f);
    painter.FillRect({area.x, area.y + area.height - 8, area.width * progress, 8}, theme::Paper);
  }
}

}  // namespace engine::sdl
