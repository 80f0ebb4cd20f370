#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/ConstraintSolver.h"
#include "platform/ui/LayoutConstraint.h"

namespace kit {

class View;

// What a view keeps for constraint layout: the constraints it holds, whether its frame becomes
// constraints, its hugging and compression priorities, and at the root of a tree the engine.
struct ViewConstraintState {
  std::vector<std::shared_ptr<LayoutConstraint>> constraints;
  bool translatesAutoresizingMask = true;
  double hugging[2] = {LayoutPriority::DefaultLow, LayoutPriority::DefaultLow};
  double compression[2] = {LayoutPriority::DefaultHigh, LayoutPriority::DefaultHigh};
  // This view or one below it holds constraints (never cleared; it only narrows the search).
  bool subtreeHasConstraints = false;
  bool intrinsicSizeInvalid = true;
  // The engine has variables for the view (its intrinsic size and frame matter).
  bool participates = false;
  std::shared_ptr<class LayoutEngine> engine;
};

// Lays out a tree of views by its constraints (platform internals; views call it). Every view
// named by a constraint has four variables, its frame in its superview (x, y, width, height);
// an attribute is expressed in the space of the constraint's common ancestor by adding up the
// positions of the views in between. Views whose frame translates into constraints (the default)
// keep their frames: their variables are held at them. The others get their frames from the
// solution, each one during its superview's layout pass, and their intrinsic size takes part
// with their hugging and compression priorities. The engine is kept at the root of the tree and
// is updated incrementally: a changed constant, a moved fixed frame or a new intrinsic size costs
// a few pivots; new or removed constraints are added or removed one by one.
class LayoutEngine {
public:
  // The engine of the tree the view is in, made at its root on first use; none when nothing in
  // the tree holds constraints.
  static std::shared_ptr<LayoutEngine> forTree(const View& view);
  // The tree around the view changed (constraints added or removed, views moved, a frame stopped
  // or started translating into constraints).
  static void treeChanged(const View& view);
  static void constantChanged(const LayoutConstraint& constraint);
  static void intrinsicSizeChanged(const View& view);
  // The smallest (or largest) size the view's constraints allow near the target, the view's
  // own size being free.
  [[nodiscard]] static Size fittingSize(const View& view, Size target);
  // The solver strength of a priority.
  [[nodiscard]] static double strengthForPriority(double priority);

  explicit LayoutEngine(View* root);
  ~LayoutEngine();

  // Brings the solution up to date with what changed.
  void update();
  // Puts solved frames on the view itself / on its subviews that constraints place.
  void applyFrame(View& view);
  void applyFramesOfSubviews(View& view);
  // After a view's own layout code ran: frames of views held fixed may have moved.
  void framesMayHaveMoved() { fixedDirty_ = true; }
  // The frame the solution gives a view (none when it has no variables).
  [[nodiscard]] std::optional<Rect> solvedFrame(const View& view) const;

private:
  struct Vars;
  struct Entry;
  LayoutEngine(View* root, Size fittingTarget);
  void regather();
  void consider(const std::shared_ptr<LayoutConstraint>& constraint, View& holder);
  Vars& varsFor(View& view);
  void addAttribute(ConstraintSolver::Expression& expression, View& view, LayoutAttribute attribute, const View* space,
                    double factor);
  void refreshFixedFrames();
  void refreshIntrinsicSizes(bool all);
  void dropVars(Vars& vars);
  void setFrameOf(View& view, const Vars& vars);
  void resetSolver();

  View* root_;
  bool fitting_ = false;
  Size fittingTarget_;
  std::unique_ptr<ConstraintSolver> solver_;
  std::unordered_map<const View*, std::unique_ptr<Vars>> vars_;
  std::unordered_map<const LayoutConstraint*, std::unique_ptr<Entry>> entries_;
  std::unordered_map<const View*, std::vector<View*>> placedChildren_;
  std::vector<const LayoutConstraint*> changedConstants_;
  unsigned long long generation_ = 0;
  bool structureDirty_ = true;
  bool intrinsicDirty_ = true;
  bool fixedDirty_ = true;
};

}  // namespace kit
