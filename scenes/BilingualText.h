#pragma once
// A label of the showcase written in the language of Statistic::Russian every
// frame, so a switch of language shows in the next frame without any event.

#include <string>

#include "engine/Component.h"

namespace engine {
class Text;
}

namespace scenes {

class BilingualText : public engine::Component {
 public:
  engine::Text* label = nullptr;  // the Text on this object when not set
  std::string russian;
  std::string english;

  void Awake() override;
  void Update(float deltaTime) override;
  // Writes the text of the current language now (only when it differs).
  void Apply();
};

}  // namespace scenes
