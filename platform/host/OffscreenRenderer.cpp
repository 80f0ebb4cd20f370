/*
 * Draws a view tree through LayerRenderer at a resolved scale. It returns the result as a raw
 * QImage, as an Image that keeps its scale, or as a PNG file written atomically, where each
 * failing step reports its own error code from 1 to 5.
 */
#include "platform/host/OffscreenRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/graphics/Screen.h"
#include "platform/ui/LayerRenderer.h"
#include "platform/ui/View.h"

namespace kit {

namespace {
// Any scale that is not above zero, a negative one too, falls back to the main screen's scale.
double effectiveScale(double scale) { return scale > 0 ? scale : Screen::main().scale(); }

// It always returns false, so each failing step can report and return in one statement; a null
// error pointer only skips the report.
bool fail(Error* error, long code, const QString& text) {
  if (error) *error = Error(QStringLiteral("OffscreenRenderer"), code, text);
  return false;
}
}  // namespace

QImage OffscreenRenderer::renderToQImage(View& root, double scale) {
  return LayerRenderer::renderToImage(root, effectiveScale(scale));
}

Image OffscreenRenderer::renderToImage(View& root, double scale) {
  const double s = effectiveScale(scale);
  QImage pixels = LayerRenderer::renderToImage(root, s);
  // A null bitmap gives an empty Image rather than one that wraps null pixels.
  return pixels.isNull() ? Image() : Image(std::move(pixels), s);
}

bool OffscreenRenderer::writePng(View& root, const QString& path, Error* error, double scale) {
  const QImage pixels = renderToQImage(root, scale);
  if (pixels.isNull()) return fail(error, 1, QStringLiteral("nothing to draw: the view has no size"));
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) {
    return fail(error, 2, QStringLiteral("cannot make the folder %1").arg(info.absolutePath()));
  }
  // Written whole or not at all.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return fail(error, 3, file.errorString());
  if (!pixels.save(&file, "PNG")) {
    // Cancelling drops the temporary file, so a file already at the path stays as it was.
    file.cancelWriting();
    return fail(error, 4, QStringLiteral("cannot encode the picture"));
  }
  if (!file.commit()) return fail(error, 5, file.errorString());
  return true;
}

}  // namespace kit
