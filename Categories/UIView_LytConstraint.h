/*
 * Declares free functions that turn a view, an optional second view and a number into shared
 * layout constraints. They come in two families: builders only create and return their
 * constraints, and are marked nodiscard because a dropped result is simply lost; installers create
 * the same constraints, add them to the view that holds them, and then return them. Data flows one
 * way, from the arguments into new constraint objects, and nothing is kept between calls. Callers
 * should add the view to its parent before using any parent form, because a view with no parent
 * yields constraints that do nothing, and should switch off frame translation themselves.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

// Constraints in one call: builders make and answer them (lyt_constraintBy... one,
// lyt_constraintsBy... several, in the order each names); installers make the same ones, add
// them to the view that should hold them and answer them. The receiving view is always the
// first item; every relation is "equal", with multiplier 1.0 unless one is given. Aligning with
// a positive margin moves the view inwards (down from the top, left from the right edge, up from
// the bottom, right from the left edge). Nothing here switches off the view's frame translation:
// callers do that on the views they constrain. A parent form on a view without a parent answers
// constraints that take no part in layout and installs nothing (logged).
namespace UIView_LytConstraint {

using Constraint = std::shared_ptr<kit::LayoutConstraint>;
using Constraints = std::vector<Constraint>;

// --- Align builders (21) ---
// Each edge against the same edge of the other view: top and left + margin, right and bottom
// - margin; the parent forms use the parent, those without a margin 0.
[[nodiscard]] Constraint lyt_constraintByAligningTopToViewMargin(const std::shared_ptr<kit::View>& view,
                                                                 const std::shared_ptr<kit::View>& other,
                                                                 double margin);
// Same as the margin form with margin 0, so the two top edges coincide.
[[nodiscard]] Constraint lyt_constraintByAligningTopToView(const std::shared_ptr<kit::View>& view,
                                                           const std::shared_ptr<kit::View>& other);
// Compares the top with the parent's top; a margin of 12 puts the view's top 12 below the parent's
// top.
[[nodiscard]] Constraint lyt_constraintByAligningTopToParentWithMargin(const std::shared_ptr<kit::View>& view,
                                                                       double margin);
// Margin 0 parent form. If the view has no parent, the answer takes no part in layout.
[[nodiscard]] Constraint lyt_constraintByAligningTopToParent(const std::shared_ptr<kit::View>& view);
// The right edge equals the other's right edge minus the margin, so a margin of 8 leaves the
// view's right edge 8 to the left of the other's.
[[nodiscard]] Constraint lyt_constraintByAligningRightToViewMargin(const std::shared_ptr<kit::View>& view,
                                                                   const std::shared_ptr<kit::View>& other,
                                                                   double margin);
// Margin 0: the right edges coincide.
[[nodiscard]] Constraint lyt_constraintByAligningRightToView(const std::shared_ptr<kit::View>& view,
                                                             const std::shared_ptr<kit::View>& other);
// The margin is subtracted from the parent's right edge, so a negative margin pushes the view past
// that edge.
[[nodiscard]] Constraint lyt_constraintByAligningRightToParentWithMargin(const std::shared_ptr<kit::View>& view,
                                                                         double margin);
// Zero-margin parent form; it is inert when the view has no parent.
[[nodiscard]] Constraint lyt_constraintByAligningRightToParent(const std::shared_ptr<kit::View>& view);
// The bottom equals the other's bottom minus the margin, so a margin of 10 lifts the view's bottom
// 10 above the other's.
[[nodiscard]] Constraint lyt_constraintByAligningBottomToViewMargin(const std::shared_ptr<kit::View>& view,
                                                                    const std::shared_ptr<kit::View>& other,
                                                                    double margin);
// Margin 0: the bottom edges coincide.
[[nodiscard]] Constraint lyt_constraintByAligningBottomToView(const std::shared_ptr<kit::View>& view,
                                                              const std::shared_ptr<kit::View>& other);
// Parent form of the bottom rule; a margin of 20 keeps the view's bottom 20 above the parent's.
[[nodiscard]] Constraint lyt_constraintByAligningBottomToParentWithMargin(const std::shared_ptr<kit::View>& view,
                                                                          double margin);
[[nodiscard]] Constraint lyt_constraintByAligningBottomToParent(const std::shared_ptr<kit::View>& view);
// The left edge equals the other's left edge plus the margin, so a margin of 8 moves the view 8 to
// the right.
[[nodiscard]] Constraint lyt_constraintByAligningLeftToViewMargin(const std::shared_ptr<kit::View>& view,
                                                                  const std::shared_ptr<kit::View>& other,
                                                                  double margin);
// Margin 0: the left edges coincide.
[[nodiscard]] Constraint lyt_constraintByAligningLeftToView(const std::shared_ptr<kit::View>& view,
                                                            const std::shared_ptr<kit::View>& other);
// The margin is added to the parent's left edge; with margin 0 this matches
// lyt_constraintByAligningLeftToParent.
[[nodiscard]] Constraint lyt_constraintByAligningLeftToParentWithMargin(const std::shared_ptr<kit::View>& view,
                                                                        double margin);
[[nodiscard]] Constraint lyt_constraintByAligningLeftToParent(const std::shared_ptr<kit::View>& view);
// left, right
[[nodiscard]] Constraints lyt_constraintsByAligningSidesToViewMargin(const std::shared_ptr<kit::View>& view,
                                                                     const std::shared_ptr<kit::View>& other,
                                                                     double margin);
// Answers left then right, both with the same margin. In a parent 300 wide with a margin of 16,
// the view spans 16 to 284, which is 268 wide.
[[nodiscard]] Constraints lyt_constraintsByAligningSidesToParentWithMargin(const std::shared_ptr<kit::View>& view,
                                                                           double margin);
// top, right, bottom, left
[[nodiscard]] Constraints lyt_constraintsByAligningToViewMargin(const std::shared_ptr<kit::View>& view,
                                                                const std::shared_ptr<kit::View>& other, double margin);
// Answers four constraints (top, right, bottom, left) sharing one margin, so the view is inset
// evenly. A margin of 10 in a parent of 200 by 100 leaves a view of 180 by 80.
[[nodiscard]] Constraints lyt_constraintsByAligningToParentWithMargin(const std::shared_ptr<kit::View>& view,
                                                                      double margin);
// Margin 0, so the view fills the parent. Without a parent, all four answers are inert.
[[nodiscard]] Constraints lyt_constraintsByAligningToParent(const std::shared_ptr<kit::View>& view);

// --- Centre builders (12) ---
[[nodiscard]] Constraint lyt_constraintByCenteringXWithViewOffset(const std::shared_ptr<kit::View>& view,
                                                                  const std::shared_ptr<kit::View>& other,
                                                                  double offset);
// Offset 0 form: the two views share one vertical centre line.
[[nodiscard]] Constraint lyt_constraintByCenteringXWithView(const std::shared_ptr<kit::View>& view,
                                                            const std::shared_ptr<kit::View>& other);
// Compares the horizontal centre with the parent's centre, moved by the offset.
[[nodiscard]] Constraint lyt_constraintByCenteringXInParentWithOffset(const std::shared_ptr<kit::View>& view,
                                                                      double offset);
// Zero-offset parent form; it has effect only once the view has a parent.
[[nodiscard]] Constraint lyt_constraintByCenteringXInParent(const std::shared_ptr<kit::View>& view);
// Compares the vertical centre with the other's, moved by the offset.
[[nodiscard]] Constraint lyt_constraintByCenteringYWithViewOffset(const std::shared_ptr<kit::View>& view,
                                                                  const std::shared_ptr<kit::View>& other,
                                                                  double offset);
// Offset 0: the two views share one horizontal centre line.
[[nodiscard]] Constraint lyt_constraintByCenteringYWithView(const std::shared_ptr<kit::View>& view,
                                                            const std::shared_ptr<kit::View>& other);
[[nodiscard]] Constraint lyt_constraintByCenteringYInParentWithOffset(const std::shared_ptr<kit::View>& view,
                                                                      double offset);
// Zero-offset form; it is inert without a parent.
[[nodiscard]] Constraint lyt_constraintByCenteringYInParent(const std::shared_ptr<kit::View>& view);
// centre X, centre Y, the same offset for both
[[nodiscard]] Constraints lyt_constraintsByCenteringWithViewOffset(const std::shared_ptr<kit::View>& view,
                                                                   const std::shared_ptr<kit::View>& other,
                                                                   double offset);
// Answers centre X then centre Y, both with offset 0.
[[nodiscard]] Constraints lyt_constraintsByCenteringWithView(const std::shared_ptr<kit::View>& view,
                                                             const std::shared_ptr<kit::View>& other);
// One offset serves both axes, so an offset of 5 moves the view along X and along Y, not along
// only one.
[[nodiscard]] Constraints lyt_constraintsByCenteringInParentWithOffset(const std::shared_ptr<kit::View>& view,
                                                                       double offset);
// Zero-offset form of the pair; without a parent, both answers are inert.
[[nodiscard]] Constraints lyt_constraintsByCenteringInParent(const std::shared_ptr<kit::View>& view);

// --- Place builders (8): a positive margin moves the view away from the other ---
[[nodiscard]] Constraint lyt_constraintByPlacingAboveViewMargin(const std::shared_ptr<kit::View>& view,
                                                                const std::shared_ptr<kit::View>& other, double margin);
// No-margin form: the view sits flush against the other, with no gap.
[[nodiscard]] Constraint lyt_constraintByPlacingAboveView(const std::shared_ptr<kit::View>& view,
                                                          const std::shared_ptr<kit::View>& other);
// A margin of 6 puts the view 6 further to the right, away from the other, than margin 0 would.
[[nodiscard]] Constraint lyt_constraintByPlacingRightOfViewMargin(const std::shared_ptr<kit::View>& view,
                                                                  const std::shared_ptr<kit::View>& other,
                                                                  double margin);
// Margin 0: the view sits flush to the right of the other.
[[nodiscard]] Constraint lyt_constraintByPlacingRightOfView(const std::shared_ptr<kit::View>& view,
                                                            const std::shared_ptr<kit::View>& other);
// A positive margin moves the view down, away from the other; a negative one makes the two
// overlap.
[[nodiscard]] Constraint lyt_constraintByPlacingBelowViewMargin(const std::shared_ptr<kit::View>& view,
                                                                const std::shared_ptr<kit::View>& other, double margin);
// Margin 0: the view sits directly below the other.
[[nodiscard]] Constraint lyt_constraintByPlacingBelowView(const std::shared_ptr<kit::View>& view,
                                                          const std::shared_ptr<kit::View>& other);
// A positive margin moves the view further left, away from the other.
[[nodiscard]] Constraint lyt_constraintByPlacingLeftOfViewMargin(const std::shared_ptr<kit::View>& view,
                                                                 const std::shared_ptr<kit::View>& other,
                                                                 double margin);
// Margin 0: the view sits flush to the left of the other.
[[nodiscard]] Constraint lyt_constraintByPlacingLeftOfView(const std::shared_ptr<kit::View>& view,
                                                           const std::shared_ptr<kit::View>& other);

// --- Set builders (7) ---
// left aligned to the parent with x as margin
[[nodiscard]] Constraint lyt_constraintBySettingX(const std::shared_ptr<kit::View>& view, double x);
// top aligned to the parent with y as margin
[[nodiscard]] Constraint lyt_constraintBySettingY(const std::shared_ptr<kit::View>& view, double y);
// X, Y
[[nodiscard]] Constraints lyt_constraintsBySettingOrigin(const std::shared_ptr<kit::View>& view, kit::Point origin);
// a width of its own (no second item)
[[nodiscard]] Constraint lyt_constraintBySettingWidth(const std::shared_ptr<kit::View>& view, double width);
// A height of its own with no second item, like the width form; for example, 44 fixes the height
// at 44.
[[nodiscard]] Constraint lyt_constraintBySettingHeight(const std::shared_ptr<kit::View>& view, double height);
// width, height
[[nodiscard]] Constraints lyt_constraintsBySettingSize(const std::shared_ptr<kit::View>& view, kit::Size size);
// X, Y, width, height
[[nodiscard]] Constraints lyt_constraintsBySettingFrame(const std::shared_ptr<kit::View>& view, const kit::Rect& frame);

// --- Match builders (5) ---
[[nodiscard]] Constraint lyt_constraintByMatchingWidthToViewMultiplier(const std::shared_ptr<kit::View>& view,
                                                                       const std::shared_ptr<kit::View>& other,
                                                                       double multiplier);
// Multiplier 1.0: the two widths are equal.
[[nodiscard]] Constraint lyt_constraintByMatchingWidthToView(const std::shared_ptr<kit::View>& view,
                                                             const std::shared_ptr<kit::View>& other);
// The view's height is the other's height times the multiplier, so 0.5 with another view 80 tall
// gives 40.
[[nodiscard]] Constraint lyt_constraintByMatchingHeightToViewMultiplier(const std::shared_ptr<kit::View>& view,
                                                                        const std::shared_ptr<kit::View>& other,
                                                                        double multiplier);
// Multiplier 1.0: the two heights are equal.
[[nodiscard]] Constraint lyt_constraintByMatchingHeightToView(const std::shared_ptr<kit::View>& view,
                                                              const std::shared_ptr<kit::View>& other);
// width, height, multiplier 1.0
[[nodiscard]] Constraints lyt_constraintsByMatchingSizeToView(const std::shared_ptr<kit::View>& view,
                                                              const std::shared_ptr<kit::View>& other);

// --- Align installers (24): parent forms go to the parent, view forms to the shared ancestor ---
Constraint lyt_alignTopToParent(const std::shared_ptr<kit::View>& view);
// Installs on the parent. A view without a parent gets an inert constraint, nothing is installed,
// and a message is logged.
Constraint lyt_alignTopToParentWithMargin(const std::shared_ptr<kit::View>& view, double margin);
// Installs on the ancestor that both views share, not on the view's own parent.
Constraint lyt_alignTopToView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other);
// Same holder as the zero-margin form; the margin is added to the other's top.
Constraint lyt_alignTopToViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                    double margin);
// Installs on the parent; it is inert and logged when there is no parent.
Constraint lyt_alignRightToParent(const std::shared_ptr<kit::View>& view);
Constraint lyt_alignRightToParentWithMargin(const std::shared_ptr<kit::View>& view, double margin);
// Installs on the shared ancestor, so both views must sit in the same hierarchy.
Constraint lyt_alignRightToView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other);
// The margin is subtracted from the other's right edge; the constraint goes to the shared
// ancestor.
Constraint lyt_alignRightToViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                      double margin);
// Installs on the parent; it is inert and logged when there is no parent.
Constraint lyt_alignBottomToParent(const std::shared_ptr<kit::View>& view);
Constraint lyt_alignBottomToParentWithMargin(const std::shared_ptr<kit::View>& view, double margin);
// Installs on the shared ancestor, with margin 0.
Constraint lyt_alignBottomToView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other);
Constraint lyt_alignBottomToViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                       double margin);
// Installs on the parent; a parentless view gets an inert answer and nothing is installed.
Constraint lyt_alignLeftToParent(const std::shared_ptr<kit::View>& view);
Constraint lyt_alignLeftToParentWithMargin(const std::shared_ptr<kit::View>& view, double margin);
// Installs on the shared ancestor, with margin 0.
Constraint lyt_alignLeftToView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other);
Constraint lyt_alignLeftToViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                     double margin);
// Installs two constraints, left then right, on the parent, with margin 0.
Constraints lyt_alignSidesToParent(const std::shared_ptr<kit::View>& view);
// Both sides go to the parent. With a margin of 16 in a parent 300 wide, the view is 268 wide.
Constraints lyt_alignSidesToParentWithMargin(const std::shared_ptr<kit::View>& view, double margin);
// Installs left and right on the shared ancestor and answers them in that order.
Constraints lyt_alignSidesToView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other);
Constraints lyt_alignSidesToViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                       double margin);
// Installs all four edges on the parent with margin 0. Callers can keep the answer to change those
// constraints later.
Constraints lyt_alignToParent(const std::shared_ptr<kit::View>& view);
// Top, right, bottom and left, installed on the parent with one margin.
Constraints lyt_alignToParentWithMargin(const std::shared_ptr<kit::View>& view, double margin);
// Installs all four edges on the shared ancestor, in the order top, right, bottom, left.
Constraints lyt_alignToView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other);
Constraints lyt_alignToViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                  double margin);

// --- Centre installers (12) ---
Constraint lyt_centerXInParent(const std::shared_ptr<kit::View>& view);
// Installs on the parent; without a parent, nothing is installed and a message is logged.
Constraint lyt_centerXInParentWithOffset(const std::shared_ptr<kit::View>& view, double offset);
// Installs on the shared ancestor, with offset 0.
Constraint lyt_centerXWithView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other);
Constraint lyt_centerXWithViewOffset(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                     double offset);
// Installs on the parent; it is inert without one.
Constraint lyt_centerYInParent(const std::shared_ptr<kit::View>& view);
Constraint lyt_centerYInParentWithOffset(const std::shared_ptr<kit::View>& view, double offset);
// Installs on the shared ancestor, with offset 0.
Constraint lyt_centerYWithView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other);
Constraint lyt_centerYWithViewOffset(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                     double offset);
// Installs centre X and centre Y on the parent. A parentless view gets two inert constraints and
// nothing is installed.
Constraints lyt_centerInParent(const std::shared_ptr<kit::View>& view);
// One offset for both axes, installed on the parent.
Constraints lyt_centerInParentWithOffset(const std::shared_ptr<kit::View>& view, double offset);
// Installs both centre constraints on the shared ancestor, X first, with offset 0.
Constraints lyt_centerWithView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other);
// One offset moves the view on both axes; both constraints go to the shared ancestor.
Constraints lyt_centerWithViewOffset(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                     double offset);

// --- Place installers (8): to the shared ancestor ---
Constraint lyt_placeAboveView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other);
// Installs on the shared ancestor, so the two views must be in one hierarchy.
Constraint lyt_placeAboveViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                    double margin);
// Margin 0; installs on the shared ancestor.
Constraint lyt_placeRightOfView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other);
Constraint lyt_placeRightOfViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                      double margin);
// Margin 0: the view sits directly below the other, installed on the shared ancestor.
Constraint lyt_placeBelowView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other);
// A positive margin leaves a gap below the other; the constraint goes to the shared ancestor.
Constraint lyt_placeBelowViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                    double margin);
// Margin 0; installs on the shared ancestor.
Constraint lyt_placeLeftOfView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other);
Constraint lyt_placeLeftOfViewMargin(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other,
                                     double margin);

// --- Set installers (7): positions to the parent, sizes to the view itself ---
Constraint lyt_setX(const std::shared_ptr<kit::View>& view, double x);
// Compares the top with the parent's top, using y as the margin, and installs on the parent; a y
// of 20 puts the top 20 below the parent's top.
Constraint lyt_setY(const std::shared_ptr<kit::View>& view, double y);
// Installs X then Y on the parent and answers them in that order.
Constraints lyt_setOrigin(const std::shared_ptr<kit::View>& view, kit::Point origin);
// Installs on the view itself, since it names no second item, so it needs no parent.
Constraint lyt_setWidth(const std::shared_ptr<kit::View>& view, double width);
// Installs on the view itself and works without a parent.
Constraint lyt_setHeight(const std::shared_ptr<kit::View>& view, double height);
// Installs width then height on the view itself.
Constraints lyt_setSize(const std::shared_ptr<kit::View>& view, kit::Size size);
// X and Y to the parent, width and height to the view; answers all four
Constraints lyt_setFrame(const std::shared_ptr<kit::View>& view, const kit::Rect& frame);

// --- Match installers (4): to the shared ancestor ---
Constraint lyt_matchWidthToView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other);
// Multiplier 1.0; installs on the shared ancestor.
Constraint lyt_matchHeightToView(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& other);
// Installs on the shared ancestor; a multiplier of 2.0 makes the view twice as wide as the other.
Constraint lyt_matchWidthToViewMultiplier(const std::shared_ptr<kit::View>& view,
                                          const std::shared_ptr<kit::View>& other, double multiplier);
// The view's height is the other's height times the multiplier, installed on the shared ancestor;
// 0.25 with another view 200 tall gives 50.
Constraint lyt_matchHeightToViewMultiplier(const std::shared_ptr<kit::View>& view,
                                           const std::shared_ptr<kit::View>& other, double multiplier);

}  // namespace UIView_LytConstraint
