#pragma once
#include <string>

namespace engine {

// A sound by name (the backend finds the file) and its length in seconds;
// length 0 means unknown: the sound counts as playing until stopped.
struct AudioClip {
  std::string name;
  float length = 0.0f;

  bool valid() const { return !name.empty(); }
  bool operator==(const AudioClip&) const = default;
};

}  // namespace engine
