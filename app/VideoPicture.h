#pragma once
// The reward video's picture: a pizza turning under the Zumi bird, drawn from the
// player's frame and time, with the clip's progress along the bottom.

#include "engine/RectTransform.h"

namespace engine {
class VideoPlayer;
}
namespace engine::sdl {
class Painter;
}

namespace app {

void PaintRewardVideo(engine::sdl::Painter& painter, const engine::VideoPlayer& video,
                      const engine::Rect& area);

}  // namespace app
