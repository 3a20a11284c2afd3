#pragma once
// Fires a trigger on one animator when another enters a given state: a part of
// a panel with a look of its own (the menu's drawer, the winner form's marks)
// follows the panel's state machine.

#include <string>
#include <vector>

#include <memory>

#include "engine/Component.h"

namespace engine {
class Animator;
}

namespace screens {

class StateMirror : public engine::Component {
 public:
  struct Rule {
    std::string state;    // entered on the source
    std::string trigger;  // fired on the target
  };

  engine::Animator* source = nullptr;
  engine::Animator* target = nullptr;  // the animator on this object when not set
  std::vector<Rule> rules;
  std::string otherwise;  // fired for any other state; empty: nothing

  void Awake() override;
  void OnDestroy() override;
  void OnSourceEntered(const std::string& state);

 private:
  // Handlers left on the source check this: the source may outlive the component.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace screens
