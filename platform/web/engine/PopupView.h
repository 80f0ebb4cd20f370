#pragma once

#include <memory>

#include "platform/ui/View.h"

class QWidget;

namespace kit {

class WebViewCore;

// The page's open pop-up inside its web view (see PagePopup), where it is placed: draws its
// picture and gives it the taps, drags and wheel that come to it. It stands in front as an
// overlay: Escape closes the pop-up and leaves its field as it was when it opened (the other keys
// go to the page, which hands them to its pop-up).
class PopupView : public View {
public:
  explicit PopupView(std::weak_ptr<WebViewCore> core);

  void paint(DrawingContext& context) const override;
  [[nodiscard]] bool paintsContent() const override { return true; }
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  [[nodiscard]] Point scrollWheel(const WheelEvent& event) override;

private:
  [[nodiscard]] QWidget* target() const;

  std::weak_ptr<WebViewCore> core_;
  Point start_;
  Point last_;
  bool active_ = false;
  bool dragging_ = false;
};

}  // namespace kit
