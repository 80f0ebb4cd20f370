/*
 * Stores a touch's window-space position and converts it on request. Each moveTo shifts the
 * current location into previous_, and the view accessors convert from window space through the
 * view's convertPointFrom with no source view.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

namespace kit {

Touch::Touch(Point locationInWindow, const std::shared_ptr<View>& view, double timestamp, int tapCount)
    : location_(locationInWindow),
      previous_(locationInWindow),
      timestamp_(timestamp),
      tapCount_(tapCount),
      view_(view) {}

Point Touch::locationInView(const View* view) const {
  return view ? view->convertPointFrom(location_, nullptr) : location_;
}

Point Touch::previousLocationInView(const View* view) const {
  return view ? view->convertPointFrom(previous_, nullptr) : previous_;
}

void Touch::moveTo(Point locationInWindow, double timestamp) {
  // The previous location starts equal to the current one, so the first move's delta is measured
  // from where the touch began.
  previous_ = location_;
  location_ = locationInWindow;
  timestamp_ = timestamp;
}

}  // namespace kit
