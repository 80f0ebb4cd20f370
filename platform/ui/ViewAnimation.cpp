/*
 * Collects the layer changes made inside nested animation blocks and turns them into animations
 * when each block ends. Each block pushes a Transaction onto a main-thread stack and installs a
 * layer model observer. The observer records, for the innermost block only, each layer's model and
 * on-screen values from before its first change. When the block returns, its transaction is popped
 * and hands the keys it changed over to the enclosing blocks so they skip them. If the block is
 * animated, commit then builds one animation per changed key, all sharing a CompletionGroup that
 * reports once.
 */
#include "platform/ui/ViewAnimation.h"

#include <QString>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationCurve.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Layer.h"

namespace kit {

namespace {

// The properties a view animation moves, by the layer's key paths.
const char* const kAnimatedKeys[] = {"bounds", "position", "transform", "opacity", "backgroundColor"};

// Timing of one block: the public entry points clamp duration and delay to finite non-negative
// seconds, and curve comes from the options or from a spring.
struct Parameters {
  double duration = 0;
  double delay = 0;
  unsigned options = 0;
  AnimationCurve curve;
};

// One open block: the layers it changed, with what each showed before its first change.
struct Transaction {
  // False for performWithoutAnimation and for blocks run while animations are disabled or with
  // zero duration; such a block's changes are handed over but never committed.
  bool animated = true;
  Parameters parameters;
  struct Change {
    std::weak_ptr<Layer> layer;
    LayerProperties model;  // what the block changed is told by the model ...
    LayerProperties shown;  // ... and the animation starts from what showed
  };
  // At most one entry per layer, because observeChange skips layers already recorded.
  std::vector<Change> changes;
};

// Main thread only, like every view.
std::vector<Transaction>& openTransactions() {
  static std::vector<Transaction> stack;
  return stack;
}

// Read once per block in run, so toggling it inside a block does not change that block.
bool gEnabled = true;

// Only the innermost open block records, and only the first change of each layer, so model and
// shown keep the values from before the block touched it. Layers without a view, or not owned by a
// shared_ptr, are ignored.
void observeChange(Layer& layer) {
  auto& stack = openTransactions();
  if (stack.empty()) return;
  Transaction& top = stack.back();
  if (!layer.view()) return;
  for (const auto& change : top.changes) {
    if (change.layer.lock().get() == &layer) return;
  }
  auto shared = layer.weak_from_this().lock();
  if (!shared) return;
  // The presentation is sampled at the run loop's current time, so a layer that is mid-animation
  // starts its next animation from where it shows.
  top.changes.push_back({shared, layer.model(), layer.presentationAt(RunLoop::main().now())});
}

void pushTransaction(bool animated, const Parameters& parameters) {
  openTransactions().push_back(Transaction{animated, parameters, {}});
  // Set on every push; popTransaction clears it only when the outermost block ends.
  Layer::setModelObserver(&observeChange);
}

// A nested block owns what it changed: the blocks around it must not animate those changes
// again with their own timing (or at all, for a block without animation).
void handOver(const Transaction& inner, std::vector<Transaction>& outer) {
  // Example: an outer block sets opacity from 1 to 0.5, then an inner performWithoutAnimation sets
  // it to 0. The inner record holds 0.5 and the model now holds 0, so the outer record's model and
  // shown both become 0, and the outer commit sees no opacity change.
  for (const auto& change : inner.changes) {
    const auto layer = change.layer.lock();
    if (!layer) continue;
    for (Transaction& t : outer) {
      for (auto& recorded : t.changes) {
        if (recorded.layer.lock() != layer) continue;
        for (const char* key : kAnimatedKeys) {
          const QString path = QString::fromLatin1(key);
          const auto before = change.model.value(path);
          const auto after = layer->model().value(path);
          if (!before || !after || *before == *after) continue;
          recorded.model.setValue(path, *after);
          recorded.shown.setValue(path, *after);
        }
      }
    }
  }
}

Transaction popTransaction() {
  auto& stack = openTransactions();
  Transaction top = std::move(stack.back());
  stack.pop_back();
  // Handed over before the caller commits, so the enclosing blocks already ignore these keys.
  handOver(top, stack);
  if (stack.empty()) Layer::setModelObserver(nullptr);
  return top;
}

// Counts the animations of one block down and reports once, finished only if all finished.
struct CompletionGroup {
  int remaining = 0;
  bool allFinished = true;
  ViewAnimation::Completion completion;

  // A false from any animation makes the single report false.
  void oneStopped(bool finished) {
    allFinished = allFinished && finished;
    if (--remaining == 0 && completion) {
      // The completion is moved out and cleared before it runs, so any later stop cannot call it
      // again.
      auto done = std::move(completion);
      completion = nullptr;
      done(allFinished);
    }
  }
};

// Absent on both sides counts as equal, and different alternatives never match. Colours compare
// component by component; other alternatives use their own operator==.
bool sameValue(const std::optional<AnimatableValue>& a, const std::optional<AnimatableValue>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  if (a->index() != b->index()) return false;
  if (const auto* c = std::get_if<Color>(&*a)) {
    const Color& d = std::get<Color>(*b);
    return c->red() == d.red() && c->green() == d.green() && c->blue() == d.blue() && c->alpha() == d.alpha();
  }
  return *a == *b;
}

// Always reports finished = true. A positive delay waits that long; otherwise the completion is
// queued on the main queue instead of being called here.
void completeLater(ViewAnimation::Completion completion, double delay) {
  if (!completion) return;
  if (delay > 0) {
    after(delay, [completion] { completion(true); });
  } else {
    mainQueue().async([completion] { completion(true); });
  }
}

// Makes one animation per layer and key whose model value differs from the one recorded before the
// block. Each runs from the recorded shown value to the current model value.
void commit(Transaction&& transaction, ViewAnimation::Completion completion) {
  const Parameters& p = transaction.parameters;
  auto group = std::make_shared<CompletionGroup>();
  group->completion = std::move(completion);
  std::vector<std::pair<std::shared_ptr<Layer>, std::shared_ptr<BasicAnimation>>> made;
  for (const auto& change : transaction.changes) {
    const auto layer = change.layer.lock();
    if (!layer) continue;
    for (const char* key : kAnimatedKeys) {
      const QString path = QString::fromLatin1(key);
      const auto before = change.model.value(path);
      const auto to = layer->model().value(path);
      // Keys the block left as they were, or that a nested block handed over, are skipped.
      if (!before || !to || sameValue(before, to)) continue;
      const auto from = change.shown.value(path);
      if (!from) continue;
      auto animation = BasicAnimation::make(path);
      animation->setFromValue(*from);
      animation->setToValue(*to);
      animation->setDuration(p.duration);
      animation->setDelay(p.delay);
      animation->setCurve(p.curve);
      // What showed before holds through the delay.
      animation->setFillMode(KeyPathAnimation::FillMode::Backwards);
      if (p.options & AnimationOptionRepeat) animation->setRepeatCount(KeyPathAnimation::RepeatForever);
      if (p.options & AnimationOptionAutoreverse) animation->setAutoreverses(true);
      animation->setBlocksTouches(!(p.options & AnimationOptionAllowUserInteraction));
      animation->setCompletion([group](bool finished) { group->oneStopped(finished); });
      made.emplace_back(layer, animation);
    }
  }
  // Nothing moved: the completion still runs on the next turn with finished = true, ignoring any
  // delay.
  if (made.empty()) {
    completeLater(std::move(group->completion), 0);
    return;
  }
  group->remaining = int(made.size());
  // Added after all are made, so an interrupted earlier block cannot see a half-built group.
  for (auto& [layer, animation] : made) layer->addAnimation(animation->keyPath(), animation);
}

AnimationCurve curveOf(unsigned options) {
  // Bits 16 to 19 pick the curve. For example, AnimationOptionCurveLinear is 3 << 16, which gives
  // 3 and so linear; 0 and the unused values 4 to 15 give ease-in-ease-out.
  switch ((options >> 16) & 0xF) {
    case 1: return AnimationCurve::easeIn();
    case 2: return AnimationCurve::easeOut();
    case 3: return AnimationCurve::linear();
    default: return AnimationCurve::easeInEaseOut();
  }
}

void run(const Parameters& parameters, const ViewAnimation::Block& animations, ViewAnimation::Completion completion) {
  // A disabled or zero-duration block still runs inside a transaction, so its changes are handed
  // over and the outer blocks do not animate them.
  const bool animated = gEnabled && parameters.duration > 0;
  pushTransaction(animated, parameters);
  try {
    if (animations) animations();
  } catch (...) {
    // Popped before rethrowing, so a throwing block leaves no open transaction, and the observer
    // is cleared if it was the outermost block.
    popTransaction();
    throw;
  }
  Transaction transaction = popTransaction();
  if (!animated) {
    completeLater(std::move(completion), 0);
    return;
  }
  commit(std::move(transaction), std::move(completion));
}

}  // namespace

void ViewAnimation::animate(double duration, const Block& animations, Completion completion) {
  animate(duration, 0, AnimationOptionCurveEaseInOut, animations, std::move(completion));
}

void ViewAnimation::animate(double duration, double delay, unsigned options, const Block& animations,
                            Completion completion) {
  Parameters p;
  // NaN, infinities and values at or below 0 become 0. A NaN duration therefore runs the block
  // unanimated and completes on the next turn.
  p.duration = std::isfinite(duration) && duration > 0 ? duration : 0;
  p.delay = std::isfinite(delay) && delay > 0 ? delay : 0;
  p.options = options;
  p.curve = curveOf(options);
  run(p, animations, std::move(completion));
}

void ViewAnimation::animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
                                      unsigned options, const Block& animations, Completion completion) {
  Parameters p;
  p.duration = std::isfinite(duration) && duration > 0 ? duration : 0;
  p.delay = std::isfinite(delay) && delay > 0 ? delay : 0;
  p.options = options;
  // The spring is built with the clamped duration.
  p.curve = AnimationCurve::spring(dampingRatio, initialVelocity, p.duration);
  run(p, animations, std::move(completion));
}

void ViewAnimation::performWithoutAnimation(const Block& changes) {
  pushTransaction(false, Parameters{});
  try {
    if (changes) changes();
  } catch (...) {
    popTransaction();
    throw;
  }
  // The transaction is discarded, but popping it has already handed its changes over, so the
  // enclosing animation blocks leave them unanimated.
  popTransaction();
}

bool ViewAnimation::areAnimationsEnabled() { return gEnabled; }

void ViewAnimation::setAnimationsEnabled(bool enabled) { gEnabled = enabled; }

}  // namespace kit
