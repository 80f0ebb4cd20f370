/*
 * Runs the order confirmation page. viewDidLoad builds every row's cell once, then asks the server
 * for the order's validation; the reply decides whether the image-code row is listed and fills the
 * rows. The order button, or return in the code field, posts the order with the typed code. A
 * success, or most failures, pushes the result page, while two refusal codes keep the user here
 * with a toast. After every order reply the code field empties and a fresh image code is fetched.
 * Three flags guard the validation, image and order requests separately. The model must be set
 * before the view loads, or nothing is requested.
 */
#include "products/SureAddFlowViewController.h"

#include <QByteArray>

#include "core/model/ResultCode.h"
#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "core/util/CommonUtil.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "products/AddFlowResultViewController.h"
#include "products/PackageTipsCell.h"
#include "products/ProductViews.h"
#include "ui/Tip.h"

using ProductViews::hex;

namespace {

constexpr double kButtonBarHeight = 60;

// Sized to the screen's width, not the table's, before any row is laid out.
std::shared_ptr<kit::TableViewCell> plainCell(double height) {
  auto cell = std::make_shared<kit::TableViewCell>();
  cell->setFrame(kit::Rect(0, 0, ProductViews::screenWidth(), height));
  cell->setBackgroundColor(kit::Color::whiteColor());
  cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
  return cell;
}

}  // namespace

SureAddFlowViewController::SureAddFlowViewController() = default;
SureAddFlowViewController::~SureAddFlowViewController() = default;

// Built once on first use and shared by every page.
const QStringList& SureAddFlowViewController::fixedTips() {
  static const QStringList tips{QStringLiteral("当日订购次数不能超过系统限制,超过限制会提示请求失败"),
                                QStringLiteral("成功订购后赠送智慧豆将于24小时后到账"),
                                QStringLiteral("禁止恶意订购,一经发现,将取消智慧豆奖励")};
  return tips;
}

std::weak_ptr<SureAddFlowViewController> SureAddFlowViewController::weakSelf() {
  return std::static_pointer_cast<SureAddFlowViewController>(sharedController());
}

void SureAddFlowViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const kit::Rect bounds = view()->bounds();
  tableView_ = std::make_shared<kit::TableView>(kit::Rect(0, 0, bounds.width(), bounds.height() - kButtonBarHeight),
                                                kit::TableView::Style::Plain);
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  tableView_->setBackgroundColor(hex("#FBFBFB"));
  tableView_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  tableView_->setTableFooterView(std::make_shared<kit::View>(kit::Rect()));
  auto self = std::static_pointer_cast<SureAddFlowViewController>(sharedController());
  tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  view()->addSubview(tableView_);
  // The cells are built before the first request because its reply writes straight into them.
  buildCells();

  // Same 60-point bar as under the table: the 40-point button starts 10 below the table's bottom
  // and keeps 15 points on each side.
  orderButton_ = ProductViews::titledButton(
      kit::Rect(15, bounds.height() - kButtonBarHeight + 10, bounds.width() - 30, 40), QStringLiteral("确认订购"),
      kit::Color::whiteColor(), kit::Font::systemFont(17), hex("#12B7F5"));
  orderButton_->layer()->setCornerRadius(5);
  orderButton_->setAutoresizingMask(kit::FlexibleTopMargin | kit::FlexibleWidth);
  // Weak capture, so the button's handler does not keep the page alive.
  auto weak = weakSelf();
  orderButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto page = weak.lock()) page->ClickToDingButton();
  });
  view()->addSubview(orderButton_);

  setTitle(QStringLiteral("确认订购"));
  // Without a model this does nothing, and since only initCells fills cells_, the table then shows
  // no rows.
  RequestData();
}

void SureAddFlowViewController::buildCells() {
  const double width = ProductViews::screenWidth();
  // 80 tall, so the 50-point image at y 15 keeps 15 points below it.
  cell0 = plainCell(80);
  cell0Img_ = std::make_shared<kit::ImageView>(kit::Rect(15, 15, 50, 50));
  cell0Img_->setImage(kit::Image::named(QStringLiteral("placeHoldSqure")));
  cell0->contentView()->addSubview(cell0Img_);
  cell0Title_ =
      ProductViews::label(kit::Rect(80, 17, width - 95, 22), QString(), kit::Font::boldSystemFont(16), hex("#464646"));
  cell0->contentView()->addSubview(cell0Title_);
  cell0Price_ =
      ProductViews::label(kit::Rect(80, 43, width - 95, 20), QString(), kit::Font::systemFont(15), hex("#F89800"));
  cell0->contentView()->addSubview(cell0Price_);

  cell1 = plainCell(45);
  // Rules on the cells themselves: the rows' heights follow their content only.
  cell1->addSubview(ProductViews::filled(kit::Rect(0, 0, width, 0.5), hex("#EEEEEE")));
  cell1->contentView()->addSubview(ProductViews::label(kit::Rect(15, 12, 80, 21), QStringLiteral("手机号码"),
                                                       kit::Font::systemFont(15), hex("#464646")));
  cell1Moblie_ =
      ProductViews::label(kit::Rect(95, 12, width - 110, 21), QString(), kit::Font::systemFont(15), hex("#939393"));
  cell1->contentView()->addSubview(cell1Moblie_);

  cell2 = plainCell(50);
  cell2->addSubview(ProductViews::filled(kit::Rect(0, 0, width, 0.5), hex("#EEEEEE")));
  cell2->contentView()->addSubview(ProductViews::label(kit::Rect(15, 14, 80, 21), QStringLiteral("验证码"),
                                                       kit::Font::systemFont(15), hex("#464646")));
  // Fills from x 95 to 8 points before the image: on a 375-wide screen it is 375 - 256 = 119 wide
  // and ends at 214, and the image starts at 222.
  cell2TxtYan_ = std::make_shared<kit::TextField>(kit::Rect(95, 9, width - 95 - 15 - 80 - 8 - 50 - 8, 32));
  cell2TxtYan_->setBorderStyle(kit::TextField::BorderStyle::RoundedRect);
  cell2TxtYan_->setFont(kit::Font::systemFont(15));
  cell2TxtYan_->setPlaceholder(QStringLiteral("请输入验证码"));
  cell2->contentView()->addSubview(cell2TxtYan_);
  cell2TxtYan_->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(
      std::static_pointer_cast<SureAddFlowViewController>(sharedController())));
  // On a 375-wide screen the image spans 222 to 302 and the button 310 to 360, keeping 8-point
  // gaps and a 15-point right margin.
  cell2YanImg_ = std::make_shared<kit::ImageView>(kit::Rect(width - 15 - 50 - 8 - 80, 9, 80, 32));
  cell2YanImg_->setBackgroundColor(hex("#EEEEEE"));
  cell2->contentView()->addSubview(cell2YanImg_);
  refreshImageButton_ = ProductViews::titledButton(kit::Rect(width - 15 - 50, 9, 50, 32), QStringLiteral("换一张"),
                                                   hex("#12B7F5"), kit::Font::systemFont(13));
  auto weak = weakSelf();
  refreshImageButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto page = weak.lock()) page->refreshYanZhengImage();
  });
  cell2->contentView()->addSubview(refreshImageButton_);

  // A gap between the order's rows and its tips.
  cell3 = plainCell(10);
  cell3->setBackgroundColor(hex("#FBFBFB"));
  cell3->contentView()->addSubview(ProductViews::filled(kit::Rect(0, 0, width, 10), hex("#FBFBFB")));

  // The tips row's height comes from the bottom AddTipsMsg keeps, not from compressedHeight.
  cell4 = std::make_shared<PackageTipsCell>();
}

void SureAddFlowViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void SureAddFlowViewController::initCells() {
  cells_ = {cell0, cell1};
  // The code row is inserted only when the server asks for it, which shifts the rows after it by
  // one; heightForRow depends on this order.
  if (isDisplayYanImg_ == 1) cells_.push_back(cell2);
  cells_.push_back(cell3);
  cells_.push_back(cell4);
  tableView_->reloadData();
}

// --- Requests ---

void SureAddFlowViewController::RequestData() {
  // One validation at a time: a second call while one runs is dropped, not queued.
  if (isLoading_ || !model_) return;
  isLoading_ = true;
  Tip::tipProgress(QString(), view());
  WebService::sharedInstance().asyncRequstFlowOrderValidateWithFlowId(
      model_->id,
      MainThread::bind(weakSelf(),
                       [](SureAddFlowViewController& self, const QVariant& imageData, qint64 isDisplay, qint64) {
                         ++self.validationReplies_;
                         self.isLoading_ = false;
                         Tip::tipHideOnView(self.view());
                         // Only 1 asks for the code; any other value lays the rows out as 0 does.
                         self.isDisplayYanImg_ = isDisplay == 1 ? 1 : 0;
                         // The image arrives as Base64 text and is kept as text; showImage decodes
                         // it.
                         self.DisplayYanImageData_ = imageData.toString();
                         // The rows are chosen before they are filled, since refreshCellData
                         // reloads the table with whatever cells_ holds.
                         self.initCells();
                         self.refreshCellData();
                         // The code row takes the keys as soon as it shows.
                         if (self.isDisplayYanImg_ == 1) {
                           // Lays out the newly listed code row first, so its field is on screen
                           // when it takes focus.
                           self.tableView_->layoutIfNeeded();
                           self.cell2TxtYan_->becomeFirstResponder();
                         }
                       }),
      MainThread::bind(weakSelf(), [](SureAddFlowViewController& self, const kit::Error& error) {
        ++self.validationReplies_;
        self.isLoading_ = false;
        // A failed validation leaves cells_ empty, so the table stays blank; it also clears the
        // flag, so RequestData can run again.
        Tip::tipError(error.description, self.view());
      }));
}

void SureAddFlowViewController::refreshYanZhengImage(bool withOverlay) {
  // This flag is separate from the validation's, so a refresh can overlap the first validation or
  // an order.
  if (isBegin_ || !model_) return;
  isBegin_ = true;
  if (withOverlay) Tip::tipProgress(QString(), view());
  WebService::sharedInstance().asyncRequstFlowOrderValidateWithFlowId(
      model_->id,
      MainThread::bind(weakSelf(),
                       [withOverlay](SureAddFlowViewController& self, const QVariant& imageData, qint64, qint64) {
                         ++self.imageReplies_;
                         self.isBegin_ = false;
                         if (withOverlay) Tip::tipHideOnView(self.view());
                         self.DisplayYanImageData_ = imageData.toString();
                         // The image view exists from buildCells on, so this works even while the
                         // code row is not listed.
                         self.showImage();
                       }),
      MainThread::bind(weakSelf(), [](SureAddFlowViewController& self, const kit::Error& error) {
        ++self.imageReplies_;
        self.isBegin_ = false;
        Tip::tipError(error.description, self.view());
      }));
}

void SureAddFlowViewController::showImage() {
  // Characters outside the Base64 alphabet are skipped.
  const QByteArray bytes = QByteArray::fromBase64(DisplayYanImageData_.toLatin1());
  cell2YanImg_->setImage(kit::Image::fromData(bytes));
}

void SureAddFlowViewController::refreshCellData() {
  if (!model_) return;
  ProductViews::loadIcon(cell0Img_, model_->iconPath, QStringLiteral("placeHoldSqure"));
  cell0Title_->setText(ProductViews::describe(model_->name));
  cell0Price_->setText(ProductViews::describe(model_->price));
  const auto user = UserProfile::sharedInstance().userInfo();
  // Without user info the number shows empty.
  cell1Moblie_->setText(user ? user->mobile : QString());
  // The image is decoded only when the code row is listed.
  if (isDisplayYanImg_ == 1) showImage();
  AddTipsMsg();
  tableView_->reloadData();
}

// The bottom that addTips returns is kept for heightForRow.
void SureAddFlowViewController::AddTipsMsg() { bottom_ = cell4->addTips(fixedTips(), 20, 35); }

void SureAddFlowViewController::ClickToDingButton() {
  if (!model_) return;
  QString code;
  // Without the code row the code stays empty and is sent that way.
  if (isDisplayYanImg_ == 1) {
    const QString typed = cell2TxtYan_->text();
    if (CommonUtil::stringIsEmpty(typed)) {
      Tip::tipError(kCodeMissing, view());
      return;
    }
    code = typed;
  }
  // Checked after the code, so a missing code still shows its toast even while an order is
  // running.
  if (isBeginning_) return;
  isBeginning_ = true;
  Tip::tipProgress(QString(), view());
  WebService::sharedInstance().asyncRequstFlowOrderPostWithFlowId(
      model_->id, code, 1, relationId_,
      MainThread::bind(weakSelf(),
                       [](SureAddFlowViewController& self, const QVariant&, const QVariant&, const QVariant&) {
                         ++self.orderReplies_;
                         self.isBeginning_ = false;
                         Tip::tipHideOnView(self.view());
                         self.pushResult(true, QStringLiteral("恭喜订购提交成功"),
                                         QStringLiteral("流量到账时间，请以运营商短信为准"));
                         // A success refreshes with the overlay, which now sits under the pushed
                         // result page.
                         self.orderFinished(false);
                       }),
      MainThread::bind(weakSelf(), [](SureAddFlowViewController& self, const kit::Error& error) {
        ++self.orderReplies_;
        self.isBeginning_ = false;
        // For these two codes the page stays with a toast; any other failure goes to the result
        // page with the server's text.
        const bool refusedHere = error.code == ResultCode::WrongImageCode || error.code == ResultCode::OrderLimit;
        if (refusedHere) {
          Tip::tipError(error.description, self.view());
        } else {
          Tip::tipHideOnView(self.view());
          self.pushResult(false, QStringLiteral("订购失败"), error.description);
        }
        self.orderFinished(refusedHere);
      }));
}

void SureAddFlowViewController::orderFinished(bool keepToast) {
  cell2TxtYan_->setText(QString());
  // After a refusal the page stays with its toast, which the refresh's overlay would replace at
  // once; under a result page the refresh shows its overlay as any other does.
  refreshYanZhengImage(!keepToast);
}

void SureAddFlowViewController::pushResult(bool success, const QString& mainTitle, const QString& detail) {
  auto result = std::make_shared<AddFlowResultViewController>();
  // The result's title is the package name, or empty when there is no model or no name.
  result->setPageTitle(model_ ? model_->name.value_or(QString()) : QString());
  result->setIsSuccessOrFail(success);
  result->setMainTitleString(mainTitle);
  result->setDetailString(detail);
  // Without a navigation controller no result page shows, though orderFinished still runs after
  // this.
  if (auto navigation = navigationController()) navigation->pushViewController(result, true);
}

bool SureAddFlowViewController::textFieldShouldReturn(kit::TextField&) {
  ClickToDingButton();
  return false;
}

// --- Table ---

long SureAddFlowViewController::numberOfRows(kit::TableView&, long) { return long(cells_.size()); }

std::shared_ptr<kit::TableViewCell> SureAddFlowViewController::cellForRow(kit::TableView&,
                                                                          const kit::IndexPath& indexPath) {
  // Rows map straight onto cells_; numberOfRows keeps the table within its size.
  return cells_.at(size_t(indexPath.row));
}

std::optional<double> SureAddFlowViewController::heightForRow(kit::TableView&, const kit::IndexPath& indexPath) {
  // The tips row is the last: row 4 with the image code, row 3 without.
  const long tipsRow = isDisplayYanImg_ == 1 ? 4 : 3;
  // The tips row is the tips' bottom plus a 15-point margin.
  if (indexPath.row == tipsRow) return bottom_ + 15;
  // Example: cell0's content spans 15 to 65, giving 65 + 15 + 1 = 81; cell1's labels at 12 to 33
  // give 46.
  return ProductViews::compressedHeight(*cells_.at(size_t(indexPath.row))) + 1;
}
