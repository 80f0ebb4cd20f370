/*
 * Builds equality layout constraints between a view and a second view, its parent or a fixed size,
 * and installs them. Each relation has a builder (the ...By... forms) that only makes constraints.
 * It also has an installer that makes them through the same builder and adds them to a holder: the
 * parent for parent forms, the view itself for width, height and size, and the nearest shared
 * ancestor from UIView_Lyt for two-view forms. Every installer returns what it built, even when no
 * holder was found and nothing was added. Right, bottom, above and left-of margins are subtracted
 * from the other edge; the rest are added.
 */
#include "Categories/UIView_LytConstraint.h"

#include "Categories/UIView_Lyt.h"
#include "platform/foundation/Log.h"

namespace UIView_LytConstraint {

namespace {

using A = kit::LayoutAttribute;

// The parent for the parent forms; logged when there is none.
std::shared_ptr<kit::View> parentOf(const std::shared_ptr<kit::View>& view) {
  // A null view is logged the same way as a view with no parent. The caller gets null, and the
  // constraint is then built with no second view.
  auto parent = view ? view->superview() : nullptr;
  if (!parent) kit::log(QStringLiteral("lyt: the view has no parent; its constraint takes no part in layout"));
  return parent;
}

// Every two-view relation goes through here as view.attribute = other.otherAttribute × multiplier
// + constant, always with the Equal relation. So none of these helpers makes an inequality.
Constraint relate(const std::shared_ptr<kit::View>& view, A attribute, const std::shared_ptr<kit::View>& other,
                  A otherAttribute, double multiplier, double constant) {
  return kit::LayoutConstraint::make(view, attribute, kit::LayoutRelation::Equal, other, otherAttribute, multiplier,
                                     constant);
}

// A size that names no second view: NotAnAttribute and multiplier 1 leave view.attribute =
// constant. Example: width 120 means the view is 120 wide.
Constraint measure(const std::shared_ptr<kit::View>& view, A attribute, double constant) {
  return kit::LayoutConstraint::make(view, attribute, kit::LayoutRelation::Equal, nullptr, A::NotAnAttribute, 1.0,
                                     constant);
}

// With a null holder, as for a view with no parent, the constraint is returned without being added
// anywhere. It takes no part in layout until the caller adds it.
Constraint installIn(const std::shared_ptr<kit::View>& holder, Constraint constraint) {
  if (holder) holder->addConstraint(constraint);
  return constraint;
}

// The list is added in one call, in the order it was built.
Constraints installIn(const std::shared_ptr<kit::View>& holder, Constraints constraints) {
  if (holder) holder->addConstraints(constraints);
  return constraints;
}

// The holder comes from lyt_ancestorSharedWithView. When the two views share no ancestor, the
// constraint is returned without being added.
Constraint installShared(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                         Constraint constraint) {
  UIView_Lyt::lyt_addConstraint(view, constraint, other);
  return constraint;
}

Constraints installShared(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                          Constraints constraints) {
  UIView_Lyt::lyt_addConstraints(view, constraints, other);
  return constraints;
}

}  // namespace

// view.top = other.top + margin. Example: the other's top at 50 and margin 8 put the view's top at
// 58.
Constraint lyt_constraintByAligningTopToViewMargin(const std::shared_ptr<kit::View>& view,
                                                   const std::shared_ptr<kit::View>& other, double margin) {
  return relate(view, A::Top, other, A::Top, 1.0, margin);
}

Constraint lyt_constraintByAligningTopToView(const std::shared_ptr<kit::View>& view,
                                             const std::shared_ptr<kit::View>& other) {
  return lyt_constraintByAligningTopToViewMargin(view, other, 0);
}

// The parent is looked up at the moment of the call, and the constraint names that parent as its
// second view.
Constraint lyt_constraintByAligningTopToParentWithMargin(const std::shared_ptr<kit::View>& view, double margin) {
  return lyt_constraintByAligningTopToViewMargin(view, parentOf(view), margin);
}

Constraint lyt_constraintByAligningTopToParent(const std::shared_ptr<kit::View>& view) {
  return lyt_constraintByAligningTopToViewMargin(view, parentOf(view), 0);
}

// The margin is negated: view.right = other.right − margin. Example: the other's right at 200 and
// margin 8 put the view's right at 192.
Constraint lyt_constraintByAligningRightToViewMargin(const std::shared_ptr<kit::View>& view,
                                                     const std::shared_ptr<kit::View>& other, double margin) {
  return relate(view, A::Right, other, A::Right, 1.0, -margin);
}

Constraint lyt_constraintByAligningRightToView(const std::shared_ptr<kit::View>& view,
                                               const std::shared_ptr<kit::View>& other) {
  return lyt_constraintByAligningRightToViewMargin(view, other, 0);
}

Constraint lyt_constraintByAligningRightToParentWithMargin(const std::shared_ptr<kit::View>& view, double margin) {
  return lyt_constraintByAligningRightToViewMargin(view, parentOf(view), margin);
}

Constraint lyt_constraintByAligningRightToParent(const std::shared_ptr<kit::View>& view) {
  return lyt_constraintByAligningRightToViewMargin(view, parentOf(view), 0);
}

// Negated like the right edge: view.bottom = other.bottom − margin. Example: the other's bottom at
// 300 and margin 10 give 290.
Constraint lyt_constraintByAligningBottomToViewMargin(const std::shared_ptr<kit::View>& view,
                                                      const std::shared_ptr<kit::View>& other, double margin) {
  return relate(view, A::Bottom, other, A::Bottom, 1.0, -margin);
}

Constraint lyt_constraintByAligningBottomToView(const std::shared_ptr<kit::View>& view,
                                                const std::shared_ptr<kit::View>& other) {
  return lyt_constraintByAligningBottomToViewMargin(view, other, 0);
}

Constraint lyt_constraintByAligningBottomToParentWithMargin(const std::shared_ptr<kit::View>& view, double margin) {
  return lyt_constraintByAligningBottomToViewMargin(view, parentOf(view), margin);
}

Constraint lyt_constraintByAligningBottomToParent(const std::shared_ptr<kit::View>& view) {
  return lyt_constraintByAligningBottomToViewMargin(view, parentOf(view), 0);
}

// Added like the top: view.left = other.left + margin.
Constraint lyt_constraintByAligningLeftToViewMargin(const std::shared_ptr<kit::View>& view,
                                                    const std::shared_ptr<kit::View>& other, double margin) {
  return relate(view, A::Left, other, A::Left, 1.0, margin);
}

Constraint lyt_constraintByAligningLeftToView(const std::shared_ptr<kit::View>& view,
                                              const std::shared_ptr<kit::View>& other) {
  return lyt_constraintByAligningLeftToViewMargin(view, other, 0);
}

Constraint lyt_constraintByAligningLeftToParentWithMargin(const std::shared_ptr<kit::View>& view, double margin) {
  return lyt_constraintByAligningLeftToViewMargin(view, parentOf(view), margin);
}

Constraint lyt_constraintByAligningLeftToParent(const std::shared_ptr<kit::View>& view) {
  return lyt_constraintByAligningLeftToViewMargin(view, parentOf(view), 0);
}

// Two constraints, left then right, with the same margin, so the view spans the other's width less
// twice the margin. Example: the other spanning 0 to 200 with margin 8 gives 8 to 192.
Constraints lyt_constraintsByAligningSidesToViewMargin(const std::shared_ptr<kit::View>& view,
                                                       const std::shared_ptr<kit::View>& other, double margin) {
  return {lyt_constraintByAligningLeftToViewMargin(view, other, margin),
          lyt_constraintByAligningRightToViewMargin(view, other, margin)};
}

Constraints lyt_constraintsByAligningSidesToParentWithMargin(const std::shared_ptr<kit::View>& view, double margin) {
  return lyt_constraintsByAligningSidesToViewMargin(view, parentOf(view), margin);
}

// The result is ordered top, right, bottom, left. Each side takes the same margin through the
// single-edge builders, so right and bottom get the negated form.
Constraints lyt_constraintsByAligningToViewMargin(const std::shared_ptr<kit::View>& view,
                                                  const std::shared_ptr<kit::View>& other, double margin) {
  return {lyt_constraintByAligningTopToViewMargin(view, other, margin),
          lyt_constraintByAligningRightToViewMargin(view, other, margin),
          lyt_constraintByAligningBottomToViewMargin(view, other, margin),
          lyt_constraintByAligningLeftToViewMargin(view, other, margin)};
}

Constraints lyt_constraintsByAligningToParentWithMargin(const std::shared_ptr<kit::View>& view, double margin) {
  return lyt_constraintsByAligningToViewMargin(view, parentOf(view), margin);
}

Constraints lyt_constraintsByAligningToParent(const std::shared_ptr<kit::View>& view) {
  return lyt_constraintsByAligningToViewMargin(view, parentOf(view), 0);
}

// view.centerX = other.centerX + offset, with multiplier 1.
Constraint lyt_constraintByCenteringXWithViewOffset(const std::shared_ptr<kit::View>& view,
                                                    const std::shared_ptr<kit::View>& other, double offset) {
  return relate(view, A::CenterX, other, A::CenterX, 1.0, offset);
}

Constraint lyt_constraintByCenteringXWithView(const std::shared_ptr<kit::View>& view,
                                              const std::shared_ptr<kit::View>& other) {
  return lyt_constraintByCenteringXWithViewOffset(view, other, 0);
}

Constraint lyt_constraintByCenteringXInParentWithOffset(const std::shared_ptr<kit::View>& view, double offset) {
  return lyt_constraintByCenteringXWithViewOffset(view, parentOf(view), offset);
}

Constraint lyt_constraintByCenteringXInParent(const std::shared_ptr<kit::View>& view) {
  return lyt_constraintByCenteringXWithViewOffset(view, parentOf(view), 0);
}

Constraint lyt_constraintByCenteringYWithViewOffset(const std::shared_ptr<kit::View>& view,
                                                    const std::shared_ptr<kit::View>& other, double offset) {
  return relate(view, A::CenterY, other, A::CenterY, 1.0, offset);
}

Constraint lyt_constraintByCenteringYWithView(const std::shared_ptr<kit::View>& view,
                                              const std::shared_ptr<kit::View>& other) {
  return lyt_constraintByCenteringYWithViewOffset(view, other, 0);
}

Constraint lyt_constraintByCenteringYInParentWithOffset(const std::shared_ptr<kit::View>& view, double offset) {
  return lyt_constraintByCenteringYWithViewOffset(view, parentOf(view), offset);
}

Constraint lyt_constraintByCenteringYInParent(const std::shared_ptr<kit::View>& view) {
  return lyt_constraintByCenteringYWithViewOffset(view, parentOf(view), 0);
}

// The one offset is added to both centres. With offset 10, the view's centre sits 10 from the
// other's along x and 10 along y. Different offsets per axis need the two single-axis builders.
Constraints lyt_constraintsByCenteringWithViewOffset(const std::shared_ptr<kit::View>& view,
                                                     const std::shared_ptr<kit::View>& other, double offset) {
  return {lyt_constraintByCenteringXWithViewOffset(view, other, offset),
          lyt_constraintByCenteringYWithViewOffset(view, other, offset)};
}

Constraints lyt_constraintsByCenteringWithView(const std::shared_ptr<kit::View>& view,
                                               const std::shared_ptr<kit::View>& other) {
  return lyt_constraintsByCenteringWithViewOffset(view, other, 0);
}

Constraints lyt_constraintsByCenteringInParentWithOffset(const std::shared_ptr<kit::View>& view, double offset) {
  return lyt_constraintsByCenteringWithViewOffset(view, parentOf(view), offset);
}

Constraints lyt_constraintsByCenteringInParent(const std::shared_ptr<kit::View>& view) {
  return lyt_constraintsByCenteringWithViewOffset(view, parentOf(view), 0);
}

// The view's bottom is tied to the other's top: view.bottom = other.top − margin. Example: the
// other's top at 100 and margin 6 put the view's bottom at 94.
Constraint lyt_constraintByPlacingAboveViewMargin(const std::shared_ptr<kit::View>& view,
                                                  const std::shared_ptr<kit::View>& other, double margin) {
  return relate(view, A::Bottom, other, A::Top, 1.0, -margin);
}

Constraint lyt_constraintByPlacingAboveView(const std::shared_ptr<kit::View>& view,
                                            const std::shared_ptr<kit::View>& other) {
  return lyt_constraintByPlacingAboveViewMargin(view, other, 0);
}

// view.left = other.right + margin. Example: the other's right at 120 and margin 4 put the view's
// left at 124.
Constraint lyt_constraintByPlacingRightOfViewMargin(const std::shared_ptr<kit::View>& view,
                                                    const std::shared_ptr<kit::View>& other, double margin) {
  return relate(view, A::Left, other, A::Right, 1.0, margin);
}

Constraint lyt_constraintByPlacingRightOfView(const std::shared_ptr<kit::View>& view,
                                              const std::shared_ptr<kit::View>& other) {
  return lyt_constraintByPlacingRightOfViewMargin(view, other, 0);
}

// view.top = other.bottom + margin. Example: the other's bottom at 80 and margin 5 give a top of
// 85.
Constraint lyt_constraintByPlacingBelowViewMargin(const std::shared_ptr<kit::View>& view,
                                                  const std::shared_ptr<kit::View>& other, double margin) {
  return relate(view, A::Top, other, A::Bottom, 1.0, margin);
}

Constraint lyt_constraintByPlacingBelowView(const std::shared_ptr<kit::View>& view,
                                            const std::shared_ptr<kit::View>& other) {
  return lyt_constraintByPlacingBelowViewMargin(view, other, 0);
}

// view.right = other.left − margin, the mirror of placing to the right.
Constraint lyt_constraintByPlacingLeftOfViewMargin(const std::shared_ptr<kit::View>& view,
                                                   const std::shared_ptr<kit::View>& other, double margin) {
  return relate(view, A::Right, other, A::Left, 1.0, -margin);
}

Constraint lyt_constraintByPlacingLeftOfView(const std::shared_ptr<kit::View>& view,
                                             const std::shared_ptr<kit::View>& other) {
  return lyt_constraintByPlacingLeftOfViewMargin(view, other, 0);
}

// Position is a left edge measured from the parent's left edge, not an absolute x. Example: x 20
// means 20 from the parent's left. Without a parent, the constraint has no second view.
Constraint lyt_constraintBySettingX(const std::shared_ptr<kit::View>& view, double x) {
  return lyt_constraintByAligningLeftToParentWithMargin(view, x);
}

Constraint lyt_constraintBySettingY(const std::shared_ptr<kit::View>& view, double y) {
  return lyt_constraintByAligningTopToParentWithMargin(view, y);
}

// x first, then y. Each resolves the parent on its own, so a missing parent is logged once per
// constraint.
Constraints lyt_constraintsBySettingOrigin(const std::shared_ptr<kit::View>& view, kit::Point origin) {
  return {lyt_constraintBySettingX(view, origin.x), lyt_constraintBySettingY(view, origin.y)};
}

// Width and height name no other view, which is why the installers put them in the view itself.
Constraint lyt_constraintBySettingWidth(const std::shared_ptr<kit::View>& view, double width) {
  return measure(view, A::Width, width);
}

Constraint lyt_constraintBySettingHeight(const std::shared_ptr<kit::View>& view, double height) {
  return measure(view, A::Height, height);
}

Constraints lyt_constraintsBySettingSize(const std::shared_ptr<kit::View>& view, kit::Size size) {
  return {lyt_constraintBySettingWidth(view, size.width), lyt_constraintBySettingHeight(view, size.height)};
}

// The order is x, y, width, height; lyt_setFrame depends on it to split the list between two
// holders.
Constraints lyt_constraintsBySettingFrame(const std::shared_ptr<kit::View>& view, const kit::Rect& frame) {
  return {lyt_constraintBySettingX(view, frame.x()), lyt_constraintBySettingY(view, frame.y()),
          lyt_constraintBySettingWidth(view, frame.width()), lyt_constraintBySettingHeight(view, frame.height())};
}

// view.width = other.width × multiplier, with no constant. Example: multiplier 0.5 and an other
// view 200 wide give 100.
Constraint lyt_constraintByMatchingWidthToViewMultiplier(const std::shared_ptr<kit::View>& view,
                                                         const std::shared_ptr<kit::View>& other, double multiplier) {
  return relate(view, A::Width, other, A::Width, multiplier, 0);
}

Constraint lyt_constraintByMatchingWidthToView(const std::shared_ptr<kit::View>& view,
                                               const std::shared_ptr<kit::View>& other) {
  return lyt_constraintByMatchingWidthToViewMultiplier(view, other, 1.0);
}

Constraint lyt_constraintByMatchingHeightToViewMultiplier(const std::shared_ptr<kit::View>& view,
                                                          const std::shared_ptr<kit::View>& other, double multiplier) {
  return relate(view, A::Height, other, A::Height, multiplier, 0);
}

Constraint lyt_constraintByMatchingHeightToView(const std::shared_ptr<kit::View>& view,
                                                const std::shared_ptr<kit::View>& other) {
  return lyt_constraintByMatchingHeightToViewMultiplier(view, other, 1.0);
}

// Both use multiplier 1, width first.
Constraints lyt_constraintsByMatchingSizeToView(const std::shared_ptr<kit::View>& view,
                                                const std::shared_ptr<kit::View>& other) {
  return {lyt_constraintByMatchingWidthToView(view, other), lyt_constraintByMatchingHeightToView(view, other)};
}

// parentOf runs once for the holder and again inside the builder. With no parent, the message is
// logged twice and the constraint, made with no second view, is not installed.
Constraint lyt_alignTopToParent(const std::shared_ptr<kit::View>& view) {
  return installIn(parentOf(view), lyt_constraintByAligningTopToParent(view));
}

Constraint lyt_alignTopToParentWithMargin(const std::shared_ptr<kit::View>& view, double margin) {
  return installIn(parentOf(view), lyt_constraintByAligningTopToParentWithMargin(view, margin));
}

// Two-view installers put the constraint in the nearest view holding both. For siblings that is
// their common parent; when one view is the other's parent, it is that parent.
Constraint lyt_alignTopToView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other) {
  return installShared(view, other, lyt_constraintByAligningTopToView(view, other));
}

Constraint lyt_alignTopToViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                    double margin) {
  return installShared(view, other, lyt_constraintByAligningTopToViewMargin(view, other, margin));
}

Constraint lyt_alignRightToParent(const std::shared_ptr<kit::View>& view) {
  return installIn(parentOf(view), lyt_constraintByAligningRightToParent(view));
}

Constraint lyt_alignRightToParentWithMargin(const std::shared_ptr<kit::View>& view, double margin) {
  return installIn(parentOf(view), lyt_constraintByAligningRightToParentWithMargin(view, margin));
}

Constraint lyt_alignRightToView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other) {
  return installShared(view, other, lyt_constraintByAligningRightToView(view, other));
}

Constraint lyt_alignRightToViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                      double margin) {
  return installShared(view, other, lyt_constraintByAligningRightToViewMargin(view, other, margin));
}

Constraint lyt_alignBottomToParent(const std::shared_ptr<kit::View>& view) {
  return installIn(parentOf(view), lyt_constraintByAligningBottomToParent(view));
}

Constraint lyt_alignBottomToParentWithMargin(const std::shared_ptr<kit::View>& view, double margin) {
  return installIn(parentOf(view), lyt_constraintByAligningBottomToParentWithMargin(view, margin));
}

Constraint lyt_alignBottomToView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other) {
  return installShared(view, other, lyt_constraintByAligningBottomToView(view, other));
}

Constraint lyt_alignBottomToViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                       double margin) {
  return installShared(view, other, lyt_constraintByAligningBottomToViewMargin(view, other, margin));
}

Constraint lyt_alignLeftToParent(const std::shared_ptr<kit::View>& view) {
  return installIn(parentOf(view), lyt_constraintByAligningLeftToParent(view));
}

Constraint lyt_alignLeftToParentWithMargin(const std::shared_ptr<kit::View>& view, double margin) {
  return installIn(parentOf(view), lyt_constraintByAligningLeftToParentWithMargin(view, margin));
}

Constraint lyt_alignLeftToView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other) {
  return installShared(view, other, lyt_constraintByAligningLeftToView(view, other));
}

Constraint lyt_alignLeftToViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                     double margin) {
  return installShared(view, other, lyt_constraintByAligningLeftToViewMargin(view, other, margin));
}

// Margin 0 goes through the with-margin builder, and both side constraints are added to the parent
// in one call.
Constraints lyt_alignSidesToParent(const std::shared_ptr<kit::View>& view) {
  return installIn(parentOf(view), lyt_constraintsByAligningSidesToParentWithMargin(view, 0));
}

Constraints lyt_alignSidesToParentWithMargin(const std::shared_ptr<kit::View>& view, double margin) {
  return installIn(parentOf(view), lyt_constraintsByAligningSidesToParentWithMargin(view, margin));
}

Constraints lyt_alignSidesToView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other) {
  return installShared(view, other, lyt_constraintsByAligningSidesToViewMargin(view, other, 0));
}

Constraints lyt_alignSidesToViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                       double margin) {
  return installShared(view, other, lyt_constraintsByAligningSidesToViewMargin(view, other, margin));
}

Constraints lyt_alignToParent(const std::shared_ptr<kit::View>& view) {
  return installIn(parentOf(view), lyt_constraintsByAligningToParent(view));
}

Constraints lyt_alignToParentWithMargin(const std::shared_ptr<kit::View>& view, double margin) {
  return installIn(parentOf(view), lyt_constraintsByAligningToParentWithMargin(view, margin));
}

// All four edges are added to the shared ancestor in one addConstraints call, in top, right,
// bottom, left order.
Constraints lyt_alignToView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other) {
  return installShared(view, other, lyt_constraintsByAligningToViewMargin(view, other, 0));
}

Constraints lyt_alignToViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                  double margin) {
  return installShared(view, other, lyt_constraintsByAligningToViewMargin(view, other, margin));
}

// Centre forms are held like the edge forms: by the parent for parent forms, by the shared
// ancestor for two-view forms.
Constraint lyt_centerXInParent(const std::shared_ptr<kit::View>& view) {
  return installIn(parentOf(view), lyt_constraintByCenteringXInParent(view));
}

Constraint lyt_centerXInParentWithOffset(const std::shared_ptr<kit::View>& view, double offset) {
  return installIn(parentOf(view), lyt_constraintByCenteringXInParentWithOffset(view, offset));
}

Constraint lyt_centerXWithView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other) {
  return installShared(view, other, lyt_constraintByCenteringXWithView(view, other));
}

Constraint lyt_centerXWithViewOffset(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                     double offset) {
  return installShared(view, other, lyt_constraintByCenteringXWithViewOffset(view, other, offset));
}

Constraint lyt_centerYInParent(const std::shared_ptr<kit::View>& view) {
  return installIn(parentOf(view), lyt_constraintByCenteringYInParent(view));
}

Constraint lyt_centerYInParentWithOffset(const std::shared_ptr<kit::View>& view, double offset) {
  return installIn(parentOf(view), lyt_constraintByCenteringYInParentWithOffset(view, offset));
}

Constraint lyt_centerYWithView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other) {
  return installShared(view, other, lyt_constraintByCenteringYWithView(view, other));
}

Constraint lyt_centerYWithViewOffset(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                     double offset) {
  return installShared(view, other, lyt_constraintByCenteringYWithViewOffset(view, other, offset));
}

// Both centre constraints go to the parent together. The x and y builders each look up the parent
// again.
Constraints lyt_centerInParent(const std::shared_ptr<kit::View>& view) {
  return installIn(parentOf(view), lyt_constraintsByCenteringInParent(view));
}

Constraints lyt_centerInParentWithOffset(const std::shared_ptr<kit::View>& view, double offset) {
  return installIn(parentOf(view), lyt_constraintsByCenteringInParentWithOffset(view, offset));
}

Constraints lyt_centerWithView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other) {
  return installShared(view, other, lyt_constraintsByCenteringWithView(view, other));
}

Constraints lyt_centerWithViewOffset(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                     double offset) {
  return installShared(view, other, lyt_constraintsByCenteringWithViewOffset(view, other, offset));
}

// Placing forms always name a second view, so every one of them is held by the shared ancestor;
// there is no parent form.
Constraint lyt_placeAboveView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other) {
  return installShared(view, other, lyt_constraintByPlacingAboveView(view, other));
}

Constraint lyt_placeAboveViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                    double margin) {
  return installShared(view, other, lyt_constraintByPlacingAboveViewMargin(view, other, margin));
}

Constraint lyt_placeRightOfView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other) {
  return installShared(view, other, lyt_constraintByPlacingRightOfView(view, other));
}

Constraint lyt_placeRightOfViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                      double margin) {
  return installShared(view, other, lyt_constraintByPlacingRightOfViewMargin(view, other, margin));
}

Constraint lyt_placeBelowView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other) {
  return installShared(view, other, lyt_constraintByPlacingBelowView(view, other));
}

Constraint lyt_placeBelowViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                    double margin) {
  return installShared(view, other, lyt_constraintByPlacingBelowViewMargin(view, other, margin));
}

Constraint lyt_placeLeftOfView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other) {
  return installShared(view, other, lyt_constraintByPlacingLeftOfView(view, other));
}

Constraint lyt_placeLeftOfViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                     double margin) {
  return installShared(view, other, lyt_constraintByPlacingLeftOfViewMargin(view, other, margin));
}

// Position constraints name the parent as their second view, so they are held by it.
Constraint lyt_setX(const std::shared_ptr<kit::View>& view, double x) {
  return installIn(parentOf(view), lyt_constraintBySettingX(view, x));
}

Constraint lyt_setY(const std::shared_ptr<kit::View>& view, double y) {
  return installIn(parentOf(view), lyt_constraintBySettingY(view, y));
}

Constraints lyt_setOrigin(const std::shared_ptr<kit::View>& view, kit::Point origin) {
  return installIn(parentOf(view), lyt_constraintsBySettingOrigin(view, origin));
}

// Held by the view itself, since it is the only view the constraint names. This installs even when
// the view has no parent.
Constraint lyt_setWidth(const std::shared_ptr<kit::View>& view, double width) {
  return installIn(view, lyt_constraintBySettingWidth(view, width));
}

Constraint lyt_setHeight(const std::shared_ptr<kit::View>& view, double height) {
  return installIn(view, lyt_constraintBySettingHeight(view, height));
}

Constraints lyt_setSize(const std::shared_ptr<kit::View>& view, kit::Size size) {
  return installIn(view, lyt_constraintsBySettingSize(view, size));
}

// The frame's four constraints need two holders. made[0] and made[1] (x, y) name the parent and go
// there; made[2] and made[3] (width, height) name only the view and go to it.
Constraints lyt_setFrame(const std::shared_ptr<kit::View>& view, const kit::Rect& frame) {
  const Constraints made = lyt_constraintsBySettingFrame(view, frame);
  // parentOf runs here a third time, after the x and y builders. All four constraints are returned
  // in x, y, width, height order whether or not a parent was found.
  installIn(parentOf(view), Constraints{made[0], made[1]});
  installIn(view, Constraints{made[2], made[3]});
  return made;
}

// view.width = other.width, held by the shared ancestor.
Constraint lyt_matchWidthToView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other) {
  return installShared(view, other, lyt_constraintByMatchingWidthToView(view, other));
}

Constraint lyt_matchHeightToView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other) {
  return installShared(view, other, lyt_constraintByMatchingHeightToView(view, other));
}

// Example: multiplier 2 makes the view twice as wide as the other; multiplier 0 ties the width to
// 0.
Constraint lyt_matchWidthToViewMultiplier(const std::shared_ptr<kit::View>& view,
                                          const std::shared_ptr<kit::View>& other, double multiplier) {
  return installShared(view, other, lyt_constraintByMatchingWidthToViewMultiplier(view, other, multiplier));
}

Constraint lyt_matchHeightToViewMultiplier(const std::shared_ptr<kit::View>& view,
                                           const std::shared_ptr<kit::View>& other, double multiplier) {
  // The same for heights. Example: multiplier 0.25 and an other view 400 high give 100.
  return installShared(view, other, lyt_constraintByMatchingHeightToViewMultiplier(view, other, multiplier));
}

}  // namespace UIView_LytConstraint
