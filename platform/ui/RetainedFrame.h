#pragma once

#include <QImage>
#include <QRegion>

namespace kit {

class View;

// The picture of a view tree kept from one frame to the next, as a window shows it: each frame
// brings the tree up to date and draws again only what changed since the frame before
// (LayerDamage), nothing when nothing did, on black where nothing covers. The picture is whole
// after every update, so that any part of it may be shown at any time. Main thread.
class RetainedFrame {
public:
  // Brings the tree up to date (LayerRenderer::prepare) and draws what changed, with the values
  // of the clock time `now`, `scale` pixels a point, the root's frame filling the picture.
  // Returns the part drawn again, in whole points from the top left of the root's frame: all of
  // it the first time and after a change of size or scale, nothing when nothing changed.
  QRegion update(View& root, double scale, double now);

  [[nodiscard]] const QImage& image() const { return image_; }
  [[nodiscard]] double scale() const { return scale_; }
  // Whether an animation ran at the last update: the next frame differs without any change.
  [[nodiscard]] bool isMoving() const { return moving_; }
  // Layer::changeCount() when the last update took note of the changes: a count past it means
  // something changed after (while the frame was drawn, or since).
  [[nodiscard]] unsigned long long changeCountDrawn() const { return changeCountDrawn_; }

private:
  QImage image_;
  double scale_ = 0;
  bool moving_ = false;
  unsigned long long changeCountDrawn_ = 0;
};

}  // namespace kit
