/*
 * Finds where a constraint between two views can be held and adds it there. Both adders do nothing
 * when no shared ancestor is found.
 */
#include "Categories/UIView_Lyt.h"

namespace UIView_Lyt {

std::shared_ptr<kit::View> lyt_ancestorSharedWithView(const std::shared_ptr<kit::View>& view,
                                                      const std::shared_ptr<kit::View>& other) {
  if (!view) return nullptr;
  for (const kit::View* target = other.get(); target; target = target->superviewPointer()) {
    for (kit::View* r = view.get(); r; r = r->superviewPointer()) {
      // The outer loop climbs from the other view and the inner loop from the view. Example: with
      // siblings A and B under P, take target B; r=A matches neither B nor B's parent, but r=P is
      // B's parent, so P is returned.
      if (target == r || target->superviewPointer() == r) return r->sharedView();
    }
  }
  return nullptr;
}

void lyt_addConstraint(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::LayoutConstraint>& constraint,
                       const std::shared_ptr<kit::View>& other) {
  if (auto ancestor = lyt_ancestorSharedWithView(view, other)) ancestor->addConstraint(constraint);
}

void lyt_addConstraints(const std::shared_ptr<kit::View>& view,
                        const std::vector<std::shared_ptr<kit::LayoutConstraint>>& constraints,
                        const std::shared_ptr<kit::View>& other) {
  if (auto ancestor = lyt_ancestorSharedWithView(view, other)) ancestor->addConstraints(constraints);
}

}  // namespace UIView_Lyt
