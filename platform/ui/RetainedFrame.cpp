#include "platform/ui/RetainedFrame.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/LayerDamage.h"
#include "platform/ui/LayerRenderer.h"
#include "platform/ui/View.h"

namespace kit {

namespace {

// Pixels drawn again above and below each changed area: antialiased edges reach into the next
// pixel.
constexpr int kMarginPixels = 2;
// Changed bands nearer than this are drawn as one.
constexpr int kJoinPixels = 16;
// More separate bands than this are drawn as one from the first to the last: each costs a walk
// of the tree.
constexpr size_t kMostBands = 4;

// The rows of the picture to draw again, as few bands as may be: overlapping or near ones
// joined. A band spans the picture's width: a picture stretched in a rounded clip draws the
// rows of its edges a little differently where the clip also cuts it from the side, so a part
// drawn again that began or ended beside it would show a seam.
std::vector<QRect> bands(const std::vector<QRect>& areas, const QRect& whole) {
  std::vector<QRect> rows;
  for (const QRect& r : areas) rows.emplace_back(whole.left(), r.top(), whole.width(), r.height());
  std::sort(rows.begin(), rows.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
  std::vector<QRect> joined;
  for (const QRect& r : rows) {
    if (!joined.empty() && r.top() <= joined.back().bottom() + kJoinPixels) {
      joined.back() = joined.back().united(r);
    } else {
      joined.push_back(r);
    }
  }
  if (joined.size() > kMostBands) joined.assign(1, joined.front().united(joined.back()));
  return joined;
}

}  // namespace

QRegion RetainedFrame::update(View& root, double scale, double now) {
  LayerRenderer::prepare(root);
  const Rect frame = root.frame();
  const QRectF area(frame.x(), frame.y(), frame.width(), frame.height());
  // Taken before the walk: a change while it runs counts as one after this frame.
  changeCountDrawn_ = Layer::changeCount();
  const LayerDamage::Frame damage = LayerDamage::collect(*root.layer(), area, now);
  moving_ = damage.moving;
  const QSize pixels(int(std::ceil(frame.width() * scale)), int(std::ceil(frame.height() * scale)));
  if (pixels.isEmpty() || !(scale > 0)) return {};
  const QRect whole(QPoint(), pixels);

  std::vector<QRect> areas;
  if (image_.size() != pixels || scale_ != scale) {
    // Opaque, as the window's own pixels are: handing a part to the window copies it as it is.
    image_ = QImage(pixels, QImage::Format_RGB32);
    scale_ = scale;
    areas.push_back(whole);
  } else {
    for (const QRectF& r : damage.rects) {
      const QRectF device((r.x() - frame.x()) * scale, (r.y() - frame.y()) * scale, r.width() * scale,
                          r.height() * scale);
      const QRect aligned = device.toAlignedRect().adjusted(0, -kMarginPixels, 0, kMarginPixels) & whole;
      if (!aligned.isEmpty()) areas.push_back(aligned);
    }
    areas = bands(areas, whole);
  }
  if (areas.empty()) return {};

  QPainter painter(&image_);
  QRegion drawn;
  for (const QRect& part : areas) {
    painter.save();
    painter.setClipRect(part);
    painter.fillRect(part, Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    painter.translate(-frame.x(), -frame.y());
    LayerRenderer::render(*root.layer(), painter, now);
    painter.restore();
    drawn |= QRectF(part.x() / scale, part.y() / scale, part.width() / scale, part.height() / scale).toAlignedRect();
  }
  return drawn;
}

}  // namespace kit
