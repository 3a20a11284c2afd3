#pragma once
// Small pieces of JSON text written exactly, for records whose text the server reads.

#include <string>
#include <string_view>

namespace ZumiDataModel {

// Appends text as a JSON string: quotation mark, backslash and control characters
// escaped, everything else (Cyrillic included) as it is; malformed UTF-8 becomes U+FFFD.
void AppendJsonString(std::string& out, std::string_view text);

// Appends a single-precision number in its shortest round-trip digits, written
// positionally for ordinary magnitudes (1e-5 up to 1e7) and with an exponent
// beyond; ".0" is added when neither a point nor an exponent is present
// (120 -> 120.0). NaN and infinities, which JSON has no number for, are written
// as the strings "NaN", "Infinity" and "-Infinity".
void AppendJsonFloat(std::string& out, float value);

}  // namespace ZumiDataModel
