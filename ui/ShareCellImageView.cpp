/*
 * Works out how large a share cell's image should display: its own size when small enough,
 * otherwise scaled to fit.
 */
#include "ui/ShareCellImageView.h"

#include "platform/graphics/Screen.h"

kit::Size ShareCellImageView::suitableSizeOfImg(const kit::Image& image) {
  if (image.isNull()) return kit::Size(0, 0);
  const float maxWidth = float(kit::Screen::main().bounds().width() - 40.0);
  const double w = image.size().width;
  const double h = image.size().height;
  if (h < 200.0 && w < maxWidth) return kit::Size(w, h);
  // Wide images hit the width limit first: with maxWidth 335, a 670×100 image becomes 335×50.
  if (h / w < 200.0 / maxWidth) return kit::Size(maxWidth, float(maxWidth * h / w));
  return kit::Size(float(200.0 * w / h), 200.0);
}
