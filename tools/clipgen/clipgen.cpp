// Makes the game's sounds: one menu track, three game tracks, five effects and the
// soundtrack of the reward video, as 16-bit mono WAV files.
//
//   zumi-clipgen OUTPUT_DIR
//
// Everything is synthesised from a fixed seed, so every build makes the same bytes.
// Tracks are whole bars long and end in silence, so they loop without a click.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include "Synth.h"

namespace {

using namespace clipgen;

// ---- Music ---------------------------------------------------------------------------

// One loop of a track: a chord per bar, a bass line, a melody on a grid of eighths and
// a drum pattern. Notes are MIDI numbers; 0 in a melody is a rest.
struct Track {
  double bpm;
  int root;                              // MIDI note of the key
  std::vector<std::array<int, 3>> bars;  // chord tones relative to the root, one chord a bar
  std::vector<int> melody;               // eighth notes relative to root + 12; 0 rests; -99 holds
  Wave lead;
  Wave pad;
  bool drums;
  bool halfTimeDrums;
  std::uint32_t seed;
};

Buffer Render(const Track& track) {
  const double beat = 60.0 / track.bpm;
  const double bar = beat * 4;
  const int barCount = static_cast<int>(track.bars.size());
  Buffer out(static_cast<std::size_t>(Samples(bar * barCount)), 0.0f);
  Noise noise(track.seed);

  const Envelope pad{0.15, 0.4, 0.7, 0.3};
  const Envelope bass{0.005, 0.15, 0.5, 0.05};
  const Envelope lead{0.01, 0.12, 0.55, 0.06};

  for (int b = 0; b < barCount; ++b) {
    const double at = b * bar;
    const auto& chord = track.bars[static_cast<std::size_t>(b)];
    for (int tone : chord) {
      AddTone(out, at, bar, NoteHz(track.root + tone), 0.08, track.pad, pad, 0.002);
    }
    // Bass: root of the chord on beats 1 and 3, the fifth above on the off-beats before them.
    const int bassNote = track.root - 12 + chord[0];
    for (int q = 0; q < 4; ++q) {
      const int note = (q % 2 == 0) ? bassNote : bassNote + 7;
      AddTone(out, at + q * beat, beat * 0.9, NoteHz(note), 0.22, Wave::Triangle, bass);
    }
    if (track.drums) {
      for (int q = 0; q < 4; ++q) {
        const double t = at + q * beat;
        if (q == 0 || (!track.halfTimeDrums && q == 2)) AddKick(out, t, 0.5);
        if (q == 1 || q == 3) AddNoiseBurst(out, noise, t, 0.18, 0.16, 18.0, 0.3);  // snare
        AddNoiseBurst(out, noise, t, 0.05, 0.06, 60.0, 0.9);                        // hat
        AddNoiseBurst(out, noise, t + beat / 2, 0.04, 0.04, 70.0, 0.9);
      }
    }
  }

  // Melody over the whole loop, eighth notes; -99 lengthens the note before it.
  const double eighth = beat / 2;
  const std::size_t steps = track.melody.size();
  for (std::size_t i = 0; i < steps; ++i) {
    const int note = track.melody[i];
    if (note == 0 || note == -99) continue;
    std::size_t length = 1;
    while (i + length < steps && track.melody[i + length] == -99) ++length;
    AddTone(out, static_cast<double>(i) * eighth, eighth * static_cast<double>(length) * 0.95,
            NoteHz(track.root + 12 + note), 0.16, track.lead, lead, 0.003);
  }
  Finish(out, 0.8f);
  return out;
}

constexpr int H = -99;  // hold

// The menu: calm, in C major, no drums.
Track MenuTrack() {
  return {88,
          60,
          {{0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}, {0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}},
          {7, H, 4, H, 5, 4, 2, H, 0, H, 2, 4, 0, H, H, H, 5, H, 4, H, 2, H, 0, H, 2, H, H, H, 0, 0, 0, 0,
           7, H, 9, 7, 5, H, 4, H, 4, H, 5, 7, 4, H, 0, H, 5, H, 7, 5, 4, H, 2, H, 0, H, H, H, 0, 0, 0, 0},
          Wave::Bell,
          Wave::Sine,
          false,
          false,
          11};
}

// Game track one: bright and quick, in F major.
Track GameTrackOne() {
  return {140,
          65,
          {{0, 4, 7}, {5, 9, 12}, {-3, 0, 4}, {7, 11, 14}, {0, 4, 7}, {5, 9, 12}, {7, 11, 14}, {0, 4, 7}},
          {0,  4, 7, 4, 9,  7,  4,  0,  5,  9, 12, 9, 5, H,  0,  0, -3, 0, 4, 0, 7,  4,
           0,  0, 7, H, 11, H,  14, H,  11, 7, 0,  4, 7, 12, 11, 7, 4,  H, 5, 9, 12, 14,
           12, H, 9, 0, 7,  11, 14, 11, 7,  H, 2,  H, 0, H,  H,  H, 0,  0, 0, 0},
          Wave::Square,
          Wave::Triangle,
          true,
          false,
          21};
}

// Game track two: driving, in A minor.
Track GameTrackTwo() {
  return {150,
          57,
          {{0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}, {-5, -1, 2}, {0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}, {-5, -1, 2}},
          {12, 0, 10, 0, 7,  0,  10, 12, 8,  H, 7,  H,  3,  H,  0,  0, 10, H, 9, 10, 14, H,
           10, H, 7,  H, 11, H,  14, H,  0,  0, 12, 15, 14, 12, 10, H, 7,  H, 8, 7,  8,  10,
           12, H, 8,  H, 10, 12, 14, 12, 10, H, 9,  H,  7,  H,  H,  H, 0,  0, 0, 0},
          Wave::Pluck,
          Wave::Square,
          true,
          false,
          31};
}

// Game track three: bouncy half-time groove, in D major.
Track GameTrackThree() {
  return {128,
          62,
          {{0, 4, 7}, {7, 11, 14}, {9, 12, 16}, {5, 9, 12}, {0, 4, 7}, {7, 11, 14}, {5, 9, 12}, {7, 11, 14}},
          {0,  0, 4,  H, 7,  H, 9,  7, 11, H, 7, H, 4, H, 2,  H, 9,  H, 12, H, 16, H,
           12, 9, 5,  H, 9,  H, 12, H, 0,  0, 4, 7, 4, 7, 12, H, 11, 9, 7,  H, 11, H,
           14, H, 11, H, 12, H, 9,  H, 5,  H, 4, 2, 7, H, H,  H, 0,  0, 0,  0},
          Wave::Triangle,
          Wave::Sine,
          true,
          true,
          41};
}

// The reward video's soundtrack: a 32-second jingle, two phrases of a cheerful theme.
Buffer RewardVideo() {
  Track jingle{
      120,
      67,
      {{0, 4, 7}, {5, 9, 12}, {7, 11, 14}, {0, 4, 7}, {-3, 0, 4}, {5, 9, 12}, {7, 11, 14}, {0, 4, 7}},
      {0,  4, 7,  H, 12, H, 7,  H,  9,  H, 5, H, 9,  12, H, H, 11, H, 7, H, 2,  7,
       11, H, 12, H, H,  H, 0,  0,  0,  0, 4, H, 0,  4,  9, H, 4,  H, 5, 9, 12, H,
       9,  H, 5,  H, 7,  H, 11, 14, 11, H, 7, H, 12, H,  H, H, 0,  0, 0, 0},
      Wave::Bell,
      Wave::Triangle,
      true,
      true,
      51};
  Buffer phrase = Render(jingle);  // 16 s
  Buffer out = phrase;
  out.insert(out.end(), phrase.begin(), phrase.end());
  return out;
}

// ---- Effects -------------------------------------------------------------------------

// A right answer: a quick rising major arpeggio on a bell.
Buffer CorrectAnswer() {
  Buffer out(static_cast<std::size_t>(Samples(0.7)), 0.0f);
  const Envelope env{0.004, 0.1, 0.6, 0.12};
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    const double start = i * 0.07;
    AddTone(out, start, 0.7 - start, NoteHz(notes[i]), 0.3, Wave::Bell, env);
  }
  Finish(out, 0.85f);
  return out;
}

// A wrong answer: two falling, buzzy low notes.
Buffer IncorrectAnswer() {
  Buffer out(static_cast<std::size_t>(Samples(0.65)), 0.0f);
  const Envelope env{0.01, 0.05, 0.8, 0.08};
  AddTone(out, 0.0, 0.25, NoteHz(55), 0.4, Wave::Square, env, 0.01);
  AddTone(out, 0.25, 0.4, NoteHz(50), 0.4, Wave::Square, env, 0.02);
  Finish(out, 0.6f);
  return out;
}

// The crash: a dark noise burst over a heavy thump and a few rattling debris hits.
Buffer Crash() {
  Buffer out(static_cast<std::size_t>(Samples(1.3)), 0.0f);
  Noise noise(61);
  AddKick(out, 0.0, 1.0);
  AddNoiseBurst(out, noise, 0.0, 1.3, 0.9, 4.0, 0.15);
  AddNoiseBurst(out, noise, 0.0, 0.5, 0.5, 9.0, 0.95);
  for (int i = 0; i < 7; ++i) {
    const double at = 0.12 + 0.11 * i + 0.04 * noise.Unit();
    AddNoiseBurst(out, noise, at, 0.08, 0.35 * std::exp(-i * 0.3), 40.0, 0.6);
  }
  Finish(out, 0.9f);
  return out;
}

// Applause: hundreds of short claps at random moments, swelling and then dying away.
Buffer Applause() {
  const double length = 3.5;
  Buffer out(static_cast<std::size_t>(Samples(length)), 0.0f);
  Noise noise(71);
  const int claps = 420;
  for (int i = 0; i < claps; ++i) {
    // More claps early on: square the uniform draw.
    const double u = noise.Unit();
    const double at = (length - 0.15) * u * u * 0.6 + (length - 0.15) * 0.4 * noise.Unit();
    const double loudness = 0.25 + 0.25 * noise.Unit();
    const double fade = std::max(0.15, 1.0 - at / length);
    AddNoiseBurst(out, noise, at, 0.06, loudness * fade, 55.0 + 30.0 * noise.Unit(),
                  0.35 + 0.4 * noise.Unit());
  }
  Finish(out, 0.75f);
  return out;
}

// The interface click: a short high blip with a tick of noise on top.
Buffer Click() {
  Buffer out(static_cast<std::size_t>(Samples(0.09)), 0.0f);
  Noise noise(81);
  const Envelope env{0.001, 0.02, 0.2, 0.04};
  AddTone(out, 0.0, 0.09, 1800.0, 0.5, Wave::Sine, env);
  AddTone(out, 0.0, 0.05, 2700.0, 0.2, Wave::Sine, env);
  AddNoiseBurst(out, noise, 0.0, 0.015, 0.3, 300.0, 0.9);
  Finish(out, 0.7f);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zumi-clipgen OUTPUT_DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::cerr << "zumi-clipgen: cannot create " << dir << ": " << error.message() << '\n';
    return 1;
  }

  struct Clip {
    const char* file;
    Buffer (*make)();
  };
  const Clip clips[] = {
      {"Menu.wav", [] { return Render(MenuTrack()); }},
      {"Game1.wav", [] { return Render(GameTrackOne()); }},
      {"Game2.wav", [] { return Render(GameTrackTwo()); }},
      {"Game3.wav", [] { return Render(GameTrackThree()); }},
      {"CorrectAnswer.wav", CorrectAnswer},
      {"IncorrectAnswer.wav", IncorrectAnswer},
      {"Crash.wav", Crash},
      {"Applause.wav", Applause},
      {"Click.wav", Click},
      {"RewardVideo.wav", RewardVideo},
  };
  for (const Clip& clip : clips) {
    const std::filesystem::path path = dir / clip.file;
    if (!WriteWav(path, clip.make())) {
      std::cerr << "zumi-clipgen: cannot write " << path << '\n';
      return 1;
    }
  }
  return 0;
}
