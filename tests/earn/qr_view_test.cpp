// The scanner's overlay: the dimmed screen with its clear square, frame and red corner marks,
// and the scan line that walks down the square.
#include <QColor>

#include <gtest/gtest.h>

#include "earn/QRView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "platform/host/OffscreenRenderer.h"
#include "platform/ui/ImageView.h"
#include "tests/earn/qr_support.h"

namespace {

class QrOverlay : public qrtest::ClockTest {
protected:
  void SetUp() override {
    qrtest::ClockTest::SetUp();
    previousSize_ = kit::Screen::main().size();
    kit::Screen::main().setSize(kit::Size(375, 667));
  }
  void TearDown() override {
    kit::Screen::main().setSize(previousSize_);
    qrtest::ClockTest::TearDown();
  }
  static std::shared_ptr<QRView> makeOverlay() {
    auto overlay = std::make_shared<QRView>(kit::Rect(0, 0, 375, 667));
    overlay->setTransparentArea(kit::Size(200, 200));
    return overlay;
  }
  kit::Size previousSize_;
};

QColor at(const QImage& image, double x, double y) {
  return QColor::fromRgba(qUnpremultiply(image.pixel(int(x), int(y))));
}

TEST_F(QrOverlay, DrawsTheDimmedScreenTheSquareAndItsMarks) {
  auto overlay = makeOverlay();
  EXPECT_EQ(overlay->scanRect(), kit::Rect(87.5, 233.5, 200, 200));
  const QImage image = kit::OffscreenRenderer::renderToQImage(*overlay, 1);
  ASSERT_EQ(image.size(), QSize(375, 667));
  // Outside: RGB 40/40/40 at half alpha.
  for (const QPoint p : {QPoint(10, 10), QPoint(360, 650), QPoint(60, 333), QPoint(187, 200)}) {
    const QColor c = at(image, p.x(), p.y());
    EXPECT_NEAR(c.alpha(), 128, 2) << p.x() << "," << p.y();
    EXPECT_NEAR(c.red(), 40, 2);
  }
  // Inside the square: clear, but for the scan line along its top.
  EXPECT_EQ(at(image, 187, 333).alpha(), 0);
  EXPECT_EQ(at(image, 120, 300).alpha(), 0);
  EXPECT_EQ(at(image, 187, 234).alpha(), 255);
  // Red marks at the four corners, 15 points long, on the square's inner edge.
  for (const QPointF p : {QPointF(88, 240), QPointF(95, 234), QPointF(287, 240), QPointF(280, 234), QPointF(88, 426),
                          QPointF(95, 433), QPointF(287, 426), QPointF(280, 433)}) {
    const QColor c = at(image, p.x(), p.y());
    EXPECT_GT(c.red(), 180) << p.x() << "," << p.y();
    EXPECT_LT(c.green(), 120) << p.x() << "," << p.y();
    EXPECT_GT(c.alpha(), 200);
  }
  // Halfway down the left edge there is no mark, only the thin frame.
  const QColor edge = at(image, 87, 333);
  EXPECT_LT(std::abs(edge.red() - edge.green()), 40) << edge.name(QColor::HexArgb).toStdString();
}

TEST_F(QrOverlay, ScanLineWalksDownAndJumpsBack) {
  auto overlay = makeOverlay();
  overlay->layoutIfNeeded();
  ASSERT_NE(overlay->qrLine(), nullptr);
  const kit::Rect line = overlay->qrLine()->frame();
  EXPECT_EQ(line, kit::Rect(87.5, 233.5, 200, 2));
  EXPECT_FALSE(overlay->qrLine()->image().isNull());
  // The first tick runs at once.
  advance(0.001);
  EXPECT_DOUBLE_EQ(overlay->qrLineY(), 234.5);
  advance(1.0);
  // Fifty ticks a second, one point each.
  EXPECT_NEAR(overlay->qrLineY(), 284.5, 1.0);
  EXPECT_NEAR(overlay->qrLine()->frame().y(), 283.5, 1.5);
  double lowest = 0;
  double highest = 1000;
  bool wrapped = false;
  double previous = overlay->qrLineY();
  for (int i = 0; i < 300; ++i) {
    advance(0.02);
    const double y = overlay->qrLineY();
    lowest = std::max(lowest, y);
    highest = std::min(highest, y);
    wrapped = wrapped || y < previous;
    previous = y;
  }
  EXPECT_TRUE(wrapped);
  // It passes 4 points above the bottom once, then starts one point below the top.
  EXPECT_LE(lowest, 333.5 + 100 - 4 + 1 + 1e-9);
  EXPECT_GE(highest, 233.5 + 1 - 1e-9);
}

TEST_F(QrOverlay, TheLinesTimerEndsWithTheOverlay) {
  const size_t before = kit::RunLoop::main().pendingCount();
  {
    auto overlay = makeOverlay();
    overlay->layoutIfNeeded();
    advance(0.1);
    EXPECT_GT(kit::RunLoop::main().pendingCount(), before);
  }
  advance(0.1);
  idle();
  EXPECT_EQ(kit::RunLoop::main().pendingCount(), before);
}

}  // namespace
