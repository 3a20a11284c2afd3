#pragma once
// The pizza box's print as the tracker's reference picture, 4.4 units wide as the game has it.
#include "engine/ar/BoxPrint.h"
#include "engine/ar/ReferenceImage.h"

namespace artest {

inline const engine::ar::ReferenceImage& Print() {
  static const engine::ar::ReferenceImage print{"PizzaBoxTop", engine::ar::BoxPrint::Reference(), 4.4f};
  return print;
}

}  // namespace artest
