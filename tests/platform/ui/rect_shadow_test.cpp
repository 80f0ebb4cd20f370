#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

#include "platform/graphics/Path.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerRenderer.h"

using kit::Color;
using kit::Layer;
using kit::Path;
using kit::Point;
using kit::Rect;
using kit::Size;

namespace {

// The same rectangle as a path the renderer cannot recognise as one (an extra point on the top
// edge), so that it takes the general bitmap-blur route.
Path polygonOf(const Rect& r) {
  Path p;
  p.moveTo(Point(r.x(), r.y()));
  p.addLineTo(Point(r.x() + r.width() / 2, r.y()));
  p.addLineTo(Point(r.x() + r.width(), r.y()));
  p.addLineTo(Point(r.x() + r.width(), r.y() + r.height()));
  p.addLineTo(Point(r.x(), r.y() + r.height()));
  p.addLineTo(Point(r.x(), r.y()));
  return p;
}

QImage renderShadow(const Rect& frame, const Path& shape, double radius, Size offset, double scale) {
  auto layer = std::make_shared<Layer>();
  layer->setFrame(frame);
  layer->setShadowPath(shape);
  layer->setShadowColor(Color::blackColor());
  layer->setShadowOpacity(0.8);
  layer->setShadowRadius(radius);
  layer->setShadowOffset(offset);
  QImage image(int(120 * scale), int(100 * scale), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(scale, scale);
  kit::LayerRenderer::render(*layer, painter, 0);
  painter.end();
  return image;
}

int largestDifference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return worst;
}

struct ShadowCase {
  const char* name;
  Rect frame;
  double radius;
  Size offset;
  double scale;
};

}  // namespace

// A rectangular shadow path is drawn without a full-size scratch bitmap; it must look the same as
// the general route does for the same outline.
TEST(RectShadow, MatchesTheBitmapBlurOfTheSameOutline) {
  const ShadowCase cases[] = {
      {"centred panel", Rect(20, 20, 80, 60), 10, Size(0, 0), 1},
      {"device scale 2", Rect(20, 20, 80, 60), 10, Size(0, 0), 2},
      {"offset shadow", Rect(20, 20, 60, 40), 6, Size(5, -3), 1},
      {"fractional edges", Rect(20.3, 19.6, 50.5, 30.25), 4, Size(0, 0), 2},
      {"no solid core", Rect(50, 40, 4, 3), 12, Size(0, 0), 1},
      {"sharp edge", Rect(10, 10, 30, 30), 0, Size(0, 0), 1},
      {"reaching past the edge", Rect(-40, -10, 200, 60), 10, Size(0, 0), 1},
  };
  for (const ShadowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect local(0, 0, c.frame.width(), c.frame.height());
    const QImage fast = renderShadow(c.frame, Path::rect(local), c.radius, c.offset, c.scale);
    const QImage general = renderShadow(c.frame, polygonOf(local), c.radius, c.offset, c.scale);
    EXPECT_LE(largestDifference(fast, general), 4);
    // Something was drawn at all: the middle of the outline is darkened.
    const QPoint middle(int((c.frame.x() + c.frame.width() / 2 + c.offset.width) * c.scale),
                        int((c.frame.y() + c.frame.height() / 2 + c.offset.height) * c.scale));
    EXPECT_LT(qRed(fast.pixel(middle)), 250);
  }
}
