#pragma once

namespace shared {

enum StateGame { menu = 0, game = 1, score = 2 };

}  // namespace shared
