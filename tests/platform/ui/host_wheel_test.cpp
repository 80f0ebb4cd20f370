// The desktop window's mouse wheel and touchpad scrolling: Qt's wheel events reach the scroll view
// under the pointer, in points, notches and pixel deltas alike, and never past the content's ends.
#include <QApplication>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "platform/host/HostWindow.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using kit::HostWindow;
using kit::Point;
using kit::Rect;
using kit::ScrollView;
using kit::Size;

namespace {

class HostWheelTest : public ::testing::Test {
protected:
  void SetUp() override {
    window = kit::Window::make();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    // Two lists side by side and a sideways strip under them.
    left->setContentSize(Size(180, 2000));
    right->setContentSize(Size(180, 2000));
    strip->setContentSize(Size(1500, 100));
    screen->view()->addSubview(left);
    screen->view()->addSubview(right);
    screen->view()->addSubview(strip);
    host = std::make_unique<HostWindow>(window);
  }
  void wheel(QPointF at, QPoint angle, QPoint pixels = QPoint(), Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWheelEvent event(at, at, pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(host.get(), &event);
  }
  // How far one notch of the wheel moves the content: the desktop's lines per notch, 20 points each.
  static double notch() { return QApplication::wheelScrollLines() * 20.0; }

  std::shared_ptr<kit::ViewController> screen = std::make_shared<kit::ViewController>();
  std::shared_ptr<kit::Window> window;
  std::shared_ptr<ScrollView> left = std::make_shared<ScrollView>(Rect(0, 0, 180, 500));
  std::shared_ptr<ScrollView> right = std::make_shared<ScrollView>(Rect(190, 0, 180, 500));
  std::shared_ptr<ScrollView> strip = std::make_shared<ScrollView>(Rect(0, 520, 375, 100));
  std::unique_ptr<HostWindow> host;
};

TEST_F(HostWheelTest, TheWheelScrollsTheListUnderThePointerOnly) {
  wheel({90, 250}, {0, -120});
  EXPECT_EQ(left->contentOffset(), Point(0, notch()));
  EXPECT_EQ(right->contentOffset(), Point(0, 0)) << "the list beside the pointer stays";
  wheel({280, 250}, {0, -240});
  EXPECT_EQ(right->contentOffset(), Point(0, 2 * notch()));
  EXPECT_EQ(left->contentOffset(), Point(0, notch()));
  // Back up: one notch, then more than is left, which stops at the top without going past it.
  wheel({280, 250}, {0, 120});
  EXPECT_EQ(right->contentOffset(), Point(0, notch()));
  wheel({280, 250}, {0, 600});
  EXPECT_EQ(right->contentOffset(), Point(0, 0));
}

TEST_F(HostWheelTest, TouchpadPixelsSidewaysWheelAndShiftScrollTheirWay) {
  struct Case {
    const char* what;
    QPointF at;
    QPoint angle;
    QPoint pixels;
    Qt::KeyboardModifiers modifiers;
    std::shared_ptr<ScrollView> moved;
    Point offset;
  };
  const Case cases[] = {
      // Pixel deltas are taken as they come (one window pixel a point); the angle is ignored then.
      {"touchpad down", {90, 250}, {0, -8}, {0, -37}, Qt::NoModifier, left, Point(0, 37)},
      {"touchpad up", {90, 250}, {0, 3}, {0, 12}, Qt::NoModifier, left, Point(0, 25)},
      {"sideways wheel", {100, 560}, {-120, 0}, {}, Qt::NoModifier, strip, Point(notch(), 0)},
      {"touchpad sideways", {100, 560}, {0, 0}, {-30, 0}, Qt::NoModifier, strip, Point(notch() + 30, 0)},
      // A plain wheel with Shift held scrolls sideways.
      {"shift and wheel", {100, 560}, {0, -120}, {}, Qt::ShiftModifier, strip, Point(2 * notch() + 30, 0)},
      // A fine wheel step (a high-resolution wheel) scrolls its share of a notch.
      {"fine wheel step", {280, 250}, {0, -30}, {}, Qt::NoModifier, right, Point(0, notch() / 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wheel(c.at, c.angle, c.pixels, c.modifiers);
    EXPECT_EQ(c.moved->contentOffset(), c.offset);
  }
  EXPECT_EQ(left->contentOffset().x, 0) << "a tall list never moves sideways";
  EXPECT_EQ(strip->contentOffset().y, 0) << "a wide strip never moves up or down";
}

}  // namespace
