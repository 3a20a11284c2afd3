#pragma once
#include <string>

namespace ZumiDataModel {

// A new random (version 4) identifier: 36 characters, lowercase hexadecimal in
// groups of 8-4-4-4-12. Drawn from a generator seeded by the system's entropy,
// apart from the game's seeded generator, so seeding the game never repeats an id.
std::string NewGuid();

}  // namespace ZumiDataModel
