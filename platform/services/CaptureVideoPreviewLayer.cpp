/*
 * Places the session's frames in the layer by its gravity and maps rectangles between layer space
 * and normalized frame space. Both conversions go through frameRectInLayer, whose frame size comes
 * from the shown image, else the session's device, else the layer bounds.
 */
#include "platform/services/CaptureVideoPreviewLayer.h"

#include "platform/services/CameraCapture.h"

namespace kit {

std::shared_ptr<CaptureVideoPreviewLayer> CaptureVideoPreviewLayer::make(
    const std::shared_ptr<CameraCapture>& session) {
  auto layer = std::make_shared<CaptureVideoPreviewLayer>();
  layer->setContentsGravity(ContentMode::ScaleAspectFit);
  layer->setMasksToBounds(true);
  layer->session_ = session;
  if (session) session->addPreviewLayer(layer);
  return layer;
}

void CaptureVideoPreviewLayer::setVideoGravity(ContentMode gravity) {
  if (gravity != ContentMode::ScaleAspectFit && gravity != ContentMode::ScaleAspectFill &&
      gravity != ContentMode::ScaleToFill) {
    // Any other content mode falls back to aspect fit.
    gravity = ContentMode::ScaleAspectFit;
  }
  setContentsGravity(gravity);
}

void CaptureVideoPreviewLayer::showFrame(const Image& frame) { setContents(frame); }

Rect CaptureVideoPreviewLayer::frameRectInLayer() const {
  Size frame;
  if (!contents().isNull()) {
    frame = Size(contents().pixelWidth(), contents().pixelHeight());
  } else if (auto capture = session_.lock()) {
    frame = capture->frameDimensions();
  }
  // With no size known, the frame is taken to fill the bounds, so conversions still yield numbers.
  if (frame.isEmpty()) frame = bounds().size;
  return placeContent(contentsGravity(), frame, bounds());
}

Rect CaptureVideoPreviewLayer::metadataOutputRectOfInterestForRect(const Rect& layerRect) const {
  const Rect shown = frameRectInLayer();
  if (shown.isEmpty() || layerRect.isNull()) return Rect(0, 0, 0, 0);
  const Rect r = layerRect.standardized();
  // For example, with the frame shown at (0, 100, 400, 300), the layer rect (100, 175, 200, 150)
  // becomes (0.25, 0.25, 0.5, 0.5).
  const Rect normalized((r.x() - shown.x()) / shown.width(), (r.y() - shown.y()) / shown.height(),
                        r.width() / shown.width(), r.height() / shown.height());
  const Rect kept = normalized.intersection(Rect(0, 0, 1, 1));
  return kept.isNull() ? Rect(0, 0, 0, 0) : kept;
}

Rect CaptureVideoPreviewLayer::rectForMetadataOutputRectOfInterest(const Rect& frameRect) const {
  const Rect shown = frameRectInLayer();
  // Unlike the other direction, nothing is clipped, so values outside 0...1 map outside the shown
  // frame.
  const Rect r = frameRect.standardized();
  return Rect(shown.x() + r.x() * shown.width(), shown.y() + r.y() * shown.height(), r.width() * shown.width(),
              r.height() * shown.height());
}

}  // namespace kit
