#include "platform/foundation/Timer.h"

#include <exception>

#include "platform/foundation/Log.h"

namespace kit {
namespace {

// Anything shorter would let a repeating timer keep the loop from ever being idle.
constexpr double kMinimumInterval = 0.0001;

}  // namespace

Timer::Timer(double interval, bool repeats, Block block)
    : interval_(interval >= kMinimumInterval ? interval : kMinimumInterval),
      repeats_(repeats),
      block_(std::move(block)) {}

std::shared_ptr<Timer> Timer::make(double interval, bool repeats, Block block) {
  return std::make_shared<Timer>(interval, repeats, std::move(block));
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Block block) {
  auto timer = make(interval, repeats, std::move(block));
  RunLoop::main().addTimer(timer, RunLoopMode::Default);
  return timer;
}

void Timer::invalidate() {
  valid_.store(false);
  RunLoop::main().unscheduleTimer(*this);
  // Letting the block go breaks the usual cycle (owner holds the timer, block holds the owner).
  // The block is touched on the main thread only, and never while it runs.
  if (RunLoop::isMainThread()) {
    if (firingDepth_ == 0) {
      // Released only after block_ is empty: the block's captures may run code that invalidates
      // this timer again while they are destroyed.
      auto released = std::move(block_);
      block_ = nullptr;
    }
    return;
  }
  if (auto self = weak_from_this().lock()) {
    RunLoop::main().post([self] {
      if (self->firingDepth_ == 0) {
        auto released = std::move(self->block_);
        self->block_ = nullptr;
      }
    });
  }
}

void Timer::fire() {
  if (!valid_.load()) {
    return;
  }
  runBlock();
  if (!repeats_) {
    invalidate();
  }
}

double Timer::fireDate() const { return RunLoop::main().timerFireDate(*this); }

void Timer::runBlock() {
  if (!valid_.load() || !block_) {
    return;
  }
  // The block may drop the last outside reference to this timer.
  auto keepAlive = weak_from_this().lock();
  ++firingDepth_;
  try {
    block_(*this);
  } catch (const std::exception& e) {
    log(QStringLiteral("uncaught exception in a timer block: %1").arg(QString::fromUtf8(e.what())));
  } catch (...) {
    log(QStringLiteral("uncaught exception in a timer block"));
  }
  --firingDepth_;
  if (firingDepth_ == 0 && !valid_.load()) {
    block_ = nullptr;
  }
}

}  // namespace kit
