#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/BaseViewController.h"
#include "core/log/SQKVLogEntry.h"
#include "core/storage/SQKVItem.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace kit {
class TableView;
}

// "debug 日志": the records of the log database as they stand when the screen loads, one row each
// ("message-function"); a tap opens the record's fields as a page in the web view screen.
// Reached only through a debug route.
class ShowDebugViewController : public BaseViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate {
public:
  static inline const QString kTitle = QStringLiteral("debug 日志");
  static inline const QString kCellId = QStringLiteral("cellId");
  static constexpr double kRowHeight = 44.0;

  // Where the records come from: the shared database logger's rows unless a test gives others.
  using ItemSource = std::function<QList<SQKVItem>()>;
  static void setItemSourceForTesting(ItemSource source);

  // Registers the screen for Routing::Route::DebugLog in debug builds; a release build leaves the
  // route without a screen.
  static void registerWithRouting();

  ShowDebugViewController();
  ~ShowDebugViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void didReceiveMemoryWarning() override;
  void initNav();

  // --- Table ---
  long numberOfRows(kit::TableView& tableView, long section) override;
  std::optional<double> heightForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  void didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

  // The page of one record: 14 units of label, "  :  ", the value (HTML-escaped) and a rule.
  [[nodiscard]] static QString pageForEntry(const SQKVLogEntry& entry);
  // The records shown, in the database's order.
  [[nodiscard]] const std::vector<SQKVLogEntry>& dataArray() const { return dataArray_; }
  [[nodiscard]] const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }

private:
  void loadRecords();

  std::shared_ptr<kit::TableView> tableView_;
  std::optional<kit::IndexPath> currentIndexPath_;
  std::vector<SQKVLogEntry> dataArray_;
};
