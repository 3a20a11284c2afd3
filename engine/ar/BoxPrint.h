#pragma once
// The print on the pizza box's lid, the picture the AR view looks for: a pizza with
// scattered toppings, the game's name, stars, tiles and a border of uneven stripes.
// It is drawn from code, the same at every size, with texture everywhere, so that
// the tracker finds it from any side; nothing in it repeats, so each part of it is
// told from the others.

#include "engine/CameraPicture.h"

namespace engine::ar {

struct BoxPrint {
  // The lid's print as a square picture `side` pixels wide.
  static CameraPicture Draw(int side);
  // The reference the tracker learns: the print, made smaller the way a camera sees it.
  static CameraPicture Reference(int side = 480);
  // A page to print: A4 portrait at `dpi` (2480 x 3508 at 300), the lid's print
  // 180 mm wide in its middle with cutting marks and a line of instructions.
  static CameraPicture Page(int dpi = 300);
  // The print's side on the page, in millimetres.
  static constexpr float kPrintedMillimetres = 180.0f;
};

}  // namespace engine::ar
