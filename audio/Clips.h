#pragma once
// The game's own sounds, made at build time by tools/clipgen into <build>/assets/Sounds/.
// A clip's name is its path under an assets folder without the ".wav"; the audio
// backend finds the file.

#include <string_view>

#include "engine/AudioClip.h"

namespace audio::clips {

inline constexpr std::string_view Menu = "Sounds/Menu";
inline constexpr std::string_view Game1 = "Sounds/Game1";
inline constexpr std::string_view Game2 = "Sounds/Game2";
inline constexpr std::string_view Game3 = "Sounds/Game3";
inline constexpr std::string_view CorrectAnswer = "Sounds/CorrectAnswer";
inline constexpr std::string_view IncorrectAnswer = "Sounds/IncorrectAnswer";
inline constexpr std::string_view Crash = "Sounds/Crash";
inline constexpr std::string_view Applause = "Sounds/Applause";
inline constexpr std::string_view Click = "Sounds/Click";
// The reward video's soundtrack: 32 s, longer than the 25 s of a full view.
inline constexpr std::string_view RewardVideo = "Sounds/RewardVideo";
inline constexpr float RewardVideoSeconds = 32.0f;

inline engine::AudioClip Clip(std::string_view name) { return engine::AudioClip{std::string(name), 0.0f}; }

}  // namespace audio::clips
