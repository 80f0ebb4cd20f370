#pragma once

#include <memory>
#include <vector>

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

// Finding the nearest view that contains two views, and installing constraints there.
namespace UIView_Lyt {

// The nearest view containing both: walking up from the view, the first that is the other view
// or its parent; failing that, the same walk for the other view's parent, and so on up. None
// when the other view is missing or the two are in different trees.
[[nodiscard]] std::shared_ptr<kit::View> lyt_ancestorSharedWithView(const std::shared_ptr<kit::View>& view,
                                                                    const std::shared_ptr<kit::View>& other);
// Adds the constraint(s) to the shared ancestor; nothing when there is none.
void lyt_addConstraint(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::LayoutConstraint>& constraint,
                       const std::shared_ptr<kit::View>& other);
void lyt_addConstraints(const std::shared_ptr<kit::View>& view,
                        const std::vector<std::shared_ptr<kit::LayoutConstraint>>& constraints,
                        const std::shared_ptr<kit::View>& other);

}  // namespace UIView_Lyt
