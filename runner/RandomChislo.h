#pragma once
#include "engine/Component.h"

namespace runner {

// Keeps drawing a random whole number with the chosen number of digits, ten times
// a second, while its object is active.
class RandomChislo : public engine::Component {
 public:
  int Rand = 0;           // the number drawn last; 0 until the first draw
  int lenghtOfScore = 0;  // wanted digits, 0 to 9; any other value suspends the drawing

  int Chislo() const { return Rand; }

  void Start() override;

  // The inclusive range drawn from for that many digits; false outside 0 to 9.
  static bool RangeFor(int digits, int& lowest, int& highest);

 private:
  engine::Routine Draw();
};

}  // namespace runner
