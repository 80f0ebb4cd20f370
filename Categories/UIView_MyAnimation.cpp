#include "Categories/UIView_MyAnimation.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"

namespace UIView_MyAnimation {

void setHidden(const std::shared_ptr<kit::View>& view, bool hidden, bool animated, double duration,
               Completion completion) {
  if (!view) return;
  if (!animated) {
    view->setAlpha(hidden ? 0.0 : 1.0);
    view->setHidden(hidden);
    if (completion) completion(true);
    return;
  }
  view->setHidden(false);
  std::weak_ptr<kit::View> weak = view;
  kit::ViewAnimation::animate(
      duration,
      [weak, hidden] {
        if (auto v = weak.lock()) v->setAlpha(hidden ? 0.0 : 1.0);
      },
      [weak, hidden, completion](bool finished) {
        // A fade to hidden that a newer fade in replaced leaves the view to it: the newer fade
        // has set the alpha it ends at.
        if (auto v = weak.lock(); v && !(hidden && v->alpha() > 0)) v->setHidden(hidden);
        if (completion) completion(finished);
      });
}

void setHiddenAfterDuration(const std::shared_ptr<kit::View>& view, bool hidden, int delaySeconds, bool animated,
                            double duration) {
  std::weak_ptr<kit::View> weak = view;
  kit::after(double(delaySeconds), [weak, hidden, animated, duration] {
    if (auto v = weak.lock()) setHidden(v, hidden, animated, duration);
  });
}

}  // namespace UIView_MyAnimation
