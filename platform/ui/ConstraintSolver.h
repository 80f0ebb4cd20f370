#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kit {

// An incremental solver of linear equalities and inequalities with strengths, after the
// Cassowary method: a simplex tableau kept in solved form, to which constraints are added and
// removed one at a time, and whose constants may change afterwards at the cost of a few pivots
// (the dual simplex), which is what makes relayout after a small change cheap. Required
// constraints must all hold (adding one that cannot is refused); the others are met as well as
// their strengths allow, a stronger one winning over any number of errors of weaker ones within
// the range layouts use. Single-threaded.
class ConstraintSolver {
public:
  using Variable = int;
  using Handle = int;
  enum class Relation { Equal, LessThanOrEqual, GreaterThanOrEqual };

  // Strengths at or above this are required.
  static constexpr double kRequired = 1e12;

  // A linear expression: the sum of the terms plus the constant; a constraint compares it with 0.
  struct Term {
    Variable variable = 0;
    double coefficient = 0;
  };
  struct Expression {
    std::vector<Term> terms;
    double constant = 0;
  };

  ConstraintSolver();
  ~ConstraintSolver();
  ConstraintSolver(const ConstraintSolver&) = delete;
  ConstraintSolver& operator=(const ConstraintSolver&) = delete;

  // A new variable; 0 until constraints say otherwise.
  [[nodiscard]] Variable addVariable();
  // The variable's value in the current solution.
  [[nodiscard]] double value(Variable variable) const;

  // Adds `expression relation 0`. None (and nothing added) when the constraint is required and
  // conflicts with the required ones already there.
  [[nodiscard]] std::optional<Handle> addConstraint(const Expression& expression, Relation relation, double strength);
  void removeConstraint(Handle handle);
  [[nodiscard]] bool hasConstraint(Handle handle) const;
  // Replaces the expression's constant and re-solves from the current solution. False when the
  // new constant makes required constraints conflict; the constraint is then dropped (its handle
  // is no longer valid) and the rest stays solved.
  bool setConstant(Handle handle, double constant);
  [[nodiscard]] size_t constraintCount() const;
  // Symbols made so far (variables, slacks, errors): grows with every constraint ever added.
  [[nodiscard]] size_t symbolCount() const { return types_.size(); }

private:
  struct Row;
  enum class SymbolType { Invalid, External, Slack, Error, Dummy };
  struct Tag {
    int marker = 0;
    int other = 0;
    // The marker's coefficient in the constraint's own row, before any sign change.
    double markerCoefficient = 1;
  };
  struct Record {
    Expression expression;
    Relation relation = Relation::Equal;
    double strength = kRequired;
    Tag tag;
    bool live = false;
  };

  int newSymbol(SymbolType type);
  [[nodiscard]] SymbolType typeOf(int symbol) const { return types_[size_t(symbol)]; }
  [[nodiscard]] Row* rowOf(int symbol) const;
  void setRow(int symbol, std::unique_ptr<Row> row);
  std::unique_ptr<Row> takeRow(int symbol);

  [[nodiscard]] bool install(Record& record);
  [[nodiscard]] std::unique_ptr<Row> createRow(Record& record);
  [[nodiscard]] int chooseSubject(const Row& row, const Tag& tag) const;
  [[nodiscard]] bool allDummies(const Row& row) const;
  [[nodiscard]] bool addWithArtificialVariable(const Row& row);
  void substitute(int symbol, const Row& row);
  [[nodiscard]] bool optimize(Row& objective);
  [[nodiscard]] bool dualOptimize();
  [[nodiscard]] int enteringSymbol(const Row& objective) const;
  [[nodiscard]] int dualEnteringSymbol(const Row& row) const;
  [[nodiscard]] int leavingRow(int entering) const;
  [[nodiscard]] int markerLeavingRow(int marker) const;
  [[nodiscard]] int anyPivotableSymbol(const Row& row) const;
  void uninstall(Record& record);
  void removeMarkerEffects(int marker, double strength);
  // Starts again from the stored constraints, leaving out the one given (after a failed pivot).
  void rebuild(Handle without);

  std::vector<SymbolType> types_{SymbolType::Invalid};
  std::vector<std::unique_ptr<Row>> rows_;  // by symbol; set while the symbol is basic
  std::vector<int> basics_;                 // the basic symbols
  std::vector<int> basicIndex_;             // a basic symbol's place in basics_
  std::vector<int> infeasible_;
  std::unique_ptr<Row> objective_;
  std::unique_ptr<Row> artificial_;
  std::vector<Variable> variables_;
  std::vector<Record> records_;
  size_t liveCount_ = 0;
};

}  // namespace kit
