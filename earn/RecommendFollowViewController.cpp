/*
 * Shows a follow task's banner, target, award, remark and QR picture in a four-row table, and lets
 * the user replace the QR picture with one from the camera or album. viewDidLoad builds the rows,
 * hands them to a static table source, then fills them from followModel_. refreshCellData reads
 * the per-number picture cache first, so a stored picture wins over the server's QR address. A tap
 * on the picture leads through an alert, then an action sheet, then the image picker, and ends in
 * summitHeaderImg, which shows the chosen picture and writes it to the cache under account_.
 */
#include "earn/RecommendFollowViewController.h"

#include "core/profile/UserProfile.h"
#include "core/util/CommonHelper.h"
#include "earn/CacheImagePlist.h"
#include "earn/EarnCellParts.h"
#include "earn/LaidOutCell.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/StaticTableSource.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/Tip.h"

using EarnCellParts::hex;
using EarnCellParts::label;

namespace {

constexpr double kQrSide = 200;

}  // namespace

RecommendFollowViewController::RecommendFollowViewController() = default;
RecommendFollowViewController::~RecommendFollowViewController() = default;

// Closures below capture this weak pointer rather than the screen itself, so a pending tap, alert
// or picker reply does nothing once the screen is gone.
std::weak_ptr<RecommendFollowViewController> RecommendFollowViewController::weakSelf() {
  return std::static_pointer_cast<RecommendFollowViewController>(sharedController());
}

// Order matters: the rows must exist before initCells gives them to the source, and before
// refreshCellData writes into their labels and image views.
void RecommendFollowViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  buildCells();
  initCells();
  refreshCellData();
}

// What the screen's interface file holds: the table and its four fixed rows.
void RecommendFollowViewController::buildCells() {
  tableView_ = std::make_shared<kit::TableView>(view()->bounds());
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  tableView_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  tableView_->setBackgroundColor(kit::Color::clearColor());

  cell0_ = std::make_shared<LaidOutCell>();
  auto banner = std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("recommend_banner")));
  cell0_->contentView()->addSubview(banner);
  // The banner's height is 0.54 of the row width, the same ratio the source reports for row 0. For
  // example, a width of 375 gives a 202.5-point banner.
  cell0_->setLayout([banner](double width) { banner->setFrame(kit::Rect(0, 0, width, width * 0.54)); });

  cell1_ = std::make_shared<LaidOutCell>();
  cell1_->setBottomMargin(10);
  cell1Img_ = std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("placeHoldSqure")));
  cell1title_ = label(16, "#464646", true);
  cell1detail_ = label(13, "#F89800");
  for (const auto& part : std::initializer_list<std::shared_ptr<kit::View>>{cell1Img_, cell1title_, cell1detail_}) {
    cell1_->contentView()->addSubview(part);
  }
  cell1_->setLayout([icon = cell1Img_, title = cell1title_, detail = cell1detail_](double width) {
    icon->setFrame(kit::Rect(15, 12, 50, 50));
    title->setFrame(kit::Rect(75, 14, width - 90, 22));
    detail->setFrame(kit::Rect(75, 40, width - 90, 18));
  });

  cell2_ = std::make_shared<LaidOutCell>();
  cell2_->setBottomMargin(10);
  auto remarkHeading = label(14, "#939393");
  remarkHeading->setText(QStringLiteral("任务说明"));
  cell2Remark_ = label(15, "#464646");
  cell2Remark_->setNumberOfLines(0);
  cell2_->contentView()->addSubview(remarkHeading);
  cell2_->contentView()->addSubview(cell2Remark_);
  cell2_->setLayout([remark = cell2Remark_, remarkHeading](double width) {
    remarkHeading->setFrame(kit::Rect(15, 6, width - 30, 18));
    // The remark wraps without a line limit. Its height is measured against a practically
    // unbounded box 30 points narrower than the row, so long remarks grow the row instead of being
    // cut.
    const double height = remark->sizeThatFits(kit::Size(width - 30, 100000)).height;
    remark->setFrame(kit::Rect(15, 28, width - 30, height));
  });

  cell3_ = std::make_shared<LaidOutCell>();
  cell3_->setBottomMargin(10);
  cell3QRImg_ = std::make_shared<kit::ImageView>();
  cell3QRImg_->setUserInteractionEnabled(true);
  auto weak = weakSelf();
  cell3QRImg_->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& tap) {
    // Only a completed tap opens the replace prompt.
    if (tap.state() != kit::GestureRecognizer::Recognized) return;
    if (auto self = weak.lock()) self->ClickQRImage();
  }));
  auto qrHint = label(12, "#BEBEBE", false, kit::TextAlignment::Center);
  qrHint->setText(QStringLiteral("让好友扫描二维码关注,点击图片可更换"));
  cell3_->contentView()->addSubview(cell3QRImg_);
  cell3_->contentView()->addSubview(qrHint);
  cell3_->setLayout([qr = cell3QRImg_, qrHint](double width) {
    // The picture is a 200-point square centred across the row. At a width of 375 it starts at x =
    // 87.5, and the hint sits 8 points below it.
    qr->setFrame(kit::Rect((width - kQrSide) / 2, 10, kQrSide, kQrSide));
    qrHint->setFrame(kit::Rect(15, qr->frame().maxY() + 8, width - 30, 16));
  });

  source_ = std::make_shared<kit::StaticTableSource>();
  source_->setHeightForRow([](long row) -> std::optional<double> {
    // Only the banner row has a fixed height, taken from the screen width. Rows 1 to 3 report none
    // here.
    if (row == 0) return kit::Screen::main().bounds().width() * 0.54;
    return std::nullopt;
  });
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  view()->addSubview(tableView_);
}

void RecommendFollowViewController::initCells() {
  // cells_ keeps the same four rows for the cells() accessor, in table order.
  cells_ = {cell0_, cell1_, cell2_, cell3_};
  source_->setCells({cell0_, cell1_, cell2_, cell3_});
}

double RecommendFollowViewController::rowHeight(long row) const {
  return source_->rowHeight(row, kit::Screen::main().bounds().width());
}

void RecommendFollowViewController::refreshCellData() {
  EarnCellParts::loadIcon(cell1Img_, followModel_.targetIcon);
  cell1title_->setText(followModel_.targetName.value_or(QString()));
  cell1detail_->setText(followModel_.awardTitle.value_or(QString()));
  cell2Remark_->setText(followModel_.remark.value_or(QString()));
  ReadImageCachePlist();
  // The server's QR address is loaded only when ReadImageCachePlist found no picture of the user's
  // own. "playEarn_qrdefault" shows until the load finishes.
  if (!isOwnQRImage_ && followModel_.doQR) {
    kit::ImageLoader::shared().setImage(cell3QRImg_, *followModel_.doQR, QStringLiteral("playEarn_qrdefault"));
  }
  tableView_->reloadData();
}

void RecommendFollowViewController::ReadImageCachePlist() {
  // The pictures of the number the screen was opened for: a picture chosen here later is that
  // number's, whoever signed in meanwhile.
  account_ = UserProfile::sharedInstance().mobile().value_or(QString());
  // An empty account_ still reads from the cache. Whether anything is found then depends on
  // CacheImagePlist.
  cacheImageDic_ = CacheImagePlist::read(account_);
  // The picture is looked up by the task's id, so each task keeps its own replacement.
  if (const auto picture = CacheImagePlist::pictureFor(cacheImageDic_, followModel_.id)) {
    cell3QRImg_->setImage(*picture);
    isOwnQRImage_ = true;
  }
}

// --- Replacing the picture ---

void RecommendFollowViewController::ClickQRImage() {
  auto alert = kit::AlertView::make(QStringLiteral("温馨提示"), QStringLiteral("是否要更换二维码图片?"),
                                    QStringLiteral("取消"), {QStringLiteral("确定")});
  auto weak = weakSelf();
  alert->setClickedHandler([weak](kit::AlertView& shown, long index) {
    // The cancel button is passed on as index 0, the one value alertViewclickedButtonAtIndex
    // treats as "no".
    if (auto self = weak.lock()) self->alertViewclickedButtonAtIndex(index == shown.cancelButtonIndex() ? 0 : index);
  });
  alert->show();
}

void RecommendFollowViewController::alertViewclickedButtonAtIndex(long buttonIndex) {
  if (buttonIndex == 0) return;
  auto sheet = kit::ActionSheet::make(QString(), QStringLiteral("取消"), std::nullopt,
                                      {QStringLiteral("照相"), QStringLiteral("从相册中选取")});
  sheet->setTag(kSheetTag);
  auto weak = weakSelf();
  sheet->setClickedHandler([weak](kit::ActionSheet& shown, long index) {
    // The button's title is passed on rather than its index, and the next method chooses by
    // comparing titles.
    if (auto self = weak.lock()) self->actionSheetclickedButtonAtIndex(shown.tag(), shown.buttonTitleAtIndex(index));
  });
  sheet->showInView(view());
}

void RecommendFollowViewController::actionSheetclickedButtonAtIndex(long tag, const QString& buttonTitle) {
  // The tag check drops replies from any sheet other than the one opened above.
  if (tag != kSheetTag || buttonTitle == QStringLiteral("取消")) return;
  // Without a camera, or without pictures in the folder, the user is told so.
  if (buttonTitle == QStringLiteral("照相")) {
    if (!CommonHelper::takePhotoesWithController(sharedController())) {
      Tip::tipError(CommonHelper::kNoCameraText, view());
    }
  } else if (!CommonHelper::getPhotoesAndVideosFromLibrayWithController(sharedController())) {
    Tip::tipErrorTitle(CommonHelper::kNoPicturesTitle, CommonHelper::noPicturesDetail(), view());
  }
}

void RecommendFollowViewController::imagePickerControllerDidCancel(kit::ImagePickerController& picker) {
  picker.dismissViewController(true);
}

void RecommendFollowViewController::imagePickerControllerdidFinishPickingMediaWithInfo(
    kit::ImagePickerController& picker, const MediaInfo& info) {
  // Picks that are not still images are ignored, and the picker stays open.
  if (info.mediaType != kit::ImagePickerController::kMediaTypeImage) return;
  // The image is fitted before the picker closes. The screen is updated only after the dismissal
  // finishes.
  const kit::Image fitted = CacheImagePlist::fitted(info.originalImage);
  auto weak = weakSelf();
  picker.dismissViewController(true, [weak, fitted] {
    if (auto self = weak.lock()) self->summitHeaderImg(fitted);
  });
}

void RecommendFollowViewController::summitHeaderImg(const kit::Image& image) {
  // The server's picture, should it still be on its way, must not cover the user's choice.
  kit::ImageLoader::shared().cancelImageLoad(*cell3QRImg_);
  cell3QRImg_->setImage(image);
  WriteToPlistPath(image);
}

void RecommendFollowViewController::WriteToPlistPath(const kit::Image& image) {
  // A failed write (or no number signed in) leaves the picture on screen only; the next visit
  // shows the server's again.
  if (const auto written = CacheImagePlist::store(account_, followModel_.id, image)) cacheImageDic_ = *written;
}
