#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "base/BaseViewController.h"
#include "core/model/EarnModels.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace kit {
class GestureRecognizer;
class TableView;
}  // namespace kit

// "玩赚", the entry of the play tasks: the new-user gift's invitation row, the recommended orders
// ("推荐订购") and follows ("推荐关注") from one "PlayHome" request. Sections lead to the full task
// lists ("更多"), rows to the friend binding or the gift, the bar button to the rules page.
class Play_Earn_ViewController : public BaseViewController,
                                 public kit::TableViewDataSource,
                                 public kit::TableViewDelegate {
public:
  static inline const QString kTitle = QStringLiteral("玩赚");
  static constexpr long kHeaderTagBase = 3333;
  static constexpr long kOrdersTag = 3334;
  static constexpr long kFollowsTag = 3335;
  static constexpr double kHeaderHeight = 41;
  static constexpr double kInvitationHeight = 65;
  static constexpr double kTaskHeight = 70;

  static void registerWithRouting();

  void initNav();
  void PlayRule();
  void viewDidLoad() override;
  void reuestData();

  long numberOfSections(kit::TableView& tableView) override { return 3; }
  long numberOfRows(kit::TableView& tableView, long section) override;
  std::optional<double> heightForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::View> viewForHeader(kit::TableView& tableView, long section) override;
  std::optional<double> heightForHeader(kit::TableView& tableView, long section) override;
  // The "更多" of a section header: the task list of its kind.
  void ClickMore(long tag);
  void didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

  [[nodiscard]] const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  [[nodiscard]] const std::optional<PlayHomeModel>& playHomeModel() const { return playHomeModel_; }
  [[nodiscard]] bool isloading() const { return isloading_; }

private:
  [[nodiscard]] std::vector<FollowListModel> tasksOf(long section) const;
  [[nodiscard]] std::weak_ptr<Play_Earn_ViewController> weakSelf();

  std::shared_ptr<kit::TableView> tableView_;
  bool isloading_ = false;
  std::optional<PlayHomeModel> playHomeModel_;
};
