#pragma once
// The pieces scene 0's screens are built from (objects placed by the rects of
// InterfaceStyle), and the looks of the panels that are not a plain PanelLook.
// Used by the Interface*Screen(s).cpp files only.

#include <memory>
#include <string_view>

#include "engine/Color.h"
#include "engine/Text.h"
#include "scenes/InterfaceLayout.h"
#include "scenes/InterfaceStyle.h"

namespace engine {
class Image;
class InputField;
class RectTransform;
}  // namespace engine

namespace scenes::build {

using engine::GameObject;
using engine::TextAnchor;

engine::RectTransform& Place(GameObject& object, const LayoutRect& rect);
GameObject& Node(GameObject& parent, std::string_view name, const LayoutRect& rect);
engine::Image& Box(GameObject& parent, std::string_view name, const BoxStyle& style,
                   bool catchesTaps = false);
// A picture drawn from shapes (engine/sdl/Icons), in its own colours.
engine::Image& Icon(GameObject& parent, std::string_view name, const LayoutRect& rect,
                    std::string_view sprite);
engine::Text& Label(GameObject& parent, std::string_view name, const LabelStyle& style,
                    TextAnchor anchor = TextAnchor::MiddleCenter, std::string_view text = {});
// A button with a coloured face.
engine::Button& Button(GameObject& parent, std::string_view name, const BoxStyle& face);
// A label filling the button.
engine::Text& Caption(engine::Button& button, std::string_view name, const TextStyle& style,
                      std::string_view text = {});
// A button with a label filling it that never changes (a glyph, or a language's own name).
engine::Button& FixedTextButton(GameObject& parent, std::string_view name, const BoxStyle& face,
                                std::string_view labelName, const TextStyle& style, std::string_view text);
// A button with a caption filling it that the language file writes later; `caption`
// receives its label.
engine::Button& CaptionedButton(GameObject& parent, std::string_view name, const BoxStyle& face,
                                std::string_view captionName, const TextStyle& style, engine::Text*& caption);
// A drawer button in slot `slot` (from the top): its picture above its caption
// (when `caption` is given, it receives the caption's label).
engine::Button& DrawerButton(GameObject& drawer, std::string_view name, int slot, std::string_view sprite,
                             std::string_view captionName, engine::Text** caption,
                             engine::Color face = InterfaceStyle::Round);
// A canvas of its own: a root with a canvas group that the sound controller's
// click lock (and, for three of them, the screen controller) switches.
GameObject& CanvasRoot(std::string_view name, InterfaceCanvas order, engine::CanvasGroup** group);
// A panel: a face, its animator with the given look, and a gate that keeps its
// controls out of reach while it is hidden.
engine::Animator& Panel(GameObject& parent, std::string_view name, const BoxStyle& face,
                        std::shared_ptr<engine::AnimatorController> look, bool catchesTaps = true);
// A red flash that plays whenever `source` passes through its "Mark" + `trigger` state.
engine::Animator& Mark(GameObject& parent, std::string_view name, const LayoutRect& rect,
                       engine::Animator& source, std::string_view trigger);
// A row of a card: a caption on the left and its value on the right.
void Row(GameObject& card, const RowStyle& style, engine::Text*& caption, std::string_view captionName,
         engine::Text*& value, std::string_view valueName);
// A text input with a white face.
engine::InputField& Field(GameObject& parent, std::string_view name, const BoxStyle& style, int limit);
// A caption that no language-file key covers, in the current language.
void Bilingual(engine::Text& label, std::string_view russian, std::string_view english);

// The menu's look: a panel shown at first whose drawer of extra buttons opens
// ("ButtonOn", state "Drawer") and closes ("ButtonOff") while the menu shows.
std::shared_ptr<engine::AnimatorController> MenuLook();
// A mark flashes in and stays a moment (InterfaceStyle::MarkSeconds).
std::shared_ptr<engine::AnimatorController> MarkLook();
// The loading indicator breathes while it is shown.
std::shared_ptr<engine::AnimatorController> PulseLook();

}  // namespace scenes::build
