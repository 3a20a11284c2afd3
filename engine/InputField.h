#pragma once
#include <string>

#include "engine/Event.h"
#include "engine/Selectable.h"

namespace engine {

// A text entry box. `text` may be set by code silently; what the player
// types goes through Type (onValueChanged) and EndEdit (onEndEdit). A tap
// focuses it: engine::UI sends typed text to the focused field.
class InputField : public Selectable {
 public:
  ~InputField() override;
  std::string text;
  std::string placeholder;
  int characterLimit = 0;  // in characters (UTF-8 aware); 0: no limit
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  // The player replaces the text (as an on-screen keyboard does).
  void Type(const std::string& typed);
  void EndEdit() { onEndEdit.Raise(text); }
  void Click() override;
  bool isFocused() const;
};

}  // namespace engine
