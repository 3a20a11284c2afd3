#pragma once
#include "engine/Event.h"
#include "engine/Mathf.h"
#include "engine/Selectable.h"

namespace engine {

// A bar between minValue and maxValue (the quiz's time bar).
class Slider : public Selectable {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  float value = 0.0f;
  bool wholeNumbers = false;
  Event<float> onValueChanged;

  // Clamps (and rounds with wholeNumbers), then notifies on a change.
  void SetValue(float v) {
    v = Mathf::Clamp(v, minValue, maxValue);
    if (wholeNumbers) {
      v = static_cast<float>(Mathf::RoundToInt(v));
    }
    if (v != value) {
      value = v;
      onValueChanged.Raise(value);
    }
  }
  float normalizedValue() const {
    return maxValue > minValue ? Mathf::Clamp01((value - minValue) / (maxValue - minValue)) : 0.0f;
  }
};

}  // namespace engine
