/*
 * Keeps at most one move per view and advances every move from a single frame link on the
 * animation engine. Each tick eases frame and alpha from where the move started toward its target,
 * drops finished moves, and only then calls their done functions. A new animate or retarget for a
 * view that is already moving starts again from the view's current frame and alpha. finishAll puts
 * every view at its end at once, and the destructor stops the frames so the link never calls into
 * a destroyed animator.
 */
#include "platform/ui/RowAnimator.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/View.h"

namespace kit {

namespace {
// Quadratic and symmetric about the middle: p = 0.25 gives 0.125, and p = 0.75 gives 1 - 0.5²/2 =
// 0.875.
double easeInOut(double p) { return p < 0.5 ? 2 * p * p : 1 - std::pow(-2 * p + 2, 2) / 2; }
double mix(double a, double b, double t) { return a + (b - a) * t; }
}  // namespace

RowAnimator::~RowAnimator() { stopFrames(); }

void RowAnimator::stopFrames() {
  // Invalidating stops the engine from calling the closure, even if something else still holds the
  // link.
  if (link_) link_->invalidate();
  link_.reset();
}

void RowAnimator::animate(const std::shared_ptr<View>& view, const Rect& to, double alphaTo, double duration,
                          Done done) {
  if (!view) return;
  Move move;
  move.view = view;
  move.from = view->frame();
  move.to = to;
  move.alphaFrom = view->alpha();
  move.alphaTo = alphaTo;
  move.start = RunLoop::main().now();
  move.duration = duration;
  move.done = std::move(done);
  // Since animate replaces rather than appends for a known view, this finds the view's only move.
  const auto it = std::find_if(moves_.begin(), moves_.end(), [&](const Move& m) { return m.view == view; });
  if (it != moves_.end()) {
    // The new move takes over; the old one's ending still runs when the new one ends.
    if (!move.done) move.done = std::move(it->done);
    *it = std::move(move);
  } else {
    moves_.push_back(std::move(move));
  }
  // A zero or negative duration is applied within this call instead of waiting for the next frame.
  if (duration <= 0) {
    tick();
    return;
  }
  // One link drives every move; it captures this, which is why the destructor must stop it.
  if (!link_) link_ = AnimationEngine::shared().addFrameLink([this](double) { tick(); });
  AnimationEngine::shared().requestFrameAfter(duration);
}

bool RowAnimator::isAnimating(const View* view) const {
  return std::any_of(moves_.begin(), moves_.end(), [&](const Move& m) { return m.view.get() == view; });
}

Rect RowAnimator::targetFrame(const View* view) const {
  for (const auto& m : moves_) {
    if (m.view.get() == view) return m.to;
  }
  return view ? view->frame() : Rect();
}

// Duration and done stay as they were; the new start time means the full duration runs again from
// here.
void RowAnimator::retarget(const View* view, const Rect& to) {
  for (auto& m : moves_) {
    if (m.view.get() != view) continue;
    // Keep the motion smooth: the rest of the way starts from where the view is now.
    m.from = m.view->frame();
    m.alphaFrom = m.view->alpha();
    m.to = to;
    m.start = RunLoop::main().now();
    AnimationEngine::shared().requestFrameAfter(m.duration);
  }
}

void RowAnimator::apply(Move& move, double t) {
  const double e = easeInOut(std::clamp(t, 0.0, 1.0));
  move.view->setFrame(Rect(mix(move.from.x(), move.to.x(), e), mix(move.from.y(), move.to.y(), e),
                           mix(move.from.width(), move.to.width(), e), mix(move.from.height(), move.to.height(), e)));
  move.view->setAlpha(mix(move.alphaFrom, move.alphaTo, e));
}

void RowAnimator::tick() {
  const double now = RunLoop::main().now();
  // Done functions run only after the loop, so one that calls animate or finishAll does not change
  // moves_ while it is being walked.
  std::vector<Move> finished;
  for (auto it = moves_.begin(); it != moves_.end();) {
    const double t = AnimationEngine::timedProgress(it->start, it->duration, now);
    apply(*it, t);
    if (t >= 1) {
      finished.push_back(std::move(*it));
      it = moves_.erase(it);
    } else {
      ++it;
    }
  }
  // animate creates a new link whenever moves are added after this.
  if (moves_.empty()) stopFrames();
  for (auto& m : finished) {
    if (m.done) m.done(*m.view);
  }
}

void RowAnimator::finishAll() {
  std::vector<Move> moves;
  // Emptying moves_ first means a done function that starts a new move adds to a fresh list.
  moves.swap(moves_);
  stopFrames();
  // Every view reaches its end before the first done function runs.
  for (auto& m : moves) apply(m, 1);
  for (auto& m : moves) {
    if (m.done) m.done(*m.view);
  }
}

}  // namespace kit
