#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Touch.h"

namespace kit {

class View;

// The touches of one screen and the recognisers watching them: delivers each step of a touch,
// settles which recogniser wins when one wants to recognise, takes touches from views for
// the winner, and resets recognisers once they are done. Internal to TouchDispatcher and
// GestureRecognizer; main thread only.
class GestureArena : public std::enable_shared_from_this<GestureArena> {
public:
  explicit GestureArena(std::weak_ptr<View> root) : root_(std::move(root)) {}

  void began(int finger, Point location);
  void moved(int finger, Point location);
  void ended(int finger, Point location);
  void cancelled(int finger);
  void cancelAll();
  [[nodiscard]] bool isTouching() const { return !records_.empty(); }
  [[nodiscard]] std::shared_ptr<View> touchedView(int finger) const;

  // A recogniser asks to move to a state.
  void request(GestureRecognizer& recognizer, GestureRecognizer::State state);
  // A recogniser left its view: it takes no further part.
  void forget(GestureRecognizer& recognizer);

private:
  enum class Phase { Began, Moved, Ended, Cancelled };
  struct Record {
    int finger = 0;
    std::shared_ptr<Touch> touch;
    std::shared_ptr<View> view;
    Point start;
    bool toView = true;
    bool viewBegan = false;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
  };

  [[nodiscard]] std::shared_ptr<Record> find(int finger) const;
  [[nodiscard]] std::shared_ptr<Record> recordOf(const Touch* touch) const;
  [[nodiscard]] Event makeEvent(double now) const;
  void deliver(const std::shared_ptr<Record>& record, Phase phase);
  void finish(const std::shared_ptr<Record>& record);
  void tryRecognize(GestureRecognizer& recognizer, GestureRecognizer::State state);
  void fail(GestureRecognizer& recognizer);
  void takeTouchesFromViews(GestureRecognizer& recognizer);
  [[nodiscard]] bool isActive(const GestureRecognizer* recognizer) const;
  [[nodiscard]] static bool related(const GestureRecognizer& a, const GestureRecognizer& b);
  [[nodiscard]] static bool simultaneous(GestureRecognizer& a, GestureRecognizer& b);
  [[nodiscard]] static bool dependsOn(const GestureRecognizer& waiting, const GestureRecognizer& other);
  void settle();

  std::weak_ptr<View> root_;
  std::vector<std::shared_ptr<Record>> records_;
  std::vector<std::shared_ptr<GestureRecognizer>> active_;
  int depth_ = 0;
  // For the tap count of a new touch.
  double lastTapTime_ = -1;
  Point lastTapPoint_;
  int lastTapCount_ = 0;
};

}  // namespace kit
