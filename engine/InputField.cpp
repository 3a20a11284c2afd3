#include "engine/InputField.h"

#include "engine/UI.h"

namespace engine {
namespace {

// Cuts UTF-8 text after `limit` characters, never inside one.
std::string CutToCharacters(const std::string& text, int limit) {
  if (limit <= 0) {
    return text;
  }
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) {  // the first byte of a character
      if (count == limit) {
        return text.substr(0, i);
      }
      ++count;
    }
  }
  return text;
}

}  // namespace

void InputField::Type(const std::string& typed) {
  const std::string next = CutToCharacters(typed, characterLimit);
  if (next != text) {
    text = next;
    onValueChanged.Raise(text);
  }
}

InputField::~InputField() { UI::Forget(this); }

void InputField::Click() { UI::Focus(this); }

bool InputField::isFocused() const { return UI::focused() == this; }

}  // namespace engine
