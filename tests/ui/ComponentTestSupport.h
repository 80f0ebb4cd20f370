#pragma once

// Shared pieces of the component tests: a screen in a headless window on the virtual clock
// that a component can be laid on, tapped and drawn.

#include <QColor>
#include <QImage>

#include <memory>

#include "platform/host/Driver.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace componenttest {

// A white screen of the device size (375 x 667) in a window the test driver runs.
struct Stage {
  kit::testing::Driver driver;
  std::shared_ptr<kit::ViewController> screen = std::make_shared<kit::ViewController>();

  Stage() {
    driver.setRootViewController(screen);
    screen->view()->setBackgroundColor(kit::Color::whiteColor());
  }
  [[nodiscard]] const std::shared_ptr<kit::View>& view() { return screen->view(); }
  // What the screen shows, at scale 2.
  [[nodiscard]] QImage render() const { return driver.render(2); }
};

// The colour at a point (in points) of a picture drawn at scale 2.
inline QColor colorAt(const QImage& image, kit::Point point) {
  return QColor::fromRgba(qUnpremultiply(image.pixel(int(point.x * 2), int(point.y * 2))));
}

// Held only by a stored callback under test: when a component destroys the callback while it
// runs (assigning the member it called it through), the witness goes with it and clears the flag.
// The callback reads the flag through a reference copied out of its captures before it acts.
struct CallbackWitness {
  explicit CallbackWitness(bool& alive) : alive_(&alive) {}
  ~CallbackWitness() { *alive_ = false; }
  CallbackWitness(const CallbackWitness&) = delete;
  CallbackWitness& operator=(const CallbackWitness&) = delete;
  bool* alive_;
};

// Whether two colours differ by at most the tolerance in every channel.
inline bool near(const QColor& a, const QColor& b, int tolerance = 8) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace componenttest
