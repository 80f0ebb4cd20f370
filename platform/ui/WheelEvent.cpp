#include "platform/ui/WheelEvent.h"

#include "platform/ui/View.h"

namespace kit {

bool dispatchWheel(View& root, const WheelEvent& event) {
  if (event.delta == Point()) return false;
  root.layoutIfNeeded();
  std::shared_ptr<View> view = root.hitTest(root.convertPointFrom(event.location, nullptr));
  WheelEvent rest = event;
  while (view && !(rest.delta == Point())) {
    rest.delta = view->scrollWheel(rest);
    // Each view is held while it is asked: scrolling may take views out of the tree.
    view = view->superview();
  }
  return !(rest.delta == event.delta);
}

}  // namespace kit
