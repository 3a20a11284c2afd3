#pragma once
// The interface's pictures, drawn from shapes at the size they are shown, so they stay
// sharp in any window. An image whose sprite names one of them shows it, tinted by
// the image's colour.
//
// Names: "Star", "Tprophy" (or "Trophy"), "Attention", "Attempts", "Score", "Pizza",
// "SoundOn", "SoundOff", "Language", "Info", "Rating", "Showcase", "AR", "Menu",
// "Close", "Play", "Check", "Edit", "Update", "Reconnect", "Help".

#include <string_view>

#include "engine/Color.h"
#include "engine/RectTransform.h"

namespace engine::sdl {

class Painter;

// Draws the named picture centred in `area`; false for a name it does not know.
bool PaintIcon(Painter& painter, std::string_view sprite, const Rect& area, Color tint);
// Whether PaintIcon knows the name.
bool IsIcon(std::string_view sprite);

}  // namespace engine::sdl
