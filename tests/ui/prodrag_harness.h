// An owner of a paged table for the paged-table tests: rows of text, what the table asked for,
// and switches for which optional answers it gives.
#pragma once

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/host/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "ui/ProDragTableView.h"

namespace dragtest {

// Only the two required answers: every optional one keeps the table's default.
class BareOwner : public ProDragTableViewDataSource, public ProDragTableViewDelegate {
public:
  // The row count reported to the table. Tests change it between reloads to mimic the owner's list
  // growing or shrinking.
  long rows = 0;
  long DragTableViewnumberOfRowsInSection(ProDragTableView&, long) override { return rows; }
  std::shared_ptr<kit::TableViewCell> DragTableViewcellForRowAtIndexPath(ProDragTableView& table,
                                                                         const kit::IndexPath& ip) override {
    // Dequeues under the "row" identifier that Screen registers. Each cell shows "record N", so
    // tests can find a row by its text.
    auto cell = table.dequeueReusableCell(QStringLiteral("row"), ip);
    cell->textLabel()->setText(QStringLiteral("record %1").arg(ip.row));
    return cell;
  }
};

// Records every call the table makes, and answers the optional questions only when a switch is
// set. An empty optional falls back to the base delegate's default.
class Owner : public BareOwner {
public:
  // Chooses which pull question returns true. Refresh counts the pull, ToNextPage records the
  // page, and Neither refuses both, leaving the table to end the pull by itself.
  enum class PullAnswer { Refresh, ToNextPage, Neither };
  PullAnswer pullAnswer = PullAnswer::Refresh;
  std::optional<double> rowHeight;
  std::optional<double> headerHeight;
  std::optional<bool> editable;

  std::vector<long> nextPages;
  int pulls = 0;
  std::vector<long> pullPages;
  std::vector<kit::IndexPath> selected;
  std::vector<kit::IndexPath> committed;
  // One entry per selection: whether the table still reported a selected row when didSelect
  // arrived.
  std::vector<bool> selectedWhileHighlighted;

  void DragTableViewrequestNextPage(ProDragTableView&, long page) override { nextPages.push_back(page); }
  bool pullRefreshDragTableView() override {
    if (pullAnswer != PullAnswer::Refresh) return false;
    ++pulls;
    return true;
  }
  bool pullRefreshDragTableViewToNextPage(long page) override {
    if (pullAnswer != PullAnswer::ToNextPage) return false;
    pullPages.push_back(page);
    return true;
  }
  double DragTableViewheightForRowAtIndexPath(ProDragTableView& t, const kit::IndexPath& ip) override {
    return rowHeight ? *rowHeight : ProDragTableViewDelegate::DragTableViewheightForRowAtIndexPath(t, ip);
  }
  double DragTableViewheightForHeaderInSection(ProDragTableView& t, long section) override {
    return headerHeight ? *headerHeight : ProDragTableViewDelegate::DragTableViewheightForHeaderInSection(t, section);
  }
  void DragTableViewdidSelectRowAtIndexPath(ProDragTableView& table, const kit::IndexPath& ip) override {
    selected.push_back(ip);
    selectedWhileHighlighted.push_back(table.indexPathForSelectedRow().has_value());
  }
  bool DragTableViewcanEditRowAtIndexPath(ProDragTableView& t, const kit::IndexPath& ip) override {
    return editable ? *editable : ProDragTableViewDelegate::DragTableViewcanEditRowAtIndexPath(t, ip);
  }
  void DragTableViewcommitEditingStyleforRowAtIndexPath(ProDragTableView&, long, const kit::IndexPath& ip) override {
    committed.push_back(ip);
  }
};

// A window with a screen whose view holds a full-screen paged table.
struct Screen {
  kit::testing::Driver driver;
  std::shared_ptr<kit::ViewController> controller = std::make_shared<kit::ViewController>();
  std::shared_ptr<ProDragTableView> table = std::make_shared<ProDragTableView>(kit::Rect(0, 0, 375, 667));

  Screen() {
    // Registers the "row" identifier that the owners dequeue, building default-style cells for it.
    table->registerCell(QStringLiteral("row"), [] {
      return std::make_shared<kit::TableViewCell>(kit::TableViewCell::Style::Default, QStringLiteral("row"));
    });
    controller->view()->addSubview(table);
    driver.setRootViewController(controller);
  }
  // One object serves as both data source and delegate. Tests that drop their owner see the table
  // answer nothing, so a test must keep its owner alive for as long as the table should use it.
  template <typename O>
  void own(const std::shared_ptr<O>& owner) {
    table->setDragDataSource(owner);
    table->setDragDelegate(owner);
  }
  [[nodiscard]] int footers() const { return countOf<kit::RefreshFooter>(); }
  [[nodiscard]] int headers() const { return countOf<kit::RefreshHeader>(); }
  template <typename T>
  [[nodiscard]] int countOf() const {
    int n = 0;
    // Counts only the table's direct subviews, so a header or footer is found only while it is
    // attached to the table.
    for (const auto& v : table->subviews()) n += dynamic_cast<T*>(v.get()) ? 1 : 0;
    return n;
  }
  // Scrolls to the end of the list and drags it up past the end: a person asking for more.
  void dragPastTheEnd() {
    // Lays out first, so that maximumContentOffset reflects the current rows before the list is
    // scrolled there.
    table->layoutIfNeeded();
    table->setContentOffset(table->maximumContentOffset());
    driver.idle();
    // A 250-point upward drag starting at the end, which carries the list past its last row.
    driver.swipe(kit::Point(200, 500), kit::Point(200, 250), 0.4, 16);
    driver.idle();
  }
  // Pulls the top of the list down and lets go.
  void pullDown() {
    table->setContentOffset(table->minimumContentOffset());
    driver.idle();
    // A 410-point downward drag starting from the top.
    driver.swipe(kit::Point(200, 150), kit::Point(200, 560), 0.4, 16);
    driver.idle();
  }
};

}  // namespace dragtest
