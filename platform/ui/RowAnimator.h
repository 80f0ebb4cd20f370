#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace kit {

class FrameLink;
class View;

// Moves views to new frames and alphas over a short time on the animation engine's frames, with an
// ease-in-out curve; the table and collection views use it to animate inserted, deleted and
// moved rows. A view given a new move starts it from where it is.
class RowAnimator {
public:
  using Done = std::function<void(View& view)>;

  RowAnimator() = default;
  ~RowAnimator();
  RowAnimator(const RowAnimator&) = delete;
  RowAnimator& operator=(const RowAnimator&) = delete;

  void animate(const std::shared_ptr<View>& view, const Rect& to, double alphaTo, double duration, Done done = {});
  [[nodiscard]] bool isAnimating(const View* view) const;
  [[nodiscard]] bool isRunning() const { return !moves_.empty(); }
  // The frame a moving view is heading for.
  [[nodiscard]] Rect targetFrame(const View* view) const;
  // Retargets a moving view (the rows under it changed again).
  void retarget(const View* view, const Rect& to);
  // Puts every view at its end at once.
  void finishAll();

private:
  struct Move {
    std::shared_ptr<View> view;
    Rect from, to;
    double alphaFrom = 1, alphaTo = 1;
    double start = 0, duration = 0;
    Done done;
  };
  void tick();
  static void apply(Move& move, double t);

  void stopFrames();

  std::vector<Move> moves_;
  std::shared_ptr<FrameLink> link_;
};

}  // namespace kit
