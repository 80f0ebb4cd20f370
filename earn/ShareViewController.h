#pragma once

#include <QString>

#include <map>
#include <memory>
#include <optional>

#include "base/BaseViewController.h"
#include "base/PagedRecordList.h"
#include "core/model/EarnModels.h"
#include "earn/ShareTableViewCellDelegate.h"
#include "ui/ProDragTableViewDataSource.h"
#include "ui/ProDragTableViewDelegate.h"

class ProDragTableView;
class ImageViewer;

// "分享": the campaign contents the user shares to earn beans, page by page. Each row shows how
// often it was shared, its text and picture and a share button (share source 201); a tap on the
// picture opens it full screen. When the server's switch allows it, a first row leads to the
// new-user gift page.
class ShareViewController : public BaseViewController,
                            public ProDragTableViewDataSource,
                            public ProDragTableViewDelegate,
                            public ShareTableViewCellDelegate {
public:
  static inline const QString kTitle = QStringLiteral("分享");
  static inline const QString kEmptyCellIdentifier = QStringLiteral("EmptyCell");

  ShareViewController();
  ~ShareViewController() override;

  // Opened from the home screen's bottom bar by route.
  static void registerWithRouting();

  void viewDidLoad() override;
  void initTableView();
  // Page 1 behind a progress overlay; nothing while one is under way.
  void requestData();
  bool pullRefreshDragTableView() override;

  // --- The list ---
  long numberOfSectionsInDragTableView(ProDragTableView& table) override { return 1; }
  long DragTableViewnumberOfRowsInSection(ProDragTableView& table, long section) override;
  double DragTableViewheightForRowAtIndexPath(ProDragTableView& table, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::TableViewCell> DragTableViewcellForRowAtIndexPath(ProDragTableView& table,
                                                                         const kit::IndexPath& indexPath) override;
  void DragTableViewrequestNextPage(ProDragTableView& table, long page) override;
  void DragTableViewdidSelectRowAtIndexPath(ProDragTableView& table, const kit::IndexPath& indexPath) override;

  // --- The rows ---
  void ShareTableViewCelldidClickedButton(ShareTableViewCell& cell, kit::Button& button) override;
  void ShareTableViewCelldidClickedImage(ShareTableViewCell& cell, kit::ImageView& image) override;
  // The content width the rows are measured at.
  [[nodiscard]] double cellContentViewWith() const;
  // Reloads the cell's row.
  void tableViewNeedRefreshForCell(ShareTableViewCell& cell);

  // --- State ---
  [[nodiscard]] const std::shared_ptr<ProDragTableView>& tableView() const { return tableView_; }
  [[nodiscard]] const std::vector<ShareInfoModel>& dataArray() const { return records_.records(); }
  [[nodiscard]] const std::optional<ShareListModel>& tempShareListModel() const { return tempShareListModel_; }
  [[nodiscard]] bool isloading() const { return records_.isLoadingFirstPage(); }
  [[nodiscard]] std::shared_ptr<ImageViewer> imageViewer() const { return imageViewer_.lock(); }

private:
  [[nodiscard]] std::shared_ptr<ShareViewController> sharedSelf();
  void firstPageArrived(const ShareListModel& reply);
  void nextPageArrived(const ShareListModel& reply);
  [[nodiscard]] std::vector<ShareInfoModel> elementsOf(const ShareListModel& reply) const;
  [[nodiscard]] static bool showsGiftRow();

  std::shared_ptr<ProDragTableView> tableView_;
  PagedRecordList<ShareInfoModel> records_{PagedRecordList<ShareInfoModel>::FirstPageGuard::Guarded};
  std::optional<ShareListModel> tempShareListModel_;
  std::map<long, double> heights_;
  std::weak_ptr<ImageViewer> imageViewer_;
};
