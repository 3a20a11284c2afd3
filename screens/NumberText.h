#pragma once
// Numbers as the interface writes them: plain decimal digits, no leading zeros,
// no group separators. Floats in general format: a whole value has no decimal
// point, others show their fraction with at most seven significant digits.

#include <string>
#include <string_view>

namespace screens {

void AppendInt(std::string& out, long long value);
void AppendFloat(std::string& out, float value);

inline std::string IntText(long long value) {
  std::string s;
  AppendInt(s, value);
  return s;
}
inline std::string FloatText(float value) {
  std::string s;
  AppendFloat(s, value);
  return s;
}

}  // namespace screens
