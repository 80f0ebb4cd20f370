/*
 * Solves linear equalities and inequalities over variables with an incremental simplex tableau.
 * Each constraint becomes a Row holding slack, error or dummy symbols (createRow). It then gets a
 * basic subject (chooseSubject, or an artificial-variable phase) and is substituted into every
 * other row. After that, optimize minimizes the objective, a strength-weighted sum of error
 * symbols. rows_ is indexed by symbol and holds a row only for basic symbols, with basics_ and
 * basicIndex_ listing those symbols for quick removal. setConstant edits a constant in place with
 * the dual simplex, and whenever an incremental step fails, rebuild reinstalls the live
 * constraints from scratch.
 */
#include "platform/ui/ConstraintSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit {

namespace {

// Coefficients and sums below this count as zero and are dropped, so rounding leaves no stray
// cells.
constexpr double kEpsilon = 1.0e-8;

bool nearZero(double value) { return std::abs(value) < kEpsilon; }

}  // namespace

// One row of the tableau: constant + the sum of coefficient x symbol. Once solved for its basic
// symbol it reads "basic = constant + cells". Cells stay sorted by symbol, so the lowest symbol
// is found first (Bland's rule, which keeps degenerate pivots from cycling).
struct ConstraintSolver::Row {
  double constant = 0;
  // Sorted by symbol and free of near-zero entries; insert and insertRow keep both rules.
  std::vector<std::pair<int, double>> cells;

  explicit Row(double c = 0) : constant(c) {}

  [[nodiscard]] double coefficientFor(int symbol) const {
    const auto it = find(symbol);
    return it != cells.end() && it->first == symbol ? it->second : 0.0;
  }
  // Gives the first cell whose symbol is not below the one asked for, so callers must still check
  // that it matches.
  [[nodiscard]] std::vector<std::pair<int, double>>::const_iterator find(int symbol) const {
    return std::lower_bound(cells.begin(), cells.end(), symbol,
                            [](const std::pair<int, double>& cell, int s) { return cell.first < s; });
  }
  // Adds to an existing coefficient and removes the cell if the sum vanishes: with cell (3, 2.0),
  // insert(3, -2.0) erases it.
  void insert(int symbol, double coefficient) {
    auto it = std::lower_bound(cells.begin(), cells.end(), symbol,
                               [](const std::pair<int, double>& cell, int s) { return cell.first < s; });
    if (it != cells.end() && it->first == symbol) {
      it->second += coefficient;
      if (nearZero(it->second)) cells.erase(it);
    } else if (!nearZero(coefficient)) {
      cells.insert(it, {symbol, coefficient});
    }
  }
  // this += coefficient x other, merging the two sorted cell lists.
  void insertRow(const Row& other, double coefficient) {
    constant += other.constant * coefficient;
    // With no cells in the other row, only the constant changes.
    if (other.cells.empty()) return;
    std::vector<std::pair<int, double>> merged;
    merged.reserve(cells.size() + other.cells.size());
    size_t i = 0, j = 0;
    while (i < cells.size() || j < other.cells.size()) {
      // Takes this row's cell while it has the lower symbol or the other list is spent; equal
      // symbols are summed below. With this {(2,1),(5,3)}, other {(5,-1.5),(7,2)} and coefficient
      // 2, the result is {(2,1),(7,4)}, as 3 - 3 drops out.
      if (j == other.cells.size() || (i < cells.size() && cells[i].first < other.cells[j].first)) {
        merged.push_back(cells[i++]);
      } else if (i == cells.size() || other.cells[j].first < cells[i].first) {
        const double c = other.cells[j].second * coefficient;
        if (!nearZero(c)) merged.emplace_back(other.cells[j].first, c);
        ++j;
      } else {
        const double c = cells[i].second + other.cells[j].second * coefficient;
        if (!nearZero(c)) merged.emplace_back(cells[i].first, c);
        ++i;
        ++j;
      }
    }
    cells.swap(merged);
  }
  void remove(int symbol) {
    const auto it = find(symbol);
    if (it != cells.end() && it->first == symbol) cells.erase(it);
  }
  void reverseSign() {
    constant = -constant;
    for (auto& cell : cells) cell.second = -cell.second;
  }
  // From "0 = constant + cells" to "symbol = ...".
  void solveFor(int symbol) {
    // Scales by -1 over the symbol's coefficient. For 0 = 4 + 2x - y and symbol y that is 1,
    // giving y = 4 + 2x; for x it is -0.5, giving x = -2 + 0.5y. The symbol must be in the row.
    const double coefficient = -1.0 / coefficientFor(symbol);
    remove(symbol);
    constant *= coefficient;
    for (auto& cell : cells) cell.second *= coefficient;
  }
  // From "lhs = ..." to "rhs = ...".
  void solveFor(int lhs, int rhs) {
    // Writes lhs back into the row as -lhs, turning it into 0 = ..., then solves for rhs.
    insert(lhs, -1.0);
    solveFor(rhs);
  }
  bool substitute(int symbol, const Row& row) {
    // Returns false and changes nothing when the symbol is absent; otherwise the symbol is
    // replaced by row times its coefficient.
    const double coefficient = coefficientFor(symbol);
    if (coefficient == 0.0) return false;
    remove(symbol);
    insertRow(row, coefficient);
    return true;
  }
};

// rows_ and basicIndex_ start with a slot for symbol 0, which stays unused: the search helpers
// return 0 for no symbol, and value() rejects ids below 1.
ConstraintSolver::ConstraintSolver() : rows_(1), basicIndex_(1, -1), objective_(std::make_unique<Row>()) {}

ConstraintSolver::~ConstraintSolver() = default;

// --- Symbols and rows ---

int ConstraintSolver::newSymbol(SymbolType type) {
  // Grows types_, rows_ and basicIndex_ together so a symbol indexes all three; a new symbol is
  // not basic (null row, index -1).
  types_.push_back(type);
  rows_.emplace_back();
  basicIndex_.push_back(-1);
  return int(types_.size() - 1);
}

// Null while the symbol is not basic.
ConstraintSolver::Row* ConstraintSolver::rowOf(int symbol) const { return rows_[size_t(symbol)].get(); }

void ConstraintSolver::setRow(int symbol, std::unique_ptr<Row> row) {
  rows_[size_t(symbol)] = std::move(row);
  // The symbol must not be basic yet, or basics_ would list it twice.
  basicIndex_[size_t(symbol)] = int(basics_.size());
  basics_.push_back(symbol);
}

std::unique_ptr<ConstraintSolver::Row> ConstraintSolver::takeRow(int symbol) {
  // Removes the symbol by moving the last entry into its slot: with basics_ [4, 7, 9], taking 4
  // leaves [9, 7] and basicIndex_[9] = 0. Setting the taken symbol's index to -1 comes last, so
  // this also holds when it was the last entry.
  const int at = basicIndex_[size_t(symbol)];
  const int last = basics_.back();
  basics_[size_t(at)] = last;
  basicIndex_[size_t(last)] = at;
  basics_.pop_back();
  basicIndex_[size_t(symbol)] = -1;
  return std::move(rows_[size_t(symbol)]);
}

// --- Variables ---

ConstraintSolver::Variable ConstraintSolver::addVariable() {
  const int symbol = newSymbol(SymbolType::External);
  variables_.push_back(symbol);
  return symbol;
}

double ConstraintSolver::value(Variable variable) const {
  // Unknown ids give 0, and so does a variable that is not basic, since nonbasic symbols sit at
  // zero; a basic variable's value is its row's constant.
  if (variable <= 0 || size_t(variable) >= rows_.size()) return 0;
  const Row* row = rowOf(variable);
  return row ? row->constant : 0.0;
}

// --- Constraints ---

std::optional<ConstraintSolver::Handle> ConstraintSolver::addConstraint(const Expression& expression, Relation relation,
                                                                        double strength) {
  Record record;
  record.expression = expression;
  record.relation = relation;
  // Negative strengths count as 0.
  record.strength = std::max(0.0, strength);
  if (!install(record)) {
    // A failed attempt may have left pivots behind: start again from what was there.
    rebuild(-1);
    return std::nullopt;
  }
  // Records are never erased, so a handle stays an index into records_; removal only clears live.
  record.live = true;
  records_.push_back(std::move(record));
  ++liveCount_;
  return Handle(records_.size() - 1);
}

bool ConstraintSolver::hasConstraint(Handle handle) const {
  return handle >= 0 && size_t(handle) < records_.size() && records_[size_t(handle)].live;
}

size_t ConstraintSolver::constraintCount() const { return liveCount_; }

void ConstraintSolver::removeConstraint(Handle handle) {
  if (!hasConstraint(handle)) return;
  Record& record = records_[size_t(handle)];
  record.live = false;
  --liveCount_;
  uninstall(record);
}

bool ConstraintSolver::install(Record& record) {
  auto row = createRow(record);
  int subject = chooseSubject(*row, record.tag);
  if (subject == 0 && allDummies(*row)) {
    // Only required equalities in it: either it repeats what holds already, or it conflicts.
    if (!nearZero(row->constant)) return false;
    // The dummy marker becomes basic, so the repeated equality keeps a row of value 0 that
    // setConstant can find.
    subject = record.tag.marker;
  }
  if (subject == 0) {
    // Nothing can serve as subject, so a phase-one solve with an artificial variable decides
    // whether the row can hold.
    if (!addWithArtificialVariable(*row)) return false;
  } else {
    row->solveFor(subject);
    // Substituting before setRow keeps the new row out of the loop over basics_, so it is not
    // rewritten in terms of its own subject.
    substitute(subject, *row);
    setRow(subject, std::move(row));
  }
  // Re-minimizes the objective, which the new row may have changed.
  return optimize(*objective_);
}

std::unique_ptr<ConstraintSolver::Row> ConstraintSolver::createRow(Record& record) {
  auto row = std::make_unique<Row>(record.expression.constant);
  for (const Term& term : record.expression.terms) {
    // Zero coefficients and ids that name no symbol are skipped.
    if (nearZero(term.coefficient) || term.variable <= 0 || size_t(term.variable) >= types_.size()) continue;
    // A basic variable is replaced by its row, so the new row mentions only nonbasic symbols.
    if (const Row* basic = rowOf(term.variable)) {
      row->insertRow(*basic, term.coefficient);
    } else {
      row->insert(term.variable, term.coefficient);
    }
  }
  Tag tag;
  const bool required = record.strength >= kRequired;
  switch (record.relation) {
    case Relation::LessThanOrEqual:
    case Relation::GreaterThanOrEqual: {
      // expr <= 0 becomes expr + s = 0 and expr >= 0 becomes expr - s = 0, with slack s kept
      // nonnegative. A non-required one also gets an error symbol of opposite sign, weighted by
      // its strength in the objective, so each unit of violation costs that strength.
      const double coefficient = record.relation == Relation::LessThanOrEqual ? 1.0 : -1.0;
      tag.marker = newSymbol(SymbolType::Slack);
      tag.markerCoefficient = coefficient;
      row->insert(tag.marker, coefficient);
      if (!required) {
        tag.other = newSymbol(SymbolType::Error);
        row->insert(tag.other, -coefficient);
        objective_->insert(tag.other, record.strength);
      }
      break;
    }
    case Relation::Equal:
      // Two error symbols let the equality miss in either direction, each unit costing strength in
      // the objective.
      if (!required) {
        tag.marker = newSymbol(SymbolType::Error);
        tag.other = newSymbol(SymbolType::Error);
        tag.markerCoefficient = -1.0;
        row->insert(tag.marker, -1.0);
        row->insert(tag.other, 1.0);
        objective_->insert(tag.marker, record.strength);
        objective_->insert(tag.other, record.strength);
      } else {
        // A required equality gets a dummy marker, which enteringSymbol never picks, so it is held
        // at 0.
        tag.marker = newSymbol(SymbolType::Dummy);
        tag.markerCoefficient = 1.0;
        row->insert(tag.marker, 1.0);
      }
      break;
  }
  record.tag = tag;
  // Restricted basic symbols need nonnegative constants; flipping the sign keeps this row feasible
  // once it gets a subject.
  if (row->constant < 0.0) row->reverseSign();
  return row;
}

int ConstraintSolver::chooseSubject(const Row& row, const Tag& tag) const {
  // An external variable is unrestricted in sign, so it can be the subject whatever its
  // coefficient.
  for (const auto& cell : row.cells) {
    if (typeOf(cell.first) == SymbolType::External) return cell.first;
  }
  for (const int symbol : {tag.marker, tag.other}) {
    if (symbol == 0) continue;
    const SymbolType type = typeOf(symbol);
    // With the constant nonnegative, a negative coefficient yields a nonnegative value: 0 = 5 - 2s
    // solves to s = 2.5.
    if ((type == SymbolType::Slack || type == SymbolType::Error) && row.coefficientFor(symbol) < 0.0) return symbol;
  }
  return 0;
}

bool ConstraintSolver::allDummies(const Row& row) const {
  // True for an empty row as well.
  return std::all_of(row.cells.begin(), row.cells.end(),
                     [&](const auto& cell) { return typeOf(cell.first) == SymbolType::Dummy; });
}

bool ConstraintSolver::addWithArtificialVariable(const Row& row) {
  // The artificial symbol starts equal to the whole row; minimizing a copy of that row drives it
  // to 0 if the constraint can hold.
  const int art = newSymbol(SymbolType::Slack);
  setRow(art, std::make_unique<Row>(row));
  // substitute keeps artificial_ current while it is set, so optimize sees every pivot.
  artificial_ = std::make_unique<Row>(row);
  const bool optimized = optimize(*artificial_);
  const bool success = optimized && nearZero(artificial_->constant);
  artificial_.reset();
  // Still basic: a slack or error symbol is pivoted in its place before the row is dropped, and a
  // row holding only a constant needs no pivot.
  if (rowOf(art)) {
    auto artRow = takeRow(art);
    if (artRow->cells.empty()) return success;
    const int entering = anyPivotableSymbol(*artRow);
    if (entering == 0) return false;
    artRow->solveFor(art, entering);
    substitute(entering, *artRow);
    setRow(entering, std::move(artRow));
  }
  // Whichever path was taken, the artificial symbol must leave every row and the objective.
  for (const int basic : basics_) rows_[size_t(basic)]->remove(art);
  objective_->remove(art);
  return success;
}

void ConstraintSolver::substitute(int symbol, const Row& row) {
  for (const int basic : basics_) {
    Row& r = *rows_[size_t(basic)];
    // A restricted basic symbol that turns negative is queued for dualOptimize.
    if (r.substitute(symbol, row) && typeOf(basic) != SymbolType::External && r.constant < 0.0) {
      infeasible_.push_back(basic);
    }
  }
  objective_->substitute(symbol, row);
  if (artificial_) artificial_->substitute(symbol, row);
}

bool ConstraintSolver::optimize(Row& objective) {
  for (;;) {
    // The lowest symbol that lowers the objective enters (Bland's rule).
    const int entering = enteringSymbol(objective);
    if (entering == 0) return true;
    const int leaving = leavingRow(entering);
    if (leaving == 0) return false;  // unbounded: the objective is a sum of weighted errors, so never
    // Pivot: the leaving row is solved for the entering symbol and substituted everywhere.
    auto row = takeRow(leaving);
    row->solveFor(leaving, entering);
    substitute(entering, *row);
    setRow(entering, std::move(row));
  }
}

bool ConstraintSolver::dualOptimize() {
  while (!infeasible_.empty()) {
    const int leaving = infeasible_.back();
    infeasible_.pop_back();
    const Row* r = rowOf(leaving);
    // The queue may hold stale entries; symbols no longer basic, or rows feasible again, are
    // skipped.
    if (!r || nearZero(r->constant) || r->constant >= 0.0) continue;
    const int entering = dualEnteringSymbol(*r);
    if (entering == 0) {
      // No symbol can repair the row, so the change cannot hold; the queue is emptied for the
      // caller's rebuild.
      infeasible_.clear();
      return false;
    }
    auto row = takeRow(leaving);
    row->solveFor(leaving, entering);
    substitute(entering, *row);
    setRow(entering, std::move(row));
  }
  return true;
}

int ConstraintSolver::enteringSymbol(const Row& objective) const {
  for (const auto& cell : objective.cells) {
    if (typeOf(cell.first) != SymbolType::Dummy && cell.second < 0.0) return cell.first;
  }
  return 0;
}

int ConstraintSolver::dualEnteringSymbol(const Row& row) const {
  // Among positive non-dummy coefficients, picks the least ratio of objective coefficient to row
  // coefficient so the objective stays optimal; the first symbol wins ties.
  int entering = 0;
  double ratio = std::numeric_limits<double>::max();
  for (const auto& cell : row.cells) {
    if (cell.second > 0.0 && typeOf(cell.first) != SymbolType::Dummy) {
      const double r = objective_->coefficientFor(cell.first) / cell.second;
      if (r < ratio) {
        ratio = r;
        entering = cell.first;
      }
    }
  }
  return entering;
}

int ConstraintSolver::leavingRow(int entering) const {
  double ratio = std::numeric_limits<double>::max();
  int found = 0;
  for (const int basic : basics_) {
    // External basics are unrestricted in sign and never bound the entering symbol.
    if (typeOf(basic) == SymbolType::External) continue;
    const Row& row = *rows_[size_t(basic)];
    const double c = row.coefficientFor(entering);
    if (c >= 0.0) continue;
    // How far the entering symbol can grow before this basic reaches 0: for b = 6 - 3e the ratio
    // is 2. Ties go to the lower symbol.
    const double r = -row.constant / c;
    if (r < ratio || (r == ratio && basic < found)) {
      ratio = r;
      found = basic;
    }
  }
  return found;
}

int ConstraintSolver::markerLeavingRow(int marker) const {
  // Picks the row into which a removed constraint's marker is pivoted: first a restricted row
  // where its coefficient is negative, by least ratio, then one where it is positive, then any
  // external row holding it.
  double r1 = std::numeric_limits<double>::max();
  double r2 = r1;
  int first = 0, second = 0, third = 0;
  for (const int basic : basics_) {
    const Row& row = *rows_[size_t(basic)];
    const double c = row.coefficientFor(marker);
    if (c == 0.0) continue;
    if (typeOf(basic) == SymbolType::External) {
      third = basic;
    } else if (c < 0.0) {
      const double r = -row.constant / c;
      if (r < r1) {
        r1 = r;
        first = basic;
      }
    } else {
      const double r = row.constant / c;
      if (r < r2) {
        r2 = r;
        second = basic;
      }
    }
  }
  return first ? first : second ? second : third;
}

int ConstraintSolver::anyPivotableSymbol(const Row& row) const {
  for (const auto& cell : row.cells) {
    const SymbolType type = typeOf(cell.first);
    if (type == SymbolType::Slack || type == SymbolType::Error) return cell.first;
  }
  return 0;
}

void ConstraintSolver::removeMarkerEffects(int marker, double strength) {
  // Undoes the strength-weighted marker term createRow put into the objective, expanded through
  // the marker's row when it is basic.
  if (const Row* row = rowOf(marker)) {
    objective_->insertRow(*row, -strength);
  } else {
    objective_->insert(marker, -strength);
  }
}

void ConstraintSolver::uninstall(Record& record) {
  const Tag& tag = record.tag;
  if (typeOf(tag.marker) == SymbolType::Error) removeMarkerEffects(tag.marker, record.strength);
  if (tag.other != 0 && typeOf(tag.other) == SymbolType::Error) removeMarkerEffects(tag.other, record.strength);
  // A basic marker's row is the constraint itself, so dropping it removes the constraint.
  if (rowOf(tag.marker)) {
    takeRow(tag.marker);
  } else {
    const int leaving = markerLeavingRow(tag.marker);
    if (leaving == 0) {
      // The marker is in no row: nothing of the constraint is left in the tableau.
    } else {
      // Otherwise the marker is pivoted into the basis and that row is discarded, taking it out of
      // all the others.
      auto row = takeRow(leaving);
      row->solveFor(leaving, tag.marker);
      substitute(tag.marker, *row);
    }
  }
  // If re-optimizing fails, everything still live is reinstalled.
  if (!optimize(*objective_)) rebuild(-1);
}

bool ConstraintSolver::setConstant(Handle handle, double constant) {
  if (!hasConstraint(handle)) return false;
  Record& record = records_[size_t(handle)];
  const double delta = constant - record.expression.constant;
  if (delta == 0.0) return true;
  record.expression.constant = constant;
  const int marker = record.tag.marker;
  // The new constant equals the old one with the marker shifted by d: re-express every row in
  // the shifted marker, then restore feasibility with the dual simplex.
  const double d = delta / record.tag.markerCoefficient;
  if (Row* row = rowOf(marker)) {
    if (typeOf(marker) == SymbolType::Dummy) {
      // A required equality that repeats others: take it out and put it back with its new value.
      uninstall(record);
      if (install(record)) return true;
      // rebuild drops this constraint, so a false return leaves it removed; the same holds at the
      // other failures below.
      rebuild(handle);
      return false;
    }
    row->constant -= d;
    // A basic marker pushed below 0 makes its row infeasible; the dual simplex below repairs it.
    if (row->constant < 0.0) infeasible_.push_back(marker);
  } else {
    bool conflict = false;
    for (const int basic : basics_) {
      Row& r = *rows_[size_t(basic)];
      const double c = r.coefficientFor(marker);
      if (c == 0.0) continue;
      // Each row holding the marker moves by its coefficient times d.
      r.constant += c * d;
      // A basic dummy stands for a repeated required equality: it must stay 0.
      if (typeOf(basic) == SymbolType::Dummy && !nearZero(r.constant)) conflict = true;
      if (typeOf(basic) != SymbolType::External && r.constant < 0.0) infeasible_.push_back(basic);
    }
    // The objective's constant shifts the same way.
    objective_->constant += objective_->coefficientFor(marker) * d;
    if (conflict) {
      infeasible_.clear();
      rebuild(handle);
      return false;
    }
  }
  if (dualOptimize()) return true;
  rebuild(handle);
  return false;
}

void ConstraintSolver::rebuild(Handle without) {
  // The record to drop, if given and live, is marked dead before reinstalling.
  if (without >= 0 && hasConstraint(without)) {
    records_[size_t(without)].live = false;
    --liveCount_;
  }
  // Each pass clears the tableau and reinstalls live records in order. A failure drops that record
  // and starts a fresh pass, so there is at most one more pass than live records.
  for (bool clean = false; !clean;) {
    for (auto& row : rows_) row.reset();
    basics_.clear();
    // basicIndex_ keeps its length because symbols are not renumbered.
    std::fill(basicIndex_.begin(), basicIndex_.end(), -1);
    infeasible_.clear();
    objective_ = std::make_unique<Row>();
    artificial_.reset();
    clean = true;
    for (Record& record : records_) {
      if (!record.live || install(record)) continue;
      // Constants changed since it went in may have made it conflict: leave it out and start over.
      record.live = false;
      --liveCount_;
      clean = false;
      break;
    }
  }
}

}  // namespace kit
