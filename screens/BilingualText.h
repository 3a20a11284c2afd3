#pragma once
// A label with a Russian and an English text, following Statistic::Russian every
// frame, so a switch of language shows in the next frame without any event: for
// the interface captions no language-file key covers and for the showcase's labels.

#include <string>

#include "engine/Component.h"

namespace engine {
class Text;
}

namespace screens {

class BilingualText : public engine::Component {
 public:
  engine::Text* label = nullptr;  // the one on this object when not set
  std::string russian;
  std::string english;

  void Awake() override;
  void Update(float deltaTime) override;
  void Apply();
};

}  // namespace screens
