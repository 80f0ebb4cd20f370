/*
 * Creates constraints and passes changes to a held constraint's constant or priority on to the
 * engine of the holder's tree. Non-finite multipliers and constants fall back to 1 and 0. A new
 * constant is queued for an incremental re-solve. A new priority marks the tree's structure dirty,
 * because strength is part of an entry's shape. Either change then asks the holder for layout.
 */
#include "platform/ui/LayoutConstraint.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/LayoutEngine.h"
#include "platform/ui/View.h"

namespace kit {

LayoutConstraint::LayoutConstraint(const std::shared_ptr<View>& item, LayoutAttribute attribute,
                                   LayoutRelation relation, const std::shared_ptr<View>& toItem,
                                   LayoutAttribute toAttribute, double multiplier, double constant)
    : first_(item),
      second_(toItem),
      firstAttribute_(attribute),
      relation_(relation),
      secondAttribute_(toAttribute),
      multiplier_(std::isfinite(multiplier) ? multiplier : 1.0),
      constant_(std::isfinite(constant) ? constant : 0.0) {}

std::shared_ptr<LayoutConstraint> LayoutConstraint::make(const std::shared_ptr<View>& item, LayoutAttribute attribute,
                                                         LayoutRelation relation, const std::shared_ptr<View>& toItem,
                                                         LayoutAttribute toAttribute, double multiplier,
                                                         double constant) {
  return std::make_shared<LayoutConstraint>(item, attribute, relation, toItem, toAttribute, multiplier, constant);
}

void LayoutConstraint::setConstant(double constant) {
  // A constraint that no view holds only stores the value; the engine reads it when the constraint
  // is gathered.
  if (!std::isfinite(constant) || constant == constant_) return;
  constant_ = constant;
  if (holder_) {
    LayoutEngine::constantChanged(*this);
    holder_->setNeedsLayout();
  }
}

void LayoutConstraint::setPriority(double priority) {
  // Clamped before the equality test, so 0 is stored as 1 and 1200 as 1000.
  priority = std::clamp(priority, 1.0, LayoutPriority::Required);
  if (priority == priority_) return;
  priority_ = priority;
  if (holder_) {
    LayoutEngine::treeChanged(*holder_);
    holder_->setNeedsLayout();
  }
}

std::shared_ptr<View> LayoutConstraint::holder() const { return holder_ ? holder_->sharedView() : nullptr; }

}  // namespace kit
