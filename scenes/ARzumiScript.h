#pragma once
// The AR runners of the accumulated points ("allScore"): shown in the first frame
// the component runs after it was armed, then it rests until armed again
// (MejScene::ObratnoMode arms it, and so does every new load of the scene).

#include "scenes/RunnerDisplay.h"

namespace scenes {

class ARzumiScript : public RunnerDisplay {
 public:
  static bool isactive;

  // A fresh launch (engine::Engine::Reset runs it).
  static void Reset();

  // A fresh scene has every runner hidden: it needs one more reading.
  void Awake() override;
  void Update(float deltaTime) override;
};

}  // namespace scenes
