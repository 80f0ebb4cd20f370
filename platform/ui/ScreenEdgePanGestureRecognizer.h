#pragma once

#include <functional>

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ViewController.h"

namespace kit {

// A pan that only starts from an edge of its view (the screen's edge for a full-screen view):
// a touch that goes down further in than the edge width fails it at once. The owner may add a
// gate that is asked when the pan is about to begin (before the delegate).
class ScreenEdgePanGestureRecognizer : public PanGestureRecognizer {
public:
  using PanGestureRecognizer::PanGestureRecognizer;
  using Gate = std::function<bool(ScreenEdgePanGestureRecognizer& recognizer)>;

  // RectEdge bits (left and right are used).
  [[nodiscard]] unsigned edges() const { return edges_; }
  void setEdges(unsigned edges) { edges_ = edges; }
  [[nodiscard]] double edgeWidth() const { return edgeWidth_; }
  void setEdgeWidth(double width) { edgeWidth_ = width; }
  void setGate(Gate gate) { gate_ = std::move(gate); }
  // The edge the touch started at (RectEdgeNone before a touch).
  [[nodiscard]] unsigned startEdge() const { return startEdge_; }

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void reset() override;

protected:
  [[nodiscard]] bool shouldBegin() override;

private:
  unsigned edges_ = RectEdgeLeft;
  double edgeWidth_ = 20;
  unsigned startEdge_ = RectEdgeNone;
  Gate gate_;
};

}  // namespace kit
