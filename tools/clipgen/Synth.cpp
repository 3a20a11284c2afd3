/*
 * Sounds are mixed by addition: the Add functions sum their samples into a buffer the caller has
 * already sized, so layers may overlap, and whatever runs past its end is dropped. Sums may leave
 * the range -1 to 1 on the way. Finish therefore belongs after the last layer, where it sets the
 * level, and WriteWav comes last, clamping what is still out of range.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace clipgen {

int Samples(double seconds) { return static_cast<int>(std::lround(seconds * SampleRate)); }

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

double Oscillator(Wave wave, double phase) {  // phase in cycles
  // Subtracting the floor wraps negative phases too: -0.25 becomes 0.75.
  const double p = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine:
      return std::sin(2 * Pi * p);
    case Wave::Triangle:
      // Starts at its peak: 1 at phase 0, 0 at 0.25, -1 at 0.5.
      return 4.0 * std::abs(p - 0.5) - 1.0;
    case Wave::Square:  // softened: the first three odd harmonics
      return (std::sin(2 * Pi * p) + std::sin(6 * Pi * p) / 3 + std::sin(10 * Pi * p) / 5) * 0.8;
    case Wave::Bell:
      return std::sin(2 * Pi * p) * 0.7 + std::sin(2 * Pi * 2.0 * p) * 0.2 +
             std::sin(2 * Pi * 3.01 * p) * 0.1;
    case Wave::Pluck:
      return std::sin(2 * Pi * p) * 0.6 + std::sin(4 * Pi * p) * 0.3 + std::sin(6 * Pi * p) * 0.1;
  }
  return 0;
}

void AddTone(Buffer& out, double start, double length, double hz, double gain, Wave wave, const Envelope& env,
             double vibrato) {
  const int first = Samples(start);
  const int count = Samples(length);
  for (int i = 0; i < count; ++i) {
    // A negative start turns into a huge index here, so the whole tone is dropped, not just its
    // early part.
    const std::size_t index = static_cast<std::size_t>(first) + static_cast<std::size_t>(i);
    if (index >= out.size()) break;
    const double t = static_cast<double>(i) / SampleRate;
    const double wobble = vibrato > 0 ? 1.0 + vibrato * std::sin(2 * Pi * 5.5 * t) : 1.0;
    double value = Oscillator(wave, hz * wobble * t);
    // This decay multiplies the envelope, so even a fully sustained note is down to about 5% after
    // one second.
    if (wave == Wave::Pluck || wave == Wave::Bell) value *= std::exp(-3.0 * t);
    out[index] += static_cast<float>(value * gain * env.At(t, length));
  }
}

void AddKick(Buffer& out, double start, double gain) {
  const int first = Samples(start);
  const int count = Samples(0.25);
  double phase = 0;
  for (int i = 0; i < count; ++i) {
    const std::size_t index = static_cast<std::size_t>(first) + static_cast<std::size_t>(i);
    if (index >= out.size()) break;
    const double t = static_cast<double>(i) / SampleRate;
    const double hz = 50.0 + 100.0 * std::exp(-t * 25.0);
    out[index] += static_cast<float>(std::sin(2 * Pi * phase) * std::exp(-t * 12.0) * gain);
    // The pitch changes with each sample, so phase is summed step by step; hz * t would apply the
    // current pitch to all the time already past.
    phase += hz / SampleRate;
  }
}

// Each sample written draws once from the caller's generator, so the order of bursts, and any cut
// at the buffer's end, changes the noise of later ones.
void AddNoiseBurst(Buffer& out, Noise& noise, double start, double length, double gain, double decayPerSecond,
                   double brightness) {
  const int first = Samples(start);
  const int count = Samples(length);
  float low = 0;
  // The lower bound keeps the filter moving: at 0, low would stay 0 and a dark burst would be
  // silent.
  const float alpha = static_cast<float>(std::clamp(brightness, 0.01, 1.0));
  for (int i = 0; i < count; ++i) {
    const std::size_t index = static_cast<std::size_t>(first) + static_cast<std::size_t>(i);
    if (index >= out.size()) break;
    const double t = static_cast<double>(i) / SampleRate;
    const float raw = noise.Next();
    low += alpha * (raw - low);
    const float shaped = brightness > 0.5 ? raw - low : low;  // bright: high-pass; dark: low-pass
    const double fadeIn = std::min(1.0, t / 0.002);
    out[index] += static_cast<float>(shaped * gain * std::exp(-t * decayPerSecond) * fadeIn);
  }
}

void Finish(Buffer& out, float peak) {
  float loudest = 0;
  for (float s : out) loudest = std::max(loudest, std::abs(s));
  // A silent buffer is left alone, which avoids dividing by zero.
  if (loudest > 0) {
    const float scale = peak / loudest;
    for (float& s : out) s *= scale;
  }
  // 110 samples at 22050 Hz, or the whole buffer if shorter; i = 0 sets the very last sample to
  // zero.
  const int tail = std::min<int>(Samples(0.005), static_cast<int>(out.size()));
  for (int i = 0; i < tail; ++i) {
    out[out.size() - 1 - static_cast<std::size_t>(i)] *= static_cast<float>(i) / static_cast<float>(tail);
  }
}

bool WriteWav(const std::filesystem::path& path, const Buffer& samples) {
  std::ofstream file(path, std::ios::binary);
  if (!file) return false;
  // Shifting out the low byte first gives WAV's little-endian order on any host.
  auto u32 = [&file](std::uint32_t v) {
    const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    file.write(bytes, 4);
  };
  auto u16 = [&file](std::uint16_t v) {
    const char bytes[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    file.write(bytes, 2);
  };
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  file.write("RIFF", 4);
  // The size after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data header, then
  // the samples.
  u32(36 + dataBytes);
  file.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(SampleRate);
  u32(SampleRate * 2);
  u16(2);
  u16(16);
  file.write("data", 4);
  u32(dataBytes);
  for (float s : samples) {
    // Clamping first keeps the cast in range: 1.5 becomes 32767, not an overflowed value.
    const auto value = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    u16(static_cast<std::uint16_t>(value));
  }
  return static_cast<bool>(file);
}

}  // namespace clipgen
