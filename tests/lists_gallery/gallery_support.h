// What the list gallery's pictures share: a window per picture, the PNG written under
// build/.../gallery/ with a "lists_" name, and pixel probes on the picture in memory.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

#include "Categories/UIColor_Common.h"
#include "platform/host/Driver.h"
#include "platform/ui/View.h"
#include "tests/support/VirtualClockTest.h"

namespace listgallery {

inline const QString kFolder = QStringLiteral(FLOW_BINARY_DIR "/gallery/");

inline QColor hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)).toQColor(); }

inline int distance(const QColor& a, const QColor& b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

class Gallery : public flowtest::VirtualClockTest {
protected:
  void SetUp() override {
    VirtualClockTest::SetUp();
    driver = std::make_unique<kit::testing::Driver>();
  }
  void TearDown() override {
    driver.reset();
    VirtualClockTest::TearDown();
  }
  // Lays out, lets animations end, writes the PNG and keeps the picture (2 pixels a point).
  void snap(const QString& name) {
    driver->settle();
    advance(1);
    driver->settle();
    ASSERT_TRUE(driver->writePng(kFolder + name, 2));
    picture = driver->render(2);
    ASSERT_EQ(picture.size(), QSize(750, 1334));
  }
  // The colour at a window point.
  [[nodiscard]] QColor at(double x, double y) const {
    return QColor::fromRgba(qUnpremultiply(picture.pixel(int(x * 2), int(y * 2))));
  }
  [[nodiscard]] bool near(double x, double y, const char* color, int tolerance = 8) const {
    return distance(at(x, y), hex(color)) <= tolerance;
  }
  // How many sampled points of the window rectangle are near the colour.
  [[nodiscard]] int countNear(const kit::Rect& r, const char* color, int tolerance = 24) const {
    int n = 0;
    for (double y = r.minY() + 0.25; y < r.maxY(); y += 0.5) {
      for (double x = r.minX() + 0.25; x < r.maxX(); x += 0.5) n += distance(at(x, y), hex(color)) <= tolerance ? 1 : 0;
    }
    return n;
  }

  std::unique_ptr<kit::testing::Driver> driver;
  QImage picture;
};

}  // namespace listgallery
