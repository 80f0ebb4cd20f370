#pragma once

namespace kit {

class GestureRecognizer;
class Touch;

// Questions a recogniser asks its delegate; the defaults are the platform's answers.
class GestureRecognizerDelegate {
public:
  virtual ~GestureRecognizerDelegate() = default;

  // Asked when the recogniser is about to leave the possible state; false makes it fail.
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) { return true; }
  // Whether the two may recognise at the same time; either delegate saying yes is enough.
  virtual bool shouldRecognizeSimultaneously(GestureRecognizer& recognizer, GestureRecognizer& other) { return false; }
  // Asked for each new touch before the recogniser sees it; false keeps the touch from it.
  virtual bool shouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) { return true; }
};

}  // namespace kit
