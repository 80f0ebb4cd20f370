/*
 * Builds an alternative share row showing a share-count title, wrapping text, a picture and a
 * share button. make() gives a working cell: it wires the button and a tap on the picture to the
 * delegate through weak references. loadCell fills the row from a ShareInfoModel and starts an
 * image load that asks for a new layout when it finishes. layoutContent stacks the text and the
 * picture, and height() measures the result at the screen's width.
 */
#include "earn/ShareContentTableViewCell.h"

#include "Categories/UIColor_Common.h"
#include "earn/ShareContentTableViewCellDelegate.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/ShareCellImageView.h"

namespace {

kit::Color hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)); }

}  // namespace

ShareContentTableViewCell::ShareContentTableViewCell()
    : BaseCell(Style::Default, QStringLiteral("ShareContentTableViewCell")) {
  mainTitleLabel_ = std::make_shared<kit::Label>();
  mainTitleLabel_->setFont(kit::Font::systemFont(14));
  mainTitleLabel_->setTextColor(hex("#BEBEBE"));
  subTitleLabel_ = std::make_shared<kit::Label>();
  subTitleLabel_->setNumberOfLines(0);
  mainImageView_ = std::make_shared<ShareCellImageView>();
  shareButton_ = kit::Button::make(kit::Button::Type::Custom);
  shareButton_->layer()->setCornerRadius(5);
  shareButton_->setFont(kit::Font::systemFont(14));
  shareButton_->setBackgroundColor(hex("#12B7F5"));
  shareButton_->setTitle(QStringLiteral("分享"));
  shareButton_->setTitleColor(kit::Color::whiteColor());
  for (const auto& part : std::initializer_list<std::shared_ptr<kit::View>>{mainTitleLabel_, subTitleLabel_,
                                                                            mainImageView_, shareButton_}) {
    contentView()->addSubview(part);
  }
  setBottomMargin(10);
  awakeFromNib();
}

// Cells should come from here: the constructor alone leaves the button and the picture with no
// handlers, so taps on them would do nothing.
std::shared_ptr<ShareContentTableViewCell> ShareContentTableViewCell::make() {
  auto cell = std::make_shared<ShareContentTableViewCell>();
  // The handlers live on the cell's own parts, so they capture the cell weakly to keep from
  // holding it alive.
  std::weak_ptr<ShareContentTableViewCell> weak = cell;
  cell->shareButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->shareClicked();
  });
  cell->mainImageView_->addGestureRecognizer(
      std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& tap) {
        // Only a completed tap is reported; the recognizer's other states are ignored.
        if (tap.state() != kit::GestureRecognizer::Recognized) return;
        if (auto self = weak.lock()) self->imageClicked();
      }));
  return cell;
}

// Lets the picture take the tap that make() attaches to it.
void ShareContentTableViewCell::awakeFromNib() { mainImageView_->setUserInteractionEnabled(true); }

void ShareContentTableViewCell::loadCell(const ShareInfoModel& model) {
  // For example, a shareCount of 3 gives "3次分享".
  mainTitleLabel_->setText(QStringLiteral("%1次分享").arg(model.shareCount));
  // Content that is missing shows as empty text.
  subTitleLabel_->setText(model.content.value_or(QString()));
  // The old picture is cleared first, so a reused cell shows the placeholder rather than the
  // previous row's image while loading.
  mainImageView_->setImage(kit::Image());
  // sharedView() only works while the cell is owned by a shared_ptr, which make() ensures.
  std::weak_ptr<ShareContentTableViewCell> weak = std::static_pointer_cast<ShareContentTableViewCell>(sharedView());
  kit::ImageLoader::shared().setImage(mainImageView_, model.imgPath.value_or(QString()),
                                      QStringLiteral("placeHoldSqure"), [weak](const kit::ImageLoader::Result&) {
                                        // A new layout is needed because the picture's frame
                                        // follows its intrinsic size, which changes once the image
                                        // arrives.
                                        if (auto self = weak.lock()) self->setNeedsLayout();
                                      });
}

double ShareContentTableViewCell::height() { return compressedFittingHeight(kit::Screen::main().bounds().width()) + 1; }

void ShareContentTableViewCell::layoutContent(double width) {
  mainTitleLabel_->setFrame(kit::Rect(15, 10, width - 100, 20));
  shareButton_->setFrame(kit::Rect(width - 15 - 55, 8, 55, 24));
  // The text wraps at the screen's width less 30.
  const double wrap = kit::Screen::main().bounds().width() - 30;
  // The 100000 height places no real limit, so only the wrap width decides the text's height.
  const double textHeight = subTitleLabel_->sizeThatFits(kit::Size(wrap, 100000)).height;
  subTitleLabel_->setFrame(kit::Rect(15, 38, wrap, textHeight));
  const kit::Size picture = mainImageView_->intrinsicContentSize();
  // The picture goes 10 below the text: with text 34 high from y 38, the text ends at 72 and the
  // picture starts at 82.
  mainImageView_->setFrame(kit::Rect(15, subTitleLabel_->frame().maxY() + 10, picture.width, picture.height));
}

void ShareContentTableViewCell::shareClicked() {
  // The delegate is held weakly; with none set, or once it is gone, the tap does nothing.
  if (auto d = delegate_.lock()) d->ShareContentTableViewCelldidClickedButton(*this, *shareButton_);
}

void ShareContentTableViewCell::imageClicked() {
  if (auto d = delegate_.lock()) d->ShareContentTableViewCelldidClickedImage(*this, *mainImageView_);
}
