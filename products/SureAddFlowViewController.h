#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "base/BaseViewController.h"
#include "core/model/ProductModels.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextFieldDelegate.h"

namespace kit {
class Button;
class ImageView;
class Label;
class TableView;
class TableViewCell;
class TextField;
}  // namespace kit

class PackageTipsCell;

// The order confirmation ("确认订购"): the package, the user's number, the image code when the
// server asks for one, three fixed tips and the order button. The outcome shows on the result
// page, except result codes 9003 and 9006, which leave the user here with the server's text.
class SureAddFlowViewController : public BaseViewController,
                                  public kit::TableViewDataSource,
                                  public kit::TableViewDelegate,
                                  public kit::TextFieldDelegate {
public:
  static inline const QString kCodeMissing = QStringLiteral("验证码不能为空");

  SureAddFlowViewController();
  ~SureAddFlowViewController() override;

  // The three fixed tips, in order.
  [[nodiscard]] static const QStringList& fixedTips();

  void initCells();
  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;
  // The first validation (once; nothing while it runs).
  void RequestData();
  // A new image code (nothing while one is coming). withOverlay false: no progress overlay of its
  // own, so a toast that shows stays readable (after an order reply).
  void refreshYanZhengImage(bool withOverlay = true);
  void refreshCellData();
  void AddTipsMsg();
  void ClickToDingButton();

  long numberOfRows(kit::TableView& tableView, long section) override;
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::optional<double> heightForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  // Return in the code field is the order button; the field keeps the keys, as it does when the
  // button is tapped, for a code typed again after a refusal.
  bool textFieldShouldReturn(kit::TextField& textField) override;

  [[nodiscard]] const std::optional<FlowOrderDetailModel>& flowOrderDetailModel() const { return model_; }
  void setFlowOrderDetailModel(const FlowOrderDetailModel& model) { model_ = model; }
  [[nodiscard]] qint64 relationId() const { return relationId_; }
  void setRelationId(qint64 value) { relationId_ = value; }
  [[nodiscard]] const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  [[nodiscard]] const std::vector<std::shared_ptr<kit::TableViewCell>>& cells() const { return cells_; }
  [[nodiscard]] const std::shared_ptr<kit::TextField>& cell2TxtYan() const { return cell2TxtYan_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& cell2YanImg() const { return cell2YanImg_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& refreshImageButton() const { return refreshImageButton_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& cell0Title() const { return cell0Title_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& cell0Price() const { return cell0Price_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& cell1Moblie() const { return cell1Moblie_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& orderButton() const { return orderButton_; }
  [[nodiscard]] qint64 isDisplayYanImg() const { return isDisplayYanImg_; }
  [[nodiscard]] const QString& DisplayYanImageData() const { return DisplayYanImageData_; }
  [[nodiscard]] double bottom() const { return bottom_; }
  [[nodiscard]] int validationRepliesHandled() const { return validationReplies_; }
  [[nodiscard]] int orderRepliesHandled() const { return orderReplies_; }
  // Replies to the image refreshes after the first validation, successes and failures.
  [[nodiscard]] int imageRepliesHandled() const { return imageReplies_; }

private:
  void buildCells();
  void showImage();
  // After each order reply: the code field empties and a new code comes, behind the page's
  // overlay unless a refusal's toast is to stay readable.
  void orderFinished(bool keepToast);
  void pushResult(bool success, const QString& mainTitle, const QString& detail);
  [[nodiscard]] std::weak_ptr<SureAddFlowViewController> weakSelf();

  std::optional<FlowOrderDetailModel> model_;
  qint64 relationId_ = 0;
  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<kit::TableViewCell> cell0, cell1, cell2, cell3;
  std::shared_ptr<PackageTipsCell> cell4;
  std::shared_ptr<kit::ImageView> cell0Img_;
  std::shared_ptr<kit::Label> cell0Title_;
  std::shared_ptr<kit::Label> cell0Price_;
  std::shared_ptr<kit::Label> cell1Moblie_;
  std::shared_ptr<kit::TextField> cell2TxtYan_;
  std::shared_ptr<kit::ImageView> cell2YanImg_;
  std::shared_ptr<kit::Button> refreshImageButton_;
  std::shared_ptr<kit::Button> orderButton_;
  std::vector<std::shared_ptr<kit::TableViewCell>> cells_;
  qint64 isDisplayYanImg_ = 0;
  QString DisplayYanImageData_;
  bool isLoading_ = false;
  bool isBegin_ = false;
  bool isBeginning_ = false;
  double bottom_ = 0;
  int validationReplies_ = 0;
  int orderReplies_ = 0;
  int imageReplies_ = 0;
};
