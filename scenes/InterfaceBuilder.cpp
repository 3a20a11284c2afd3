/*
 * Creates the objects of scene 0's screens and puts their components on them, working from style
 * rects. Node is the base step: it makes a named child and Place gives it its rect, after which
 * the other helpers add an image, text, button, input field or animator. The larger helpers are
 * built from the smaller ones, as DrawerButton is from Button, Icon and Label. CanvasRoot and
 * Caption go around Node because their rects stretch instead of being placed. Results come back as
 * references or through out parameters, which the screen builders store in UIController and
 * InterfaceButtons.
 */
#include "scenes/InterfaceBuilder.h"

#include <string>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "screens/BilingualText.h"
#include "screens/PanelGate.h"
#include "screens/StateMirror.h"

namespace scenes::build {

using S = InterfaceStyle;

engine::RectTransform& Place(GameObject& object, const LayoutRect& r) {
  auto& rect = object.AddComponent<engine::RectTransform>();
  // Anchors and pivot share one corner, so the position is the offset from the parent's corner and
  // sizeDelta is the full size.
  rect.anchorMin = rect.anchorMax = rect.pivot = {0.0f, 0.0f};
  rect.anchoredPosition = {r.x, r.y};
  rect.sizeDelta = {r.w, r.h};
  return rect;
}

// The returned object already has its RectTransform, so callers add only their other components.
GameObject& Node(GameObject& parent, std::string_view name, const LayoutRect& rect) {
  GameObject& object = GameObject::Create(std::string(name), parent);
  Place(object, rect);
  return object;
}

engine::Image& Box(GameObject& parent, std::string_view name, const BoxStyle& style, bool catchesTaps) {
  auto& image = Node(parent, name, style.rect).AddComponent<engine::Image>();
  image.color = style.color;
  // Off unless the caller asks, so a decorative box leaves taps to what lies beneath; the error
  // panel's dim layer passes true to stop them.
  image.raycastTarget = catchesTaps;
  return image;
}

engine::Image& Icon(GameObject& parent, std::string_view name, const LayoutRect& rect,
                    std::string_view sprite) {
  // Box is called without catchesTaps, so a picture laid on a button does not take the button's
  // taps.
  engine::Image& image = Box(parent, name, {rect, S::Light});
  image.sprite = std::string(sprite);
  return image;
}

engine::Text& Label(GameObject& parent, std::string_view name, const LabelStyle& style, TextAnchor anchor,
                    std::string_view text) {
  auto& label = Node(parent, name, style.rect).AddComponent<engine::Text>();
  label.fontSize = style.size;
  label.color = style.color;
  label.alignment = anchor;
  label.text = std::string(text);
  return label;
}

engine::Button& Button(GameObject& parent, std::string_view name, const BoxStyle& face) {
  GameObject& object = Node(parent, name, face.rect);
  object.AddComponent<engine::Image>().color = face.color;
  return object.AddComponent<engine::Button>();
}

engine::Text& Caption(engine::Button& button, std::string_view name, const TextStyle& style,
                      std::string_view text) {
  // The label is a child of the button with a stretched rect, so it needs no rect of its own in
  // the style. Its alignment stays at the text component's default.
  auto& label = GameObject::Create(std::string(name), button.gameObject()).AddComponent<engine::Text>();
  label.gameObject().AddComponent<engine::RectTransform>().Stretch();
  label.fontSize = style.size;
  label.color = style.color;
  label.text = std::string(text);
  return label;
}

engine::Button& FixedTextButton(GameObject& parent, std::string_view name, const BoxStyle& face,
                                std::string_view labelName, const TextStyle& style, std::string_view text) {
  engine::Button& button = Button(parent, name, face);
  Caption(button, labelName, style, text);
  return button;
}

engine::Button& CaptionedButton(GameObject& parent, std::string_view name, const BoxStyle& face,
                                std::string_view captionName, const TextStyle& style,
                                engine::Text*& caption) {
  engine::Button& button = Button(parent, name, face);
  // The label starts empty. The caller's pointer is how it is reached later, and it does not own
  // the label.
  caption = &Caption(button, captionName, style);
  return button;
}

engine::Button& DrawerButton(GameObject& drawer, std::string_view name, int slot, std::string_view sprite,
                             std::string_view captionName, engine::Text** caption, engine::Color face) {
  // Slot 0 sits at DrawerFirstSlot and slot 2 two steps on from it. The slot is not checked
  // against a range.
  const LayoutRect rect{S::DrawerButtonX, S::DrawerFirstSlot + static_cast<float>(slot) * S::DrawerSlotStep,
                        S::DrawerButtonWidth, S::DrawerButtonHeight};
  engine::Button& button = Button(drawer, name, {rect, face});
  // A null caption picks the icon-only form: captionName goes unused and the icon is centred both
  // ways. With a button 100 wide and an icon side of 40, for example, x is (100 - 40) / 2 = 30.
  const bool captioned = caption != nullptr;
  const float side = captioned ? S::DrawerCaptionedIconSide : S::DrawerIconSide;
  Icon(button.gameObject(), std::string(name) + "Icon",
       {(S::DrawerButtonWidth - side) / 2,
        captioned ? S::DrawerCaptionedIconY : (S::DrawerButtonHeight - side) / 2, side, side},
       sprite);
  if (captioned) {
    *caption = &Label(button.gameObject(), captionName, {S::DrawerCaption, S::CaptionSize, S::Light});
  }
  return button;
}

GameObject& CanvasRoot(std::string_view name, InterfaceCanvas order, engine::CanvasGroup** group) {
  // Created without a parent, so each canvas is a root. The enum's value becomes the sorting
  // order, and group is written without a check, so it must not be null.
  GameObject& root = GameObject::Create(std::string(name));
  root.AddComponent<engine::Canvas>().sortingOrder = static_cast<int>(order);
  root.AddComponent<engine::RectTransform>().Stretch();
  *group = &root.AddComponent<engine::CanvasGroup>();
  return root;
}

engine::Animator& Panel(GameObject& parent, std::string_view name, const BoxStyle& face,
                        std::shared_ptr<engine::AnimatorController> look, bool catchesTaps) {
  GameObject& object = Node(parent, name, face.rect);
  auto& image = object.AddComponent<engine::Image>();
  image.color = face.color;
  // When true, the face itself takes taps that miss the panel's controls; the connection blocker
  // passes false and leaves them to its own button.
  image.raycastTarget = catchesTaps;
  auto& animator = object.AddComponent<engine::Animator>(std::move(look));
  object.AddComponent<engine::CanvasGroup>();
  object.AddComponent<screens::PanelGate>();
  return animator;
}

engine::Animator& Mark(GameObject& parent, std::string_view name, const LayoutRect& rect,
                       engine::Animator& source, std::string_view trigger) {
  GameObject& object = Node(parent, name, rect);
  auto& image = object.AddComponent<engine::Image>();
  image.color = S::Bad;
  // The flash may cover controls, so it must not take their taps.
  image.raycastTarget = false;
  auto& animator = object.AddComponent<engine::Animator>(MarkLook());
  auto& mirror = object.AddComponent<screens::StateMirror>();
  mirror.source = &source;
  // The state name is joined from the trigger: "attention" gives "Markattention", which must match
  // a state of the source for the flash to play. The source is held by plain pointer and has to
  // outlive the mark.
  mirror.rules.push_back({"Mark" + std::string(trigger), "on"});
  return animator;
}

void Row(GameObject& card, const RowStyle& style, engine::Text*& caption, std::string_view captionName,
         engine::Text*& value, std::string_view valueName) {
  // The margin is taken off both sides before the split. With a card 500 wide, a margin of 20 and
  // a caption share of 0.5, inner is 460 and split 230, so the caption starts at 20 and the value
  // at 250.
  const float inner = style.cardWidth - 2 * S::Margin;
  const float split = inner * S::RowCaptionShare;
  caption = &Label(card, captionName, {{S::Margin, style.y, split, style.height}, S::BodySize, style.caption},
                   TextAnchor::MiddleLeft);
  value = &Label(
      card, valueName,
      {{S::Margin + split, style.y, inner * S::RowValueShare, style.height}, S::ValueSize, style.value},
      TextAnchor::MiddleRight);
}

engine::InputField& Field(GameObject& parent, std::string_view name, const BoxStyle& style, int limit) {
  GameObject& object = Node(parent, name, style.rect);
  object.AddComponent<engine::Image>().color = style.color;
  auto& field = object.AddComponent<engine::InputField>();
  field.characterLimit = limit;
  return field;
}

void Bilingual(engine::Text& label, std::string_view russian, std::string_view english) {
  // No text is written here. The component sits on the label's own object and keeps its own copies
  // of both strings, so the views need only last for this call.
  auto& texts = label.gameObject().AddComponent<screens::BilingualText>();
  texts.label = &label;
  texts.russian = std::string(russian);
  texts.english = std::string(english);
}

}  // namespace scenes::build
