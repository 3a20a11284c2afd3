#pragma once
// The three answer buttons, as the runner switches them at its zones and the
// quiz view's timer switches them off when time runs out. The screen controller
// holds the buttons; the runner and the quiz view know it only through this face.

namespace runner {

class AnswerButtons {
 public:
  virtual void AnswerButtonsInteratbleOn() = 0;
  virtual void AnswerButtonsInteratbleOff() = 0;

 protected:
  ~AnswerButtons() = default;
};

}  // namespace runner
