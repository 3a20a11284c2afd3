#pragma once
#include <cstdint>
#include <random>

namespace engine {

// The one shared pseudo-random generator of the game. Seeded for repeatable
// tests and autoplay; every shuffle and pick in the game draws from it.
class Random {
 public:
  static void Seed(std::uint32_t seed) { Generator().seed(seed); }

  // Uniform integer in [min, maxExclusive); min when the range is empty.
  static int Range(int min, int maxExclusive) {
    if (maxExclusive <= min) {
      return min;
    }
    std::uniform_int_distribution<int> pick(min, maxExclusive - 1);
    return pick(Generator());
  }

  // Uniform float in [min, maxInclusive].
  static float Range(float min, float maxInclusive) {
    if (maxInclusive <= min) {
      return min;
    }
    std::uniform_real_distribution<float> pick(min, maxInclusive);
    return pick(Generator());
  }

  static std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
  }
};

}  // namespace engine
