#pragma once

#include <memory>

#include "platform/foundation/ObserverHandle.h"
#include "platform/ui/ImageView.h"

namespace kit {
class BasicAnimation;
}

// The bright streak of the thin progress line: the picture "progressLine" (fitted, keeping its
// proportions) whose centre sweeps from one width left of the view to two widths right, every
// 1.5 seconds without end; the sweep starts again when the app becomes active.
class LineProgreesFrontView : public kit::ImageView {
  struct Key {
    explicit Key() = default;
  };

public:
  [[nodiscard]] static std::shared_ptr<LineProgreesFrontView> make(const kit::Rect& frame);
  // Made only through the class's factory, which finishes the set-up.
  LineProgreesFrontView(Key, const kit::Rect& frame);

  void initialize();
  // A new sweep for the view's width now.
  [[nodiscard]] std::shared_ptr<kit::BasicAnimation> mediumProgressAnimation() const;
  void becameActive();

  static constexpr double kSweepDuration = 1.5;

private:
  kit::ObserverHandle activeObserver_;
};
