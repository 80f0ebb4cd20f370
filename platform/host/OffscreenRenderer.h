#pragma once

#include <QImage>
#include <QString>

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

namespace kit {

class View;

// Draws a whole view tree headless, the way the window shows it: layout and cached drawing are
// brought up to date first, then every layer is painted into one bitmap at the device scale
// (or another scale). The root's frame fills the bitmap.
class OffscreenRenderer {
public:
  // Scale 0 means the device scale. An empty root gives the null image.
  [[nodiscard]] static QImage renderToQImage(View& root, double scale = 0);
  [[nodiscard]] static Image renderToImage(View& root, double scale = 0);
  // Writes the picture as a PNG file (folders are made as needed). On failure returns false and
  // fills the error (domain "OffscreenRenderer").
  static bool writePng(View& root, const QString& path, Error* error = nullptr, double scale = 0);
};

}  // namespace kit
