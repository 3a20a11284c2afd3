/*
 * Advances a frame counter in unscaled time, carrying the fraction of a frame from update to
 * update so that none of it is lost.
 */
#include "engine/VideoPlayer.h"

#include <cmath>

#include "engine/Time.h"

namespace engine {

void VideoPlayer::Awake() {
  if (playOnAwake) {
    Play();
  }
}

void VideoPlayer::Play() {
  if (clip.empty() || !isActiveAndEnabled() || playing_) {
    return;
  }
  // A clip that played out rests at frameCount, so playing it again starts at 0.
  if (frameCount > 0 && frame >= frameCount) {
    frame = 0;
  }
  playing_ = true;
  carry_ = 0.0;
  started.Raise();
}

void VideoPlayer::Stop() {
  playing_ = false;
  frame = 0;
  carry_ = 0.0;
}

void VideoPlayer::Update(float) {
  if (!playing_) {
    return;
  }
  carry_ += static_cast<double>(Time::unscaledDeltaTime()) * frameRate;
  const double whole = std::floor(carry_);
  carry_ -= whole;
  frame += static_cast<long long>(whole);
  if (frameCount > 0 && frame >= frameCount) {
    if (isLooping) {
      // Keeps the overshoot: frame 103 of 100 goes on at 3.
      frame %= frameCount;
    } else {
      frame = frameCount;
      playing_ = false;
    }
    loopPointReached.Raise();
  }
}

}  // namespace engine
