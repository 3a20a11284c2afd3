#pragma once
// The AR runners of the best single run ("BestScore"), shown once when the component
// starts: green for any score of 0 or more, the others by the usual bands.

#include "scenes/RunnerDisplay.h"

namespace scenes {

class ARModeScript : public RunnerDisplay {
 public:
  void Start() override;
};

}  // namespace scenes
