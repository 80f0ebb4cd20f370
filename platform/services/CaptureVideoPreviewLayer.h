#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/ContentMode.h"
#include "platform/ui/Layer.h"

namespace kit {

class CameraCapture;

// A layer that shows a capture session's frames as they come, placed by its video gravity, and
// converts between its own space and the normalized frame space of the session's metadata
// outputs (the rectangle of interest). Main thread.
class CaptureVideoPreviewLayer : public Layer {
public:
  // Shows the session's frames from now on.
  [[nodiscard]] static std::shared_ptr<CaptureVideoPreviewLayer> make(const std::shared_ptr<CameraCapture>& session);

  [[nodiscard]] std::shared_ptr<CameraCapture> session() const { return session_.lock(); }
  // ScaleAspectFit (the default), ScaleAspectFill or ScaleToFill.
  [[nodiscard]] ContentMode videoGravity() const { return contentsGravity(); }
  void setVideoGravity(ContentMode gravity);

  // A rectangle of this layer as a rectangle of interest: normalized in the frame, kept within
  // it. Before the first frame the device's frame size is used.
  [[nodiscard]] Rect metadataOutputRectOfInterestForRect(const Rect& layerRect) const;
  // The other way: a normalized frame rectangle in this layer's space.
  [[nodiscard]] Rect rectForMetadataOutputRectOfInterest(const Rect& frameRect) const;

  // The session hands its frames here.
  void showFrame(const Image& frame);

private:
  // Where the frame shows in the layer's bounds.
  [[nodiscard]] Rect frameRectInLayer() const;

  std::weak_ptr<CameraCapture> session_;
};

}  // namespace kit
