// The incremental constraint solver: exact solutions of equalities with multipliers, strengths,
// inequalities, refused conflicts, and constants changed after the fact giving what a fresh
// solve gives.

#include <gtest/gtest.h>
#include <random>

#include "platform/ui/ConstraintSolver.h"

namespace {

using kit::ConstraintSolver;
using Relation = ConstraintSolver::Relation;
using Expression = ConstraintSolver::Expression;

// Three preference strengths, each a thousand times the one below; the cases below expect a
// stronger preference to win over any weaker ones, even several weak ones together.
constexpr double kStrong = 1e6;
constexpr double kMedium = 1e3;
constexpr double kWeak = 1;

// a*x + b*y + c
Expression expr(std::initializer_list<ConstraintSolver::Term> terms, double constant) {
  // Each constraint reads as expression rel 0, so "x = c" is written as the term {x, 1} with
  // constant -c, and "k*v rel c" as {v, k} with constant -c.
  Expression e;
  e.terms = terms;
  e.constant = constant;
  return e;
}

// Trace: x = 2y and x + y = 30 give 3y = 30, so y = 10 and x = 20, and then z = 0.5 * 20 - 4 = 6.
TEST(ConstraintSolver, SolvesEqualitiesWithMultipliersExactly) {
  ConstraintSolver solver;
  const auto x = solver.addVariable();
  const auto y = solver.addVariable();
  const auto z = solver.addVariable();
  // x = 2y, x + y = 30, z = 0.5x - 4
  ASSERT_TRUE(solver.addConstraint(expr({{x, 1}, {y, -2}}, 0), Relation::Equal, ConstraintSolver::kRequired));
  ASSERT_TRUE(solver.addConstraint(expr({{x, 1}, {y, 1}}, -30), Relation::Equal, ConstraintSolver::kRequired));
  ASSERT_TRUE(solver.addConstraint(expr({{z, 1}, {x, -0.5}}, 4), Relation::Equal, ConstraintSolver::kRequired));
  EXPECT_DOUBLE_EQ(solver.value(x), 20);
  EXPECT_DOUBLE_EQ(solver.value(y), 10);
  EXPECT_DOUBLE_EQ(solver.value(z), 6);
}

// Each case puts its constraints on one variable x and checks where x settles: a required bound
// caps any preference beyond it, and a preference wins among preferences by strength, not by
// order.
TEST(ConstraintSolver, StrongerPreferencesWinAndRequiredOnesBound) {
  struct Case {
    const char* name;
    // (relation, constant c for x rel c, strength)
    std::vector<std::tuple<Relation, double, double>> constraints;
    double expected;
  };
  const Case cases[] = {
      {"strong beats weak", {{Relation::Equal, 10, kWeak}, {Relation::Equal, 20, kStrong}}, 20},
      {"order does not matter", {{Relation::Equal, 20, kStrong}, {Relation::Equal, 10, kWeak}}, 20},
      {"medium beats many weak",
       {{Relation::Equal, 1, kWeak}, {Relation::Equal, 2, kWeak}, {Relation::Equal, 5, kMedium}},
       5},
      {"required lower bound",
       {{Relation::GreaterThanOrEqual, 10, ConstraintSolver::kRequired}, {Relation::Equal, 5, kStrong}},
       10},
      {"required upper bound",
       {{Relation::LessThanOrEqual, 100, ConstraintSolver::kRequired}, {Relation::Equal, 200, kStrong}},
       100},
      {"bound inside the preference",
       {{Relation::GreaterThanOrEqual, 10, ConstraintSolver::kRequired}, {Relation::Equal, 50, kWeak}},
       50},
      {"weak bound gives way", {{Relation::GreaterThanOrEqual, 10, kWeak}, {Relation::Equal, 5, kStrong}}, 5},
  };
  // A new solver for each case keeps one case's constraints from reaching the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConstraintSolver solver;
    const auto x = solver.addVariable();
    for (const auto& [relation, constant, strength] : c.constraints) {
      // Negating the constant turns "x rel c" into "x - c rel 0".
      ASSERT_TRUE(solver.addConstraint(expr({{x, 1}}, -constant), relation, strength));
    }
    EXPECT_NEAR(solver.value(x), c.expected, 1e-9);
  }
}

// x = 10 and y = x + 5 fix y at 15, so x = 20, x >= 11 and y <= 3 each contradict them and must be
// refused.
TEST(ConstraintSolver, RefusesAConflictingRequiredConstraintAndKeepsTheRest) {
  ConstraintSolver solver;
  const auto x = solver.addVariable();
  const auto y = solver.addVariable();
  // The result tests true when the constraint is accepted and dereferences to the handle that is
  // later passed to removeConstraint.
  const auto first = solver.addConstraint(expr({{x, 1}}, -10), Relation::Equal, ConstraintSolver::kRequired);
  ASSERT_TRUE(first);
  ASSERT_TRUE(solver.addConstraint(expr({{y, 1}, {x, -1}}, -5), Relation::Equal, ConstraintSolver::kRequired));
  // x = 20 conflicts; so do x >= 11 and an inequality reached only through y.
  EXPECT_FALSE(solver.addConstraint(expr({{x, 1}}, -20), Relation::Equal, ConstraintSolver::kRequired));
  EXPECT_FALSE(solver.addConstraint(expr({{x, 1}}, -11), Relation::GreaterThanOrEqual, ConstraintSolver::kRequired));
  EXPECT_FALSE(solver.addConstraint(expr({{y, 1}}, -3), Relation::LessThanOrEqual, ConstraintSolver::kRequired));
  // Refused constraints are not counted, so only the first two remain at this point.
  EXPECT_EQ(solver.constraintCount(), 2u);
  EXPECT_DOUBLE_EQ(solver.value(x), 10);
  EXPECT_DOUBLE_EQ(solver.value(y), 15);
  // A repeat of what holds is accepted.
  EXPECT_TRUE(solver.addConstraint(expr({{x, 2}}, -20), Relation::Equal, ConstraintSolver::kRequired));
  // Once the first goes, the other value can go in.
  solver.removeConstraint(*first);
  // The accepted 2x = 20 still holds x at 10 after this removal, so the x = 10 added below agrees
  // with it.
  solver.removeConstraint(*first);  // twice is harmless
  EXPECT_FALSE(solver.hasConstraint(*first));
  EXPECT_TRUE(solver.addConstraint(expr({{x, 1}}, -10), Relation::Equal, ConstraintSolver::kRequired));
}

// Weak x = 1, medium x = 2 and strong x = 3: removing the strongest each time hands x to the next
// strongest that remains.
TEST(ConstraintSolver, RemovingAConstraintFallsBackToTheNextPreference) {
  ConstraintSolver solver;
  const auto x = solver.addVariable();
  ASSERT_TRUE(solver.addConstraint(expr({{x, 1}}, -1), Relation::Equal, kWeak));
  const auto medium = solver.addConstraint(expr({{x, 1}}, -2), Relation::Equal, kMedium);
  const auto strong = solver.addConstraint(expr({{x, 1}}, -3), Relation::Equal, kStrong);
  EXPECT_NEAR(solver.value(x), 3, 1e-9);
  solver.removeConstraint(*strong);
  EXPECT_NEAR(solver.value(x), 2, 1e-9);
  solver.removeConstraint(*medium);
  EXPECT_NEAR(solver.value(x), 1, 1e-9);
}

TEST(ConstraintSolver, ChangedConstantsGiveWhatAFreshSolveGives) {
  // A tree of required relations x[i] = a[i] * x[parent] + b[i], a weak pull on every variable
  // and some strong bounds; constants change at random and every value is compared with a
  // solver built afresh from the final constants.
  std::mt19937 random(7);
  // Sixty variables, each tied to an earlier one.
  constexpr int kCount = 60;
  struct Shape {
    int parent = -1;
    double a = 1, b = 0;
    double pull = 0;
    double bound = 0;
    bool hasBound = false;
  };
  std::vector<Shape> shapes(kCount);
  for (int i = 0; i < kCount; ++i) {
    // The parent is always an earlier index, so the relations form a tree rooted at 0 and each
    // parent's value is known before its children's in the check at the end.
    shapes[i].parent = i == 0 ? -1 : int(random() % unsigned(i));
    // Multipliers are only 1 or 0.5; the root has no parent and keeps 1.
    shapes[i].a = i == 0 ? 1 : (random() % 2 ? 1.0 : 0.5);
    // Offsets range over -100 to 99, pulls over 0 to 499, bounds over 0 to 299.
    shapes[i].b = double(int(random() % 200) - 100);
    shapes[i].pull = double(random() % 500);
    // Indices 3, 10, 17, ..., 59 get a bound: nine variables in all.
    shapes[i].hasBound = i % 7 == 3;
    // The bound is drawn for every shape, even one that never uses it.
    shapes[i].bound = double(random() % 300);
  }
  // Both solvers are built by this lambda from the same shapes, so they get the same constraints
  // in the same order.
  auto build = [&](ConstraintSolver& solver, std::vector<ConstraintSolver::Variable>& vars,
                   std::vector<ConstraintSolver::Handle>& relations, std::vector<ConstraintSolver::Handle>& bounds) {
    for (int i = 0; i < kCount; ++i) vars.push_back(solver.addVariable());
    for (int i = 0; i < kCount; ++i) {
      const Shape& s = shapes[i];
      // Root: a movable required value; the others hang off their parent.
      Expression e =
          s.parent < 0 ? expr({{vars[i], 1}}, -s.b) : expr({{vars[i], 1}, {vars[size_t(s.parent)], -s.a}}, -s.b);
      // Every required relation must be accepted; its handle is kept so that its offset can be
      // changed later.
      relations.push_back(*solver.addConstraint(e, Relation::Equal, ConstraintSolver::kRequired));
      (void)solver.addConstraint(expr({{vars[i], 1}}, -s.pull), Relation::Equal, kWeak);
      // Shapes without a bound get -1, which is never passed to setConstant because the loop below
      // checks hasBound first.
      bounds.push_back(
          s.hasBound ? *solver.addConstraint(expr({{vars[i], 1}}, -s.bound), Relation::GreaterThanOrEqual, kStrong)
                     : -1);
    }
  };
  ConstraintSolver incremental;
  std::vector<ConstraintSolver::Variable> vars;
  std::vector<ConstraintSolver::Handle> relations, bounds;
  build(incremental, vars, relations, bounds);
  // Two hundred random edits: a bounded shape has its bound moved one time in three, and
  // otherwise, like every unbounded shape, its offset b.
  for (int step = 0; step < 200; ++step) {
    const int i = int(random() % kCount);
    if (shapes[i].hasBound && random() % 3 == 0) {
      shapes[i].bound = double(random() % 300);
      // The bounds are only strong, so moving one cannot break a required relation, and every
      // change is expected to succeed.
      ASSERT_TRUE(incremental.setConstant(bounds[size_t(i)], -shapes[i].bound));
    } else {
      shapes[i].b = double(int(random() % 200) - 100);
      ASSERT_TRUE(incremental.setConstant(relations[size_t(i)], -shapes[i].b));
    }
  }
  // The second solver is built only from the final constants, with no edits.
  ConstraintSolver fresh;
  std::vector<ConstraintSolver::Variable> freshVars;
  std::vector<ConstraintSolver::Handle> r2, b2;
  build(fresh, freshVars, r2, b2);
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(incremental.value(vars[size_t(i)]), fresh.value(freshVars[size_t(i)]), 1e-6);
  }
  // And the values are those of the relations themselves.
  std::vector<double> expected(kCount);
  // The required relations alone fix every value, so weak pulls and strong bounds cannot move any
  // of them; for example a parent at 40 with a = 0.5 and b = -7 gives 13.
  for (int i = 0; i < kCount; ++i) {
    expected[size_t(i)] =
        shapes[i].parent < 0 ? shapes[i].b : shapes[i].a * expected[size_t(shapes[i].parent)] + shapes[i].b;
    EXPECT_NEAR(incremental.value(vars[size_t(i)]), expected[size_t(i)], 1e-6);
  }
}

// y = x + 10 is required and x is pulled weakly to 50, so x is 50 unless the bound binds; y <= 40,
// for instance, means x <= 30.
TEST(ConstraintSolver, AMovedBoundThatBindsMovesTheValuesItHolds) {
  // Two values, x pulled weakly to 50 and y = x + 10 required, then one bound whose
  // constant moves: binding before, after or both, on either side, with a multiplier, required
  // or only strong. Each gives what a solver built with the new constant gives.
  struct Bound {
    // With the bound on y, it reaches x only through the required y = x + 10.
    bool onY;       // the bound is on y (reached through the equality) rather than on x
    double factor;  // k in k*v rel c
    // The constant c is negated when the bound is built, as with the others.
    Relation relation;
    double strength;
  };
  struct Case {
    const char* name;
    Bound bound;
    // Bound constants before and after the move.
    double before, after;  // c
    double x0, x1;         // x with the first and with the moved constant
  };
  // Plain required bounds on x, shared by the first six cases.
  const Bound xAtLeast{false, 1, Relation::GreaterThanOrEqual, ConstraintSolver::kRequired};
  const Bound xAtMost{false, 1, Relation::LessThanOrEqual, ConstraintSolver::kRequired};
  // Worked numbers: x >= 60 binds (60); moved to 40 it no longer binds, so the pull gives 50. 2x
  // >= 120 means x >= 60, and 140 means 70. 0.5x <= 20 means x <= 40, and 10 means 20. y >= 80
  // means x >= 70.
  const Case cases[] = {
      {"a binding lower bound rises", xAtLeast, 60, 70, 60, 70},
      {"a binding lower bound falls below the pull", xAtLeast, 60, 40, 60, 50},
      {"a loose lower bound rises until it binds", xAtLeast, 40, 70, 50, 70},
      {"a binding upper bound falls", xAtMost, 40, 30, 40, 30},
      {"a binding upper bound rises past the pull", xAtMost, 40, 80, 40, 50},
      {"a loose upper bound falls until it binds", xAtMost, 80, 30, 50, 30},
      {"a doubled lower bound",
       {false, 2, Relation::GreaterThanOrEqual, ConstraintSolver::kRequired},
       120,
       140,
       60,
       70},
      {"a halved upper bound", {false, 0.5, Relation::LessThanOrEqual, ConstraintSolver::kRequired}, 20, 10, 40, 20},
      {"a strong lower bound", {false, 1, Relation::GreaterThanOrEqual, kStrong}, 60, 75, 60, 75},
      {"a strong upper bound", {false, 1, Relation::LessThanOrEqual, kStrong}, 40, 20, 40, 20},
      {"a strong equality", {false, 1, Relation::Equal, kStrong}, 60, 35, 60, 35},
      {"an upper bound on the other value",
       {true, 1, Relation::LessThanOrEqual, ConstraintSolver::kRequired},
       40,
       20,
       30,
       10},
      {"a lower bound on the other value",
       {true, 1, Relation::GreaterThanOrEqual, ConstraintSolver::kRequired},
       80,
       100,
       70,
       90},
  };
  struct Built {
    ConstraintSolver solver;
    ConstraintSolver::Variable x = 0, y = 0;
    ConstraintSolver::Handle bound = -1;
  };
  // Builds the required equality and the weak pull first, then the bound as factor * v - constant
  // rel 0 on x or y.
  auto build = [](Built& b, const Bound& bound, double constant) {
    b.x = b.solver.addVariable();
    b.y = b.solver.addVariable();
    ASSERT_TRUE(b.solver.addConstraint(expr({{b.y, 1}, {b.x, -1}}, -10), Relation::Equal, ConstraintSolver::kRequired));
    ASSERT_TRUE(b.solver.addConstraint(expr({{b.x, 1}}, -50), Relation::Equal, kWeak));
    const auto handle = b.solver.addConstraint(expr({{bound.onY ? b.y : b.x, bound.factor}}, -constant), bound.relation,
                                               bound.strength);
    ASSERT_TRUE(handle);
    b.bound = *handle;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Built moved;
    build(moved, c.bound, c.before);
    EXPECT_NEAR(moved.solver.value(moved.x), c.x0, 1e-9);
    // Moves the bound in place, in the same negated form it was built with.
    ASSERT_TRUE(moved.solver.setConstant(moved.bound, -c.after));
    EXPECT_NEAR(moved.solver.value(moved.x), c.x1, 1e-9);
    // The required equality keeps y exactly 10 above x whatever the bound does.
    EXPECT_NEAR(moved.solver.value(moved.y), c.x1 + 10, 1e-9);
    // A second solver built with the new constant from the start must agree with the edited one.
    Built fresh;
    build(fresh, c.bound, c.after);
    EXPECT_NEAR(moved.solver.value(moved.x), fresh.solver.value(fresh.x), 1e-9);
    // And back again.
    ASSERT_TRUE(moved.solver.setConstant(moved.bound, -c.before));
    // Moving the constant back gives the first value again.
    EXPECT_NEAR(moved.solver.value(moved.x), c.x0, 1e-9);
  }
}

// When a new constant makes required constraints contradict each other, setConstant returns false
// and removes the changed constraint rather than keeping it with its old constant.
TEST(ConstraintSolver, AChangeThatBreaksRequiredConstraintsDropsTheChangedOne) {
  struct Case {
    const char* name;
    bool redundant;  // the changed constraint repeats another
  };
  for (const Case& c : {Case{"bounds", false}, Case{"repeated equality", true}}) {
    SCOPED_TRACE(c.name);
    ConstraintSolver solver;
    const auto x = solver.addVariable();
    ConstraintSolver::Handle changed;
    if (c.redundant) {
      // x = 10 and 2x = 20 both hold x at 10; moving the first to x = 5 contradicts the second,
      // which then keeps x at 10.
      changed = *solver.addConstraint(expr({{x, 1}}, -10), Relation::Equal, ConstraintSolver::kRequired);
      ASSERT_TRUE(solver.addConstraint(expr({{x, 2}}, -20), Relation::Equal, ConstraintSolver::kRequired));
    } else {
      // 10 <= x <= 20 with a weak pull to 15 gives 15; moving the upper bound to 5 contradicts x
      // >= 10, and once it is dropped the pull still gives 15.
      ASSERT_TRUE(solver.addConstraint(expr({{x, 1}}, -10), Relation::GreaterThanOrEqual, ConstraintSolver::kRequired));
      changed = *solver.addConstraint(expr({{x, 1}}, -20), Relation::LessThanOrEqual, ConstraintSolver::kRequired);
      (void)solver.addConstraint(expr({{x, 1}}, -15), Relation::Equal, kWeak);
      EXPECT_NEAR(solver.value(x), 15, 1e-9);
    }
    // The constant -5 asks for x = 5 or x <= 5, which the required constraints that remain cannot
    // allow.
    EXPECT_FALSE(solver.setConstant(changed, -5));
    EXPECT_FALSE(solver.hasConstraint(changed));
    EXPECT_NEAR(solver.value(x), c.redundant ? 10 : 15, 1e-9);
    // The solver goes on working.
    EXPECT_TRUE(solver.addConstraint(expr({{x, 1}}, -40), Relation::LessThanOrEqual, ConstraintSolver::kRequired));
  }
}

}  // namespace
