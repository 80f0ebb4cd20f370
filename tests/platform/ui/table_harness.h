// A table data source and delegate over lists of row texts, for the table tests.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDelegate.h"

namespace h8test {

// The row texts in sections are the model. Tests change them and then tell the table, and each
// callback reads them afresh.
class ListSource : public kit::TableViewDataSource, public kit::TableViewDelegate {
public:
  // Sections of row texts.
  std::vector<QStringList> sections{QStringList{}};
  // Sections with no title at their index get an empty title.
  QStringList headerTitles;
  // Rows without an entry return nullopt and so take the table's own height, as do sections
  // missing from headerHeights.
  std::map<kit::IndexPath, double> heights;
  std::map<long, double> headerHeights;
  // While unset, viewForHeader returns null.
  std::function<std::shared_ptr<kit::View>(long section)> headerView;
  // By default no row can be edited, so swipes open nothing.
  std::function<bool(const kit::IndexPath&)> editable = [](const kit::IndexPath&) { return false; };
  // Deleting a row removes it from the list and from the table, as screens do.
  bool deleteOnCommit = true;

  // What happened.
  std::vector<kit::IndexPath> selectedRows;
  std::vector<kit::IndexPath> deselectedRows;
  std::vector<kit::IndexPath> committedRows;
  // Returning another path selects that row instead; returning nullopt refuses the tap; leaving it
  // unset selects the tapped row.
  std::function<std::optional<kit::IndexPath>(const kit::IndexPath&)> redirectSelection;

  // For example, rows(3) gives "row 0", "row 1" and "row 2".
  static QStringList rows(int count, const QString& prefix = QStringLiteral("row ")) {
    QStringList list;
    for (int i = 0; i < count; ++i) list << prefix + QString::number(i);
    return list;
  }

  long numberOfSections(kit::TableView&) override { return long(sections.size()); }
  // The section index is not checked; the table must only ask for sections below numberOfSections.
  long numberOfRows(kit::TableView&, long section) override { return long(sections[size_t(section)].size()); }
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& table, const kit::IndexPath& ip) override {
    // The "row" identifier must match the factory that TableFixture registers.
    auto cell = table.dequeueReusableCell(QStringLiteral("row"), ip);
    cell->textLabel()->setText(sections[size_t(ip.section)][int(ip.row)]);
    return cell;
  }
  QString titleForHeader(kit::TableView&, long section) override {
    return section < headerTitles.size() ? headerTitles[int(section)] : QString();
  }
  bool canEditRow(kit::TableView&, const kit::IndexPath& ip) override { return editable(ip); }
  // The commit is recorded first, so it is counted even when deleteOnCommit is off. The row then
  // leaves the model before deleteRows is called, which keeps the table's row count and the data
  // source in step.
  void commitEditingStyle(kit::TableView& table, EditingStyle, const kit::IndexPath& ip) override {
    committedRows.push_back(ip);
    if (!deleteOnCommit) return;
    sections[size_t(ip.section)].removeAt(int(ip.row));
    table.deleteRows({ip}, kit::TableView::RowAnimation::Automatic);
  }

  std::optional<double> heightForRow(kit::TableView&, const kit::IndexPath& ip) override {
    const auto it = heights.find(ip);
    if (it == heights.end()) return std::nullopt;
    return it->second;
  }
  std::optional<double> heightForHeader(kit::TableView&, long section) override {
    const auto it = headerHeights.find(section);
    if (it == headerHeights.end()) return std::nullopt;
    return it->second;
  }
  std::shared_ptr<kit::View> viewForHeader(kit::TableView&, long section) override {
    return headerView ? headerView(section) : nullptr;
  }
  std::optional<kit::IndexPath> willSelectRow(kit::TableView&, const kit::IndexPath& ip) override {
    return redirectSelection ? redirectSelection(ip) : std::optional<kit::IndexPath>(ip);
  }
  void didSelectRow(kit::TableView&, const kit::IndexPath& ip) override { selectedRows.push_back(ip); }
  void didDeselectRow(kit::TableView&, const kit::IndexPath& ip) override { deselectedRows.push_back(ip); }
};

// A table filling the window, its rows made by a counting factory.
struct TableFixture {
  std::shared_ptr<kit::TableView> table;
  std::shared_ptr<ListSource> source = std::make_shared<ListSource>();
  // cellsMade counts calls to the factory, so tests can tell new cells from reused ones.
  int cellsMade = 0;

  explicit TableFixture(kit::TableView::Style style = kit::TableView::Style::Plain,
                        kit::Rect frame = kit::Rect(0, 0, 375, 667)) {
    table = std::make_shared<kit::TableView>(frame, style);
    // Each cell the table makes through this factory adds one to cellsMade.
    table->registerCell(QStringLiteral("row"), [this] {
      ++cellsMade;
      return std::make_shared<kit::TableViewCell>(kit::TableViewCell::Style::Default, QStringLiteral("row"));
    });
    table->setDataSource(source);
    table->setDelegate(source);
  }

  // The texts of the rows in view, top to bottom.
  QStringList visibleTexts() {
    QStringList texts;
    for (const auto& ip : table->indexPathsForVisibleRows()) {
      const auto cell = table->cellForRow(ip);
      texts << (cell ? cell->textLabel()->text() : QStringLiteral("<none>"));
    }
    return texts;
  }
};

}  // namespace h8test
