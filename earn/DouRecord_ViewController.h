#pragma once

#include <QString>

#include <memory>

#include "base/BaseViewController.h"
#include "base/PagedRecordList.h"
#include "core/model/EarnModels.h"
#include "ui/ProDragTableViewDataSource.h"
#include "ui/ProDragTableViewDelegate.h"

namespace kit {
class ImageView;
class Label;
}  // namespace kit

class ProDragTableView;

// "赚豆记录", the bean history: the changes of the user's beans in the server's order, page by
// page, under a grey strip that greets the user with the number and the bean total. The drawer
// opens it by route.
class DouRecord_ViewController : public BaseViewController,
                                 public ProDragTableViewDataSource,
                                 public ProDragTableViewDelegate {
public:
  static inline const QString kTitle = QStringLiteral("赚豆记录");
  static constexpr double kHeadHeight = 25;

  ~DouRecord_ViewController() override;
  static void registerWithRouting();
  // "尊敬的%@用户,您共有%ld" of the number and the beans; nothing where the number is missing.
  [[nodiscard]] static QString greeting();

  void initTableView();
  bool pullRefreshDragTableView() override;
  void viewWillAppear(bool animated) override;
  void viewDidLoad() override;
  void creatHead();
  // Page 1 behind a progress overlay; nothing while one is under way.
  void requestFirstPage();

  long DragTableViewnumberOfRowsInSection(ProDragTableView& table, long section) override;
  double DragTableViewheightForRowAtIndexPath(ProDragTableView& table, const kit::IndexPath& indexPath) override {
    return 51.0;
  }
  std::shared_ptr<kit::TableViewCell> DragTableViewcellForRowAtIndexPath(ProDragTableView& table,
                                                                         const kit::IndexPath& indexPath) override;
  void DragTableViewrequestNextPage(ProDragTableView& table, long page) override;

  [[nodiscard]] const std::shared_ptr<ProDragTableView>& tableView() const { return tableView_; }
  [[nodiscard]] const std::vector<CustomerScoreHistoryElements>& dataArray() const { return records_.records(); }
  [[nodiscard]] const std::shared_ptr<kit::Label>& headLab() const { return headLab_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& headIcon() const { return headIcon_; }
  [[nodiscard]] bool isload() const { return records_.isLoadingFirstPage(); }

private:
  [[nodiscard]] std::weak_ptr<DouRecord_ViewController> weakSelf();

  std::shared_ptr<ProDragTableView> tableView_;
  PagedRecordList<CustomerScoreHistoryElements> records_{
      PagedRecordList<CustomerScoreHistoryElements>::FirstPageGuard::Guarded};
  std::shared_ptr<kit::Label> headLab_;
  std::shared_ptr<kit::ImageView> headIcon_;
};
