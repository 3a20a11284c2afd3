/*
 * Formats numbers in small stack buffers and appends them, leaving earlier text in place.
 */
#include "screens/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace screens {

void AppendInt(std::string& out, long long value) {
  // The longest 64-bit value takes 20 characters, sign included.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void AppendFloat(std::string& out, float value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? "Infinity" : "-Infinity";
    return;
  }
  if (value == 0.0f) {
    out += '0';  // negative zero too
    return;
  }
  char digits[32];
  // From eight whole digits on, the format turns to an exponent: 12345678 gives 1.234568e+07,
  // written with E.
  const int n = std::snprintf(digits, sizeof digits, "%.7g", static_cast<double>(value));
  for (int i = 0; i < n; ++i) {
    out += digits[i] == 'e' ? 'E' : digits[i];
  }
}

}  // namespace screens
