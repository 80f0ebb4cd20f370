// deps: kit_ui
// Constraint layout of a screen of 200 views held by 800 constraints (50 rows chained one below
// the other, each with three parts placed against the row and each other): the first layout
// (the engine built, every constraint added, every frame set), one changed constant (the first
// row's top margin, which moves all 200 views) and one resize of the screen (every width
// changes). Goal: one change under 2 ms.

#include <QApplication>

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

namespace {

using A = kit::LayoutAttribute;

// An equality constraint: the first view's attribute equals `multiplier` times the second view's
// attribute, plus `constant`.
std::shared_ptr<kit::LayoutConstraint> eq(const std::shared_ptr<kit::View>& a, A attribute,
                                          const std::shared_ptr<kit::View>& b, A other, double multiplier = 1,
                                          double constant = 0) {
  return kit::LayoutConstraint::make(a, attribute, kit::LayoutRelation::Equal, b, other, multiplier, constant);
}

// A fixed size for one attribute, tied to no second view, such as a row's height of 12.
std::shared_ptr<kit::LayoutConstraint> measure(const std::shared_ptr<kit::View>& a, A attribute, double constant) {
  return kit::LayoutConstraint::make(a, attribute, kit::LayoutRelation::Equal, nullptr, A::NotAnAttribute, 1, constant);
}

// Each row adds 16 constraints (three to the root, one height, two for each of its three parts,
// six placing the parts across it), so the 50 rows give the 800.
struct ConstrainedScreen {
  std::shared_ptr<kit::View> root = std::make_shared<kit::View>(kit::Rect(0, 0, 375, 667));
  std::vector<std::shared_ptr<kit::View>> rows;
  std::vector<std::shared_ptr<kit::View>> parts;
  std::shared_ptr<kit::LayoutConstraint> firstTop;
  size_t constraintCount = 0;

  ConstrainedScreen() {
    // Each constraint goes to the view that holds both of its views: the root for a row against
    // the root or the row above, the row for its parts.
    auto add = [&](const std::shared_ptr<kit::View>& holder, std::shared_ptr<kit::LayoutConstraint> c) {
      holder->addConstraint(std::move(c));
      ++constraintCount;
    };
    std::shared_ptr<kit::View> previous;
    for (int r = 0; r < 50; ++r) {
      auto row = std::make_shared<kit::View>();
      row->setTranslatesAutoresizingMaskIntoConstraints(false);
      root->addSubview(row);
      // Each row starts 1 point below the previous one and is 12 high, so rows are 13 apart; only
      // the first is tied to the root, 20 from its top.
      auto top = previous ? eq(row, A::Top, previous, A::Bottom, 1, 1) : eq(row, A::Top, root, A::Top, 1, 20);
      // Kept so that a benchmark can move every row by changing this one constant.
      if (!previous) firstTop = top;
      add(root, top);
      add(root, eq(row, A::Left, root, A::Left, 1, 0));
      add(root, eq(row, A::Right, root, A::Right, 1, 0));
      add(row, measure(row, A::Height, 12));
      std::shared_ptr<kit::View> part[3];
      for (auto& p : part) {
        p = std::make_shared<kit::View>();
        p->setTranslatesAutoresizingMaskIntoConstraints(false);
        row->addSubview(p);
        // A part's top is 1 below the row's top and its bottom 1 above the row's bottom, so each
        // part is 10 high.
        add(row, eq(p, A::Top, row, A::Top, 1, 1));
        add(row, eq(p, A::Bottom, row, A::Bottom, 1, -1));
        parts.push_back(p);
      }
      add(row, eq(part[0], A::Left, row, A::Left, 1, 8));
      // At a width of 320 the first part gets 128, and the middle part 320 - 8 - 128 - 4 - 4 - 50
      // - 8 = 118.
      add(row, eq(part[0], A::Width, row, A::Width, 0.4, 0));
      add(row, eq(part[1], A::Left, part[0], A::Right, 1, 4));
      add(row, eq(part[1], A::Right, part[2], A::Left, 1, -4));
      add(row, eq(part[2], A::Right, row, A::Right, 1, -8));
      add(row, measure(part[2], A::Width, 50));
      rows.push_back(row);
      previous = row;
    }
  }
};

void BM_ConstraintsFirstLayout(benchmark::State& state) {
  double lastTop = 0;
  size_t count = 0;
  for (auto _ : state) {
    // Building the views and constraints is left out of the time; only the first layout pass is
    // measured.
    state.PauseTiming();
    auto screen = std::make_unique<ConstrainedScreen>();
    state.ResumeTiming();
    screen->root->layoutIfNeeded();
    // Reading the result and tearing the screen down are also left out of the time.
    state.PauseTiming();
    lastTop = screen->rows.back()->frame().y();
    count = screen->constraintCount;
    screen.reset();
    state.ResumeTiming();
  }
  state.counters["constraints"] = double(count);
  state.counters["last_row_y"] = lastTop;  // 20 + 49 x 13 = 657
}
BENCHMARK(BM_ConstraintsFirstLayout)->Unit(benchmark::kMillisecond);

void BM_ConstraintsOneChangedConstant(benchmark::State& state) {
  ConstrainedScreen screen;
  screen.root->layoutIfNeeded();
  int flip = 0;
  for (auto _ : state) {
    // Alternates 30 and 20, starting with 30, so each pass has a changed constant to lay out; with
    // 30 the last row sits at 667.
    screen.firstTop->setConstant(++flip % 2 ? 30 : 20);
    screen.root->layoutIfNeeded();
  }
  state.counters["last_row_y"] = screen.rows.back()->frame().y();
  state.counters["middle_part_width"] = screen.parts[1]->frame().width();  // 375 - 8 - 150 - 4 - 4 - 50 - 8 = 151
}
BENCHMARK(BM_ConstraintsOneChangedConstant)->Unit(benchmark::kMicrosecond);

void BM_ConstraintsScreenResized(benchmark::State& state) {
  ConstrainedScreen screen;
  screen.root->layoutIfNeeded();
  int flip = 0;
  for (auto _ : state) {
    // Alternates 320 and 375 wide, starting with 320, so every pass changes every row's width.
    screen.root->setFrame(kit::Rect(0, 0, ++flip % 2 ? 320 : 375, 667));
    screen.root->layoutIfNeeded();
  }
  state.counters["middle_part_width"] = screen.parts[1]->frame().width();
}
BENCHMARK(BM_ConstraintsScreenResized)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kit::Screen::main().setSize(kit::Size(375, 667));
  kit::RunLoop::main().setVirtualClockForTesting(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
