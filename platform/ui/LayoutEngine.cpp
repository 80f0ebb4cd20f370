/*
 * Turns the constraints held in a view tree into rows of an incremental linear solver and writes
 * the solution back as frames. Each view that a constraint names gets x, y, width and height
 * variables. Each held constraint becomes an Entry, keyed by its address. The Entry's terms,
 * strength and relation decide whether a later pass only moves its constant or replaces the row.
 * update() re-gathers after a structural change, or else pushes the queued constants, and then
 * refreshes the held frames and the intrinsic-size rows; the apply methods call it before copying
 * values into bounds and centre.
 */
#include "platform/ui/LayoutEngine.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_set>

#include "platform/foundation/Log.h"
#include "platform/ui/View.h"

namespace kit {

namespace {

using Relation = ConstraintSolver::Relation;
using Handle = ConstraintSolver::Handle;
using Term = ConstraintSolver::Term;
using Expression = ConstraintSolver::Expression;

// Frames that translate into constraints hold above every priority but stay below required,
// so that a conflict with a required constraint moves a variable the engine never applies.
constexpr double kFixedStrength = 1e10;

// Equal breaks out to the shared return, so every enum value yields a relation.
Relation solverRelation(LayoutRelation relation) {
  switch (relation) {
    case LayoutRelation::LessThanOrEqual: return Relation::LessThanOrEqual;
    case LayoutRelation::GreaterThanOrEqual: return Relation::GreaterThanOrEqual;
    case LayoutRelation::Equal: break;
  }
  return Relation::Equal;
}

// Solutions carry rounding noise from the pivots; frames take them to a millionth of a point.
double clean(double value) {
  // NaN and infinities become 0. For example, 12.0000004 becomes 12, and -0.0000001 rounds to -0,
  // which the last line turns into plain 0.
  if (!std::isfinite(value)) return 0;
  const double rounded = std::round(value * 1e6) / 1e6;
  return rounded == 0 ? 0 : rounded;
}

// The engine and its dirty flags live in the constraint state of this topmost view.
const View* rootOf(const View& view) {
  const View* root = &view;
  while (root->superviewPointer()) root = root->superviewPointer();
  return root;
}

// Starts at a itself and returns the first view on a's superview chain that b descends from;
// nullptr when they share no tree.
const View* commonAncestor(const View* a, const View* b) {
  for (const View* v = a; v; v = v->superviewPointer()) {
    if (b->isDescendantOf(v)) return v;
  }
  return nullptr;
}

// The layout frame: bounds size around the centre, whatever the transform.
Rect layoutFrame(const View& view) {
  // Reads bounds and centre instead of the frame, so a transformed view keeps its untransformed
  // size. Size 100x40, anchor (0.5, 0.5) and centre (60, 30) give (10, 10, 100, 40).
  const Size size = view.bounds().size;
  const Point anchor = view.layer()->anchorPoint();
  const Point center = view.center();
  return Rect(center.x - size.width * anchor.x, center.y - size.height * anchor.y, size.width, size.height);
}

// Keyed by the constraint's address under a lock, so each address logs once for the process's
// life, whichever message comes first.
void warnOnce(const LayoutConstraint& constraint, const QString& text) {
  static std::mutex mutex;
  static QSet<const void*> warned;
  std::lock_guard lock(mutex);
  if (warned.contains(&constraint)) return;
  warned.insert(&constraint);
  log(QStringLiteral("LayoutEngine: %1").arg(text));
}

}  // namespace

// seen holds the generation in which the view was last named, so regather can retire views that
// nothing names any more. For a fixed view the fixed slots hold x, y, width and height. For the
// fitting root, slots 0 and 1 hold width and height. The stored values let unchanged holds be
// skipped.
struct LayoutEngine::Vars {
  View* view = nullptr;
  ConstraintSolver::Variable x = 0, y = 0, w = 0, h = 0;
  unsigned long long seen = 0;
  // Held at its frame (translates its frame, or the root); otherwise the solution places it.
  bool fixed = true;
  std::optional<Handle> fixedHandles[4];
  double fixedValues[4] = {0, 0, 0, 0};
  // Width at least, width at most, height at least, height at most.
  std::optional<Handle> intrinsic[4];
  double intrinsicValues[4] = {0, 0, 0, 0};
  double intrinsicStrengths[4] = {0, 0, 0, 0};
};

// terms, strength and relation form the entry's shape: while they stay the same, only the constant
// needs to reach the solver. constant is the negated constraint constant, as stored in the solver.
// failed marks a row the solver refused, and handle is then empty.
struct LayoutEngine::Entry {
  std::shared_ptr<LayoutConstraint> constraint;
  std::optional<Handle> handle;
  std::vector<std::pair<int, double>> terms;
  double constant = 0;
  double strength = 0;
  Relation relation = Relation::Equal;
  bool failed = false;
  unsigned long long seen = 0;
};

// --- Entry points from views ---

std::shared_ptr<LayoutEngine> LayoutEngine::forTree(const View& view) {
  // The const_cast lets a const view create the engine lazily at its root. subtreeHasConstraints
  // is never cleared, so once a tree has had constraints it keeps an engine.
  View* root = const_cast<View*>(rootOf(view));
  ViewConstraintState* state = root->constraintState_.get();
  if (!state || !state->subtreeHasConstraints) return nullptr;
  if (!state->engine) state->engine = std::make_shared<LayoutEngine>(root);
  return state->engine;
}

// Only flags an engine that already exists; a new engine starts with structureDirty_ true and
// gathers everything on its first update.
void LayoutEngine::treeChanged(const View& view) {
  const View* root = rootOf(view);
  if (root->constraintState_ && root->constraintState_->engine) {
    root->constraintState_->engine->structureDirty_ = true;
    Layer::markChanged();
  }
}

// update() looks the pointer up in entries_ and skips any that has no live handle. If a regather
// comes first, the queue is dropped, because consider compares every constant anyway.
void LayoutEngine::constantChanged(const LayoutConstraint& constraint) {
  const View* holder = constraint.holderPointer();
  if (!holder) return;
  const View* root = rootOf(*holder);
  if (root->constraintState_ && root->constraintState_->engine) {
    root->constraintState_->engine->changedConstants_.push_back(&constraint);
    Layer::markChanged();
  }
}

// Only views whose intrinsicSizeInvalid flag is set are redone, unless a regather asks for all of
// them.
void LayoutEngine::intrinsicSizeChanged(const View& view) {
  const View* root = rootOf(view);
  if (root->constraintState_ && root->constraintState_->engine) {
    root->constraintState_->engine->intrinsicDirty_ = true;
    Layer::markChanged();
  }
}

double LayoutEngine::strengthForPriority(double priority) {
  // Examples: 750 gives 10^6, 250 gives 10^2, 50 gives 10^0.4 ≈ 2.5, and 999 gives about 10^7.99,
  // still below kFixedStrength.
  if (priority >= LayoutPriority::Required) return ConstraintSolver::kRequired;
  // Each 125 points of priority weigh ten times more: an error of a higher priority outweighs
  // errors of lower ones many times its size.
  return std::pow(10.0, std::clamp(priority, 1.0, 999.0) / 125.0);
}

Size LayoutEngine::fittingSize(const View& view, Size target) {
  // A throwaway engine rooted at the view, so only constraints that the view or its descendants
  // hold are gathered. The view's width and height lean towards the target at strength 10^0.4
  // instead of being held, and negative results are clamped to zero.
  LayoutEngine engine(const_cast<View*>(&view), target);
  engine.update();
  const auto it = engine.vars_.find(&view);
  if (it == engine.vars_.end()) return target;
  return Size(std::max(0.0, clean(engine.solver_->value(it->second->w))),
              std::max(0.0, clean(engine.solver_->value(it->second->h))));
}

// --- The engine ---

LayoutEngine::LayoutEngine(View* root) : root_(root), solver_(std::make_unique<ConstraintSolver>()) {}

LayoutEngine::LayoutEngine(View* root, Size fittingTarget)
    : root_(root), fitting_(true), fittingTarget_(fittingTarget), solver_(std::make_unique<ConstraintSolver>()) {}

LayoutEngine::~LayoutEngine() = default;

// Every handle dies with the solver; update() calls regather right after, which adds every
// constraint again.
void LayoutEngine::resetSolver() {
  solver_ = std::make_unique<ConstraintSolver>();
  entries_.clear();
  vars_.clear();
}

void LayoutEngine::update() {
  // Order matters. Structure comes first because it adds and drops variables and decides which
  // views are fixed or placed. Fixed frames and intrinsic sizes then add their rows according to
  // that decision.
  bool allIntrinsic = false;
  if (structureDirty_) {
    structureDirty_ = false;
    // Every constraint ever added leaves symbols behind; start afresh once they dominate.
    const size_t live = solver_->constraintCount() + 4 * vars_.size() + 64;
    if (solver_->symbolCount() > 8 * live) resetSolver();
    regather();
    changedConstants_.clear();
    fixedDirty_ = true;
    // After a regather, every view may have newly become placed, so every intrinsic size is
    // refreshed.
    allIntrinsic = true;
  } else if (!changedConstants_.empty()) {
    // Moved out before the loop. A failed change is logged and not queued again.
    const auto changed = std::move(changedConstants_);
    changedConstants_.clear();
    for (const LayoutConstraint* constraint : changed) {
      const auto it = entries_.find(constraint);
      if (it == entries_.end() || !it->second->handle) continue;
      Entry& entry = *it->second;
      // The solver row reads first − m·second − c, so a constant of 8 is stored as −8.
      const double constant = -constraint->constant();
      if (constant == entry.constant) continue;
      entry.constant = constant;
      if (!solver_->setConstant(*entry.handle, constant)) {
        // The entry is marked failed with no handle; consider adds it again only when its shape or
        // its constant changes.
        entry.handle.reset();
        entry.failed = true;
        warnOnce(*constraint, QStringLiteral("a required constraint conflicts with others after a change; left out"));
      }
    }
  }
  if (fixedDirty_) {
    fixedDirty_ = false;
    refreshFixedFrames();
  }
  if (allIntrinsic || intrinsicDirty_) {
    intrinsicDirty_ = false;
    refreshIntrinsicSizes(allIntrinsic);
  }
}

void LayoutEngine::regather() {
  // A new generation lets entries and views that are not reached this time be told apart from live
  // ones.
  ++generation_;
  placedChildren_.clear();
  // The fitting root always gets variables, even when no constraint names it.
  if (fitting_) varsFor(*root_);
  std::vector<std::pair<std::shared_ptr<LayoutConstraint>, View*>> held;
  std::unordered_set<const LayoutConstraint*> live;
  std::vector<View*> stack{root_};
  while (!stack.empty()) {
    View* view = stack.back();
    stack.pop_back();
    const ViewConstraintState* state = view->constraintState_.get();
    // Subtrees whose flag was never set are skipped whole; their children are never pushed.
    if (!state || !state->subtreeHasConstraints) continue;
    for (const auto& constraint : state->constraints) {
      held.emplace_back(constraint, view);
      live.insert(constraint.get());
    }
    for (const auto& child : view->subviews()) stack.push_back(child.get());
  }
  // Constraints that left the tree leave the solver first, so one that replaces a removed one
  // (a new height for an old) does not conflict with it.
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (live.count(it->first)) {
      ++it;
      continue;
    }
    if (it->second->handle) solver_->removeConstraint(*it->second->handle);
    it = entries_.erase(it);
  }
  for (const auto& [constraint, view] : held) consider(constraint, *view);
  for (auto it = vars_.begin(); it != vars_.end();) {
    Vars& vars = *it->second;
    // A view that no gathered constraint named this generation loses its holding rows. Its four
    // variables stay in the solver.
    if (vars.seen != generation_) {
      dropVars(vars);
      it = vars_.erase(it);
      continue;
    }
    View& view = *vars.view;
    // The fitting root is free. A placed view is any other view that is not the root, has a
    // superview and does not translate its frame. Every other view, the root included, is held at
    // its current frame.
    const bool free = fitting_ && &view == root_;
    const bool placed =
        !free && &view != root_ && view.superviewPointer() && !view.translatesAutoresizingMaskIntoConstraints();
    const bool fixed = !free && !placed;
    // A view that switches between fixed and placed loses its old holding rows. update() refreshes
    // both fixed frames and intrinsic sizes after a regather, so the kind it now needs is added
    // back.
    if (fixed != vars.fixed) dropVars(vars);
    vars.fixed = fixed;
    // Grouped by superview for applyFramesOfSubviews.
    if (placed) placedChildren_[view.superviewPointer()].push_back(&view);
    ++it;
  }
}

// Removes only the frame-holding and intrinsic rows; the variables and the constraint entries are
// left alone.
void LayoutEngine::dropVars(Vars& vars) {
  for (auto& handle : vars.fixedHandles) {
    if (handle) solver_->removeConstraint(*handle);
    handle.reset();
  }
  for (auto& handle : vars.intrinsic) {
    if (handle) solver_->removeConstraint(*handle);
    handle.reset();
  }
}

// Four solver variables are created on first sight. participates is set the first time a view is
// named in a generation and is not cleared here.
LayoutEngine::Vars& LayoutEngine::varsFor(View& view) {
  auto& slot = vars_[&view];
  if (!slot) {
    slot = std::make_unique<Vars>();
    slot->view = &view;
    slot->x = solver_->addVariable();
    slot->y = solver_->addVariable();
    slot->w = solver_->addVariable();
    slot->h = solver_->addVariable();
  }
  if (slot->seen != generation_) {
    slot->seen = generation_;
    view.constraintState().participates = true;
  }
  return *slot;
}

// Appends factor × attribute, measured in space's coordinates. Right of a child of space adds x +
// w. CenterY of a grandchild adds y + y(parent) + 0.5·h. Every view on the path gets variables, so
// an intermediate view with no constraints of its own still joins the solve.
void LayoutEngine::addAttribute(Expression& expression, View& view, LayoutAttribute attribute, const View* space,
                                double factor) {
  Vars& vars = varsFor(view);
  switch (attribute) {
    // Adds no terms, but the view has already received variables above.
    case LayoutAttribute::NotAnAttribute: return;
    case LayoutAttribute::Width: expression.terms.push_back({vars.w, factor}); return;
    case LayoutAttribute::Height: expression.terms.push_back({vars.h, factor}); return;
    default: break;
  }
  const bool horizontal = attribute == LayoutAttribute::Left || attribute == LayoutAttribute::Right ||
                          attribute == LayoutAttribute::CenterX;
  // Where the view's origin lies in the space: its position plus those of the views between.
  for (View* v = &view; v && v != space; v = v->superviewPointer()) {
    const Vars& link = varsFor(*v);
    expression.terms.push_back({horizontal ? link.x : link.y, factor});
  }
  double part = 0;
  if (attribute == LayoutAttribute::Right || attribute == LayoutAttribute::Bottom) part = 1;
  if (attribute == LayoutAttribute::CenterX || attribute == LayoutAttribute::CenterY) part = 0.5;
  if (part != 0) expression.terms.push_back({horizontal ? vars.w : vars.h, factor * part});
}

void LayoutEngine::consider(const std::shared_ptr<LayoutConstraint>& constraint, View& holder) {
  const auto first = constraint->firstItem();
  // A gone first item, or a gone second item that the constraint asks for, skips the constraint; a
  // multiplier without a second item is ignored.
  if (!first) return;
  const bool hasSecond = constraint->secondAttribute() != LayoutAttribute::NotAnAttribute;
  const auto second = hasSecond ? constraint->secondItem() : nullptr;
  if (hasSecond && !second) return;
  // Both items must be the holder or lie under it.
  if (!first->isDescendantOf(&holder) || (second && !second->isDescendantOf(&holder))) {
    warnOnce(*constraint, QStringLiteral("a constraint names a view outside the view that holds it; left out"));
    return;
  }
  // For a single item, its superview, or the item itself when it is the engine's root or has no
  // superview. So a lone Left = 10 is measured in the superview's space.
  const View* space =
      second ? commonAncestor(first.get(), second.get())
             : (first->superviewPointer() && first.get() != root_ ? first->superviewPointer() : first.get());
  Expression expression;
  // Example: first.Width = 2 × second.Width + 8 becomes w1 − 2·w2 − 8 = 0.
  expression.constant = -constraint->constant();
  addAttribute(expression, *first, constraint->firstAttribute(), space, 1.0);
  if (second) addAttribute(expression, *second, constraint->secondAttribute(), space, -constraint->multiplier());
  std::vector<std::pair<int, double>> terms;
  terms.reserve(expression.terms.size());
  for (const Term& term : expression.terms) terms.emplace_back(term.variable, term.coefficient);
  const double strength = strengthForPriority(constraint->priority());
  const Relation relation = solverRelation(constraint->relation());

  auto& slot = entries_[constraint.get()];
  if (!slot) slot = std::make_unique<Entry>();
  Entry& entry = *slot;
  entry.seen = generation_;
  entry.constraint = constraint;
  // Shape compares the term list, the strength and the relation exactly; only the constant may
  // differ and still be patched in place.
  const bool sameShape = entry.terms == terms && entry.strength == strength && entry.relation == relation;
  if (sameShape && entry.handle && solver_->hasConstraint(*entry.handle)) {
    if (entry.constant != expression.constant) {
      entry.constant = expression.constant;
      if (!solver_->setConstant(*entry.handle, expression.constant)) {
        entry.handle.reset();
        entry.failed = true;
        warnOnce(*constraint, QStringLiteral("a required constraint conflicts with others after a change; left out"));
      }
    }
    return;
  }
  // A refused row is not retried until its shape or constant changes, so the failing add is not
  // repeated on every pass.
  if (sameShape && entry.failed && entry.constant == expression.constant) return;
  // When the shape changed, the old row leaves before its replacement is added.
  if (entry.handle && solver_->hasConstraint(*entry.handle)) solver_->removeConstraint(*entry.handle);
  entry.terms = std::move(terms);
  entry.constant = expression.constant;
  entry.strength = strength;
  entry.relation = relation;
  entry.handle = solver_->addConstraint(expression, relation, strength);
  entry.failed = !entry.handle;
  if (entry.failed) warnOnce(*constraint, QStringLiteral("a required constraint conflicts with others; left out"));
}

// Holds each fixed view's x, y, width and height at its layout frame with kFixedStrength. Holds
// the fitting root's width and height at the target with the fitting strength. A hold that already
// exists only has its constant moved.
void LayoutEngine::refreshFixedFrames() {
  for (auto& [view, slot] : vars_) {
    Vars& vars = *slot;
    const bool free = fitting_ && view == root_;
    if (!vars.fixed && !free) continue;
    double values[4];
    double strength = kFixedStrength;
    int count = 4;
    if (free) {
      // The fitting view's own size leans towards the target, as weakly as fitting asks.
      values[0] = std::max(0.0, fittingTarget_.width);
      values[1] = std::max(0.0, fittingTarget_.height);
      strength = strengthForPriority(LayoutPriority::FittingSizeLevel);
      count = 2;
    } else {
      const Rect frame = layoutFrame(*view);
      values[0] = frame.x();
      values[1] = frame.y();
      values[2] = frame.width();
      values[3] = frame.height();
    }
    // For the fitting root, slots 0 and 1 map to width and height, and count 2 leaves slots 2 and
    // 3 untouched.
    const ConstraintSolver::Variable variables[4] = {free ? vars.w : vars.x, free ? vars.h : vars.y, vars.w, vars.h};
    for (int i = 0; i < count; ++i) {
      auto& handle = vars.fixedHandles[i];
      if (handle && solver_->hasConstraint(*handle)) {
        // When setConstant fails, the stored value stays the old one, so the next pass tries
        // again.
        if (vars.fixedValues[i] != values[i] && solver_->setConstant(*handle, -values[i])) {
          vars.fixedValues[i] = values[i];
        }
        continue;
      }
      Expression expression;
      expression.terms.push_back({variables[i], 1.0});
      expression.constant = -values[i];
      // A refused hold leaves the handle empty, and the next refresh adds it again.
      handle = solver_->addConstraint(expression, Relation::Equal, strength);
      vars.fixedValues[i] = values[i];
    }
  }
}

// For each placed view and the fitting root, keeps width ≥ intrinsic at compression strength and
// width ≤ intrinsic at hugging strength, and the same for height. An intrinsic width of 80 with
// the default priorities gives w ≥ 80 at 10^6 and w ≤ 80 at 10^2.
void LayoutEngine::refreshIntrinsicSizes(bool all) {
  for (auto& [view, slot] : vars_) {
    Vars& vars = *slot;
    const bool free = fitting_ && view == root_;
    if (vars.fixed && !free) continue;
    ViewConstraintState& state = vars.view->constraintState();
    // With all false, only flagged views are redone; the flag is cleared for every view that is
    // processed.
    if (!all && !state.intrinsicSizeInvalid) continue;
    state.intrinsicSizeInvalid = false;
    const Size size = view->intrinsicContentSize();
    for (int axis = 0; axis < 2; ++axis) {
      const double value = axis == 0 ? size.width : size.height;
      const ConstraintSolver::Variable variable = axis == 0 ? vars.w : vars.h;
      const double strengths[2] = {strengthForPriority(state.compression[axis]),
                                   strengthForPriority(state.hugging[axis])};
      const Relation relations[2] = {Relation::GreaterThanOrEqual, Relation::LessThanOrEqual};
      for (int k = 0; k < 2; ++k) {
        auto& handle = vars.intrinsic[axis * 2 + k];
        // A negative or non-finite value means there is no intrinsic size on that axis, so both
        // rows for the axis are removed.
        const bool wanted = value >= 0 && std::isfinite(value);
        const bool live = handle && solver_->hasConstraint(*handle);
        // With the same strength, only the constant moves; a changed hugging or compression
        // priority replaces the row.
        if (live && wanted && vars.intrinsicStrengths[axis * 2 + k] == strengths[k]) {
          if (vars.intrinsicValues[axis * 2 + k] != value) {
            solver_->setConstant(*handle, -value);
            vars.intrinsicValues[axis * 2 + k] = value;
          }
          continue;
        }
        if (live) solver_->removeConstraint(*handle);
        handle.reset();
        if (!wanted) continue;
        Expression expression;
        expression.terms.push_back({variable, 1.0});
        expression.constant = -value;
        handle = solver_->addConstraint(expression, relations[k], strengths[k]);
        vars.intrinsicValues[axis * 2 + k] = value;
        vars.intrinsicStrengths[axis * 2 + k] = strengths[k];
      }
    }
  }
}

// --- Applying ---

std::optional<Rect> LayoutEngine::solvedFrame(const View& view) const {
  // Reads the current solution without calling update(), cleaned and with sizes clamped at zero,
  // as setFrameOf does.
  const auto it = vars_.find(&view);
  if (it == vars_.end()) return std::nullopt;
  const Vars& vars = *it->second;
  return Rect(clean(solver_->value(vars.x)), clean(solver_->value(vars.y)),
              std::max(0.0, clean(solver_->value(vars.w))), std::max(0.0, clean(solver_->value(vars.h))));
}

void LayoutEngine::setFrameOf(View& view, const Vars& vars) {
  // Size goes through bounds, keeping their origin, and position through the centre and the anchor
  // point, so the layer's transform is left in place. Frame (10, 20, 100, 40) with anchor (0.5,
  // 0.5) gives centre (60, 40).
  const Rect frame(clean(solver_->value(vars.x)), clean(solver_->value(vars.y)),
                   std::max(0.0, clean(solver_->value(vars.w))), std::max(0.0, clean(solver_->value(vars.h))));
  const Rect bounds = view.bounds();
  if (!(bounds.size == frame.size)) {
    view.setBounds(Rect(bounds.origin, frame.size));
    // Its autoresizing subviews may have moved with it.
    fixedDirty_ = true;
  }
  const Point anchor = view.layer()->anchorPoint();
  const Point center(frame.x() + frame.width() * anchor.x, frame.y() + frame.height() * anchor.y);
  if (!(view.center() == center)) view.setCenter(center);
}

void LayoutEngine::applyFrame(View& view) {
  if (fitting_) return;
  // The view's own frame may have moved, so fixed holds are refreshed before solving. Fixed views,
  // views without a superview and the fitting case keep their frames.
  fixedDirty_ = true;
  update();
  const auto it = vars_.find(&view);
  if (it == vars_.end() || it->second->fixed || !view.superviewPointer()) return;
  setFrameOf(view, *it->second);
}

void LayoutEngine::applyFramesOfSubviews(View& view) {
  if (fitting_) return;
  update();
  const auto it = placedChildren_.find(&view);
  if (it == placedChildren_.end()) return;
  // Copied, so the loop does not depend on placedChildren_ staying unchanged while frames are set.
  const auto children = it->second;
  for (View* child : children) {
    const auto vars = vars_.find(child);
    // Skips a child that has moved to another superview since the last regather.
    if (vars == vars_.end() || child->superviewPointer() != &view) continue;
    setFrameOf(*child, *vars->second);
  }
}

}  // namespace kit
