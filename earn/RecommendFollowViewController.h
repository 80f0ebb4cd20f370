#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>
#include <vector>

#include "base/BaseViewController.h"
#include "core/model/EarnModels.h"
#include "platform/services/ImagePickerController.h"

namespace kit {
class ImageView;
class Label;
class StaticTableSource;
class TableView;
}  // namespace kit

class LaidOutCell;

// "推荐关注": the follow task the user just bound a friend to: its target's icon and name, the
// award, the remark and the QR picture the friend scans. The picture is the server's unless the
// user put one of their own in its place (a tap offers the camera or the album); the user's
// picture is kept per task in "CacheImagePlist", for each signed-in number apart, and shown
// whenever the screen opens again for the same number.
class RecommendFollowViewController : public BaseViewController, public kit::ImagePickerControllerDelegate {
public:
  static inline const QString kTitle = QStringLiteral("推荐关注");
  static constexpr long kSheetTag = 10;

  RecommendFollowViewController();
  ~RecommendFollowViewController() override;

  void initCells();
  void viewDidLoad() override;
  void refreshCellData();
  // Asks whether to replace the picture.
  void ClickQRImage();
  void alertViewclickedButtonAtIndex(long buttonIndex);
  void actionSheetclickedButtonAtIndex(long tag, const QString& buttonTitle);
  void imagePickerControllerDidCancel(kit::ImagePickerController& picker) override;
  void imagePickerControllerdidFinishPickingMediaWithInfo(kit::ImagePickerController& picker,
                                                          const MediaInfo& info) override;
  // Shows the picture and stores it.
  void summitHeaderImg(const kit::Image& image);
  void WriteToPlistPath(const kit::Image& image);
  void ReadImageCachePlist();

  [[nodiscard]] const FollowListModel& followModel() const { return followModel_; }
  void setFollowModel(const FollowListModel& model) { followModel_ = model; }
  [[nodiscard]] const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  [[nodiscard]] const std::vector<std::shared_ptr<LaidOutCell>>& cells() const { return cells_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& cell1Img() const { return cell1Img_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& cell1title() const { return cell1title_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& cell1detail() const { return cell1detail_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& cell2Remark() const { return cell2Remark_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& cell3QRImg() const { return cell3QRImg_; }
  [[nodiscard]] bool isOwnQRImage() const { return isOwnQRImage_; }
  [[nodiscard]] const QVariantMap& cacheImageDic() const { return cacheImageDic_; }
  [[nodiscard]] double rowHeight(long row) const;

private:
  void buildCells();
  [[nodiscard]] std::weak_ptr<RecommendFollowViewController> weakSelf();

  FollowListModel followModel_;
  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<kit::StaticTableSource> source_;
  std::vector<std::shared_ptr<LaidOutCell>> cells_;
  std::shared_ptr<LaidOutCell> cell0_;
  std::shared_ptr<LaidOutCell> cell1_;
  std::shared_ptr<LaidOutCell> cell2_;
  std::shared_ptr<LaidOutCell> cell3_;
  std::shared_ptr<kit::ImageView> cell1Img_;
  std::shared_ptr<kit::Label> cell1title_;
  std::shared_ptr<kit::Label> cell1detail_;
  std::shared_ptr<kit::Label> cell2Remark_;
  std::shared_ptr<kit::ImageView> cell3QRImg_;
  bool isOwnQRImage_ = false;
  QString account_;  // the number whose pictures cacheImageDic_ holds; empty when none was signed in
  QVariantMap cacheImageDic_;
};
