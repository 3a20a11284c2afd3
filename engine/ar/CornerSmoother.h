#pragma once
// Steadies a tracked picture's corners from frame to frame with a One Euro filter on
// each coordinate: while the box stands still the detector's pixel or two of jitter
// is smoothed away (a low cut-off), and when it moves the cut-off rises with its
// speed, so the runners keep up with the box without lagging behind it. What is left
// of the jitter is held in a dead zone: a corner moves only when the filtered one has
// gone more than `stillPixels` from it, and then follows it that far behind.

#include <array>

#include "engine/Vector2.h"

namespace engine::ar {

class CornerSmoother {
 public:
  struct Settings {
    float minCutoff = 0.5f;         // Hz, when still
    float beta = 0.02f;             // cut-off rise per pixel a second of speed
    float derivativeCutoff = 1.0f;  // Hz, for the speed itself
    float stillPixels = 0.6f;       // the dead zone's radius
  };

  CornerSmoother() = default;
  explicit CornerSmoother(Settings settings) : settings_(settings) {}

  // Starts again from these corners (the picture has just been found).
  void Reset(const std::array<Vector2, 4>& corners, double seconds);
  // The steadied corners after a new measurement at `seconds`.
  const std::array<Vector2, 4>& Filter(const std::array<Vector2, 4>& corners, double seconds);
  const std::array<Vector2, 4>& corners() const { return held_; }

 private:
  Settings settings_;
  std::array<Vector2, 4> value_{};  // the filter's
  std::array<Vector2, 4> held_{};   // what is shown
  std::array<Vector2, 4> speed_{};
  double last_ = 0.0;
};

}  // namespace engine::ar
