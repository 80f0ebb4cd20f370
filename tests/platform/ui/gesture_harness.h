// A window root, a touch dispatcher and the virtual clock for the tests of recognisers,
// scroll views, tables, text input and pickers.
#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/LayerRenderer.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"

namespace h8test {

// The root of a window's tree, as the window class makes it.
class TestWindow : public kit::View {
public:
  explicit TestWindow(const kit::Rect& frame) : View(frame) { setIsWindow(true); }
};

// A view that records the touch calls it gets.
class RecordingView : public kit::View {
public:
  using View::View;
  void touchesBegan(const kit::TouchSet&, const kit::Event&) override { log += "B"; }
  void touchesMoved(const kit::TouchSet&, const kit::Event&) override { log += "M"; }
  void touchesEnded(const kit::TouchSet&, const kit::Event&) override { log += "E"; }
  void touchesCancelled(const kit::TouchSet&, const kit::Event&) override { log += "C"; }
  QString log;
};

// Virtual time, a 375 x 667 window and fingers on it.
class UiTest : public ::testing::Test {
protected:
  void SetUp() override {
    kit::RunLoop::main().setVirtualClockForTesting(true);
    window = std::make_shared<TestWindow>(kit::Rect(0, 0, 375, 667));
    fingers = std::make_unique<kit::TouchDispatcher>(window);
  }
  void TearDown() override {
    fingers.reset();
    window.reset();
    kit::RunLoop::main().discardPending();
  }

  void advance(double seconds) { kit::RunLoop::main().advance(seconds); }

  void tap(kit::Point p, int finger = 0) {
    fingers->touchBegan(finger, p);
    advance(0.05);
    fingers->touchEnded(finger, p);
    kit::RunLoop::main().runUntilIdle();
  }

  // A straight drag in `steps` moves spread over `seconds`, then the finger lifts.
  void drag(kit::Point from, kit::Point to, double seconds = 0.2, int steps = 10, bool lift = true) {
    fingers->touchBegan(0, from);
    for (int i = 1; i <= steps; ++i) {
      advance(seconds / steps);
      const double t = double(i) / steps;
      fingers->touchMoved(0, kit::Point(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
    }
    if (lift) fingers->touchEnded(0, to);
    kit::RunLoop::main().runUntilIdle();
  }

  // Renders the window at scale 2 and keeps a copy under FLOW_BINARY_DIR/gallery/.
  QImage render(const QString& galleryName = QString()) {
    QImage image = kit::LayerRenderer::renderToImage(*window, 2);
    if (!galleryName.isEmpty()) {
      const QString dir = QStringLiteral(FLOW_BINARY_DIR "/gallery");
      QDir().mkpath(dir);
      image.save(dir + "/" + galleryName + ".png");
    }
    return image;
  }

  std::shared_ptr<TestWindow> window;
  std::unique_ptr<kit::TouchDispatcher> fingers;
};

inline bool near(double a, double b, double tolerance = 0.5) { return std::abs(a - b) <= tolerance; }

// Texts joined for readable failure messages.
inline std::string joined(const QStringList& list) { return list.join(QStringLiteral(", ")).toStdString(); }

}  // namespace h8test
