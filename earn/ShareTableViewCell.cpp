/*
 * Lays out one share-to-earn row and keeps its picture's width in step with the picture's aspect.
 * heightForModel and layoutContent follow the same vertical stack, so the height the table asks
 * for matches what the row draws. setThreeModel starts the picture load through ImageLoader. When
 * no image is in the view yet, it takes the width from the probedSizes cache or from probeSize,
 * whose header probe runs on a worker and reports back through MainThread::bind. Each late
 * callback compares its address with imgPath_, which prepareForReuse clears, so a reused row
 * ignores results meant for its earlier content.
 */
#include "earn/ShareTableViewCell.h"

#include <map>

#include "Categories/UIColor_Common.h"
#include "core/util/MainThread.h"
#include "earn/ShareTableViewCellDelegate.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

constexpr double kMargin = 20;
// The share button's fixed size; layoutContent pins it kMargin from the right edge, so in a
// 375-wide row it spans x 300 to 355.
constexpr double kButtonWidth = 55;
constexpr double kButtonHeight = 24;

kit::Color hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)); }

// Sizes the probe found, by address (main thread): a row shown again sizes its picture at once.
std::map<QString, ImageSizeProbe::Size>& probedSizes() {
  // Allocated once and never destroyed, so the cache lives for the whole process; entries are only
  // added, never removed.
  static auto* sizes = new std::map<QString, ImageSizeProbe::Size>;
  return *sizes;
}

// One font for the shown label and for the measuring label in heightForModel, so the measured text
// height matches the drawn one.
kit::Font contentFont() { return kit::Font::systemFont(17); }

}  // namespace

ShareTableViewCell::ShareTableViewCell(const QString& reuseIdentifier)
    : kit::FittingTableViewCell(Style::Default, reuseIdentifier) {
  setBackgroundColor(hex("#EEEEEE"));
  contentView()->setBackgroundColor(hex("#EEEEEE"));
  setSelectionStyle(SelectionStyle::None);
  bgView_ = std::make_shared<kit::View>();
  bgView_->setBackgroundColor(kit::Color::whiteColor());
  numLab_ = std::make_shared<kit::Label>();
  numLab_->setFont(kit::Font::systemFont(14));
  numLab_->setTextColor(hex("#BEBEBE"));
  shareButton_ = kit::Button::make(kit::Button::Type::Custom);
  shareButton_->layer()->setCornerRadius(5);
  shareButton_->setClipsToBounds(true);
  shareButton_->setFont(kit::Font::systemFont(14));
  shareButton_->setBackgroundColor(hex("#12B7F5"));
  shareButton_->setTitle(QStringLiteral("分享"));
  shareButton_->setTitleColor(kit::Color::whiteColor());
  contentLab_ = std::make_shared<kit::Label>();
  contentLab_->setFont(contentFont());
  contentLab_->setNumberOfLines(0);
  Image_ = std::make_shared<kit::ImageView>();
  Image_->setUserInteractionEnabled(true);
  // bgView_ is added first, so the white card lies beneath the count, button, text and picture.
  for (const auto& part :
       std::initializer_list<std::shared_ptr<kit::View>>{bgView_, numLab_, shareButton_, contentLab_, Image_}) {
    contentView()->addSubview(part);
  }
  setBottomMargin(0);
}

std::shared_ptr<ShareTableViewCell> ShareTableViewCell::make() {
  auto cell = std::make_shared<ShareTableViewCell>();
  // The button and tap closures hold the row only weakly: the row owns its subviews, which own the
  // closures, so a strong capture would keep the row alive for good.
  std::weak_ptr<ShareTableViewCell> weak = cell;
  cell->shareButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->shareClicked();
  });
  cell->Image_->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& tap) {
    // Only a finished tap opens the picture; other recognizer states are ignored.
    if (tap.state() != kit::GestureRecognizer::Recognized) return;
    if (auto self = weak.lock()) self->imageClicked();
  }));
  return cell;
}

double ShareTableViewCell::pictureWidthFor(double pixelWidth, double pixelHeight) {
  // A picture without a height has no aspect: it takes no width rather than an endless one.
  if (pixelHeight <= 0 || pixelWidth <= 0) return 0;
  // Keeps the aspect at the fixed height: a 1200×600 picture gives 100 × 1200 / 600 = 200 points.
  return kPictureHeight * pixelWidth / pixelHeight;
}

double ShareTableViewCell::heightForModel(const ShareInfoModel& model, double width) {
  // A detached label with the row's font stands in for contentLab_, so the height is known before
  // any row exists.
  kit::Label measure;
  measure.setFont(contentFont());
  measure.setNumberOfLines(0);
  measure.setText(model.content.value_or(QString()));
  // Text is measured at the row width less both margins, the same width layoutContent gives
  // contentLab_; absent or empty content adds nothing, giving 40 + 10 + 0 + 10 + 100 + 10 = 170.
  const double text = model.content && !model.content->isEmpty()
                          ? measure.sizeThatFits(kit::Size(width - 2 * kMargin, 100000)).height
                          : 0;
  // card top 10, count at 20 + 20 high, text 10 below, picture 10 below and 100 high, card 10 below.
  return 2 * kMargin + 10 + text + 10 + kPictureHeight + 10;
}

// Stacks the parts from the top: count at y 20 and 20 high, text from y 50, picture 10 below the
// text. With no text the picture spans y 60 to 160, and the card ends at 170, the height
// heightForModel gives.
void ShareTableViewCell::layoutContent(double width) {
  // The count label is as wide as its text on one line.
  const double countWidth = numLab_->sizeThatFits(kit::Size(100000, 20)).width;
  numLab_->setFrame(kit::Rect(kMargin, kMargin, countWidth, 20));
  shareButton_->setFrame(kit::Rect(width - kMargin - kButtonWidth, kMargin, kButtonWidth, kButtonHeight));
  const double textWidth = width - 2 * kMargin;
  const double textHeight =
      contentLab_->text().isEmpty() ? 0 : contentLab_->sizeThatFits(kit::Size(textWidth, 100000)).height;
  contentLab_->setFrame(kit::Rect(kMargin, numLab_->frame().maxY() + 10, textWidth, textHeight));
  Image_->setFrame(kit::Rect(kMargin, contentLab_->frame().maxY() + 10, pictureWidth_, kPictureHeight));
  // The card starts at y 10 and its height equals the picture's bottom, which puts its bottom edge
  // 10 below the picture.
  bgView_->setFrame(kit::Rect(10, 10, width - 20, Image_->frame().maxY() + 10 - 10));
}

void ShareTableViewCell::setPictureWidth(double width) {
  pictureWidth_ = width;
  // A width change needs a new layout, since the picture's frame is set only in layoutContent.
  setNeedsLayout();
}

void ShareTableViewCell::setThreeModel(const ShareInfoModel& model) {
  // A shareCount of 12 reads 12次分享.
  numLab_->setText(QStringLiteral("%1次分享").arg(model.shareCount));
  contentLab_->setText(model.content.value_or(QString()));
  imgPath_ = model.imgPath.value_or(QString());
  // The width is reset first, so a reused row does not keep its earlier picture's width while the
  // new one loads.
  setPictureWidth(0);
  std::weak_ptr<ShareTableViewCell> weak = std::static_pointer_cast<ShareTableViewCell>(sharedView());
  const QString path = imgPath_;
  kit::ImageLoader::shared().setImage(Image_, path, QString(), [weak, path](const kit::ImageLoader::Result& r) {
    auto self = weak.lock();
    // The path captured at request time must still be the row's: after reuse or prepareForReuse
    // the result belongs to other content and is dropped, as is a load with no image.
    if (!self || self->imgPath_ != path || r.image.isNull()) return;
    const kit::Size size = r.image.size();
    self->setPictureWidth(pictureWidthFor(size.width, size.height));
  });
  // A picture from memory is in the view already, and sized.
  if (!Image_->image().isNull() || path.isEmpty()) return;
  // A size probed earlier for this address sizes the row at once, with no new probe.
  const auto known = probedSizes().find(path);
  if (known != probedSizes().end()) {
    setPictureWidth(pictureWidthFor(known->second.width, known->second.height));
    return;
  }
  probeSize(path);
}

// The probe asks only for the picture's header, so the row gets its width before the whole
// picture has come; it runs on a worker, as a row must not hold up scrolling.
void ShareTableViewCell::probeSize(const QString& url) {
  std::weak_ptr<ShareTableViewCell> weak = std::static_pointer_cast<ShareTableViewCell>(sharedView());
  auto done = MainThread::bind(weak, [url](ShareTableViewCell& self, ImageSizeProbe::Size size) {
    // The size is cached before the row checks, so it serves later rows showing this address even
    // when this row has moved on.
    probedSizes()[url] = size;
    // The row may show another content by now, or its picture may have come first.
    if (self.imgPath_ != url || !self.Image_->image().isNull()) return;
    self.setPictureWidth(pictureWidthFor(size.width, size.height));
  });
  // getImageSizeWithURL blocks, so it runs on the global queue; done carries the result back to
  // the row.
  kit::globalQueue().async([url, done] { done(getImageSizeWithURL(url)); });
}

ImageSizeProbe::Size ShareTableViewCell::getImageSizeWithURL(const QString& url) {
  return ImageSizeProbe::getImageSizeWithURL(QVariant(url));
}

void ShareTableViewCell::prepareForReuse() {
  kit::FittingTableViewCell::prepareForReuse();
  // The pending load is cancelled and imgPath_ cleared, so callbacks still in flight find a
  // different path and change nothing.
  kit::ImageLoader::shared().cancelImageLoad(*Image_);
  imgPath_.clear();
}

void ShareTableViewCell::shareClicked() {
  // The delegate is held weakly; with the screen gone, the tap does nothing.
  if (auto d = delegate_.lock()) d->ShareTableViewCelldidClickedButton(*this, *shareButton_);
}

void ShareTableViewCell::imageClicked() {
  if (auto d = delegate_.lock()) d->ShareTableViewCelldidClickedImage(*this, *Image_);
}
