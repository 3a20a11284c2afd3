#pragma once
// The synthesiser's building blocks: oscillators, envelopes, noise, drums, and the WAV
// writer. Deterministic: the same input makes the same samples on every machine.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <vector>

namespace clipgen {

constexpr int SampleRate = 22050;
constexpr double Pi = std::numbers::pi;

using Buffer = std::vector<float>;

// A small deterministic generator (xorshift32): the same noise on every machine.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
  float Next() {  // uniform in [-1, 1]
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }
  float Unit() { return (Next() + 1.0f) * 0.5f; }  // uniform in [0, 1]

 private:
  std::uint32_t state_;
};

int Samples(double seconds);

double NoteHz(int midi);

// Attack, decay to a sustain level, release at the end of the note.
struct Envelope {
  double attack = 0.01;
  double decay = 0.1;
  double sustain = 0.6;
  double release = 0.08;

  double At(double t, double length) const {
    double level;
    if (t < attack) {
      level = t / attack;
    } else if (t < attack + decay) {
      level = 1.0 - (1.0 - sustain) * (t - attack) / decay;
    } else {
      level = sustain;
    }
    const double untilEnd = length - t;
    if (untilEnd < release) level *= std::max(0.0, untilEnd / release);
    return level;
  }
};

enum class Wave { Sine, Triangle, Square, Bell, Pluck };

double Oscillator(Wave wave, double phase);  // phase in cycles

void AddTone(Buffer& out, double start, double length, double hz, double gain, Wave wave, const Envelope& env,
             double vibrato = 0);

// A kick: a sine that falls from 150 Hz to 50 Hz.
void AddKick(Buffer& out, double start, double gain);

// A burst of noise through a one-pole filter: hats (bright) and snares, claps, crashes (darker).
void AddNoiseBurst(Buffer& out, Noise& noise, double start, double length, double gain, double decayPerSecond,
                   double brightness);

// Scales the buffer so its loudest sample sits at `peak`, and fades the last few
// milliseconds to zero so a loop or a cut never clicks.
void Finish(Buffer& out, float peak);

// Writes 16-bit mono PCM at SampleRate; false when the file cannot be written.
bool WriteWav(const std::filesystem::path& path, const Buffer& samples);

}  // namespace clipgen
