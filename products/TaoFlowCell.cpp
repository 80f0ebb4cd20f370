/*
 * Builds one discount row as a white card with rounded corners, holding a picture above a 48-point
 * strip that carries the title, the participant count and the like icon with its count. The
 * constructor lays out every view once, and loadCell refills them for each offer the row is reused
 * for. Taps on the like icon and count are added by installTaps, which loadCell calls each time
 * until the cell can get a shared pointer to itself. A tap reaches ClickZhanImg, which hands the
 * offer id stored by the last loadCell to the delegate.
 */
#include "products/TaoFlowCell.h"

#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "products/ProductViews.h"
#include "products/TaoFlowCellDeleage.h"

using ProductViews::hex;

namespace {
constexpr double kStripHeight = 48;
}

TaoFlowCell::TaoFlowCell() : kit::TableViewCell(Style::Default, kReuseIdentifier) {
  const double width = ProductViews::screenWidth();
  // The row is 0.56 of the screen width tall. For a width of 375 that gives a height of 210, a
  // card 202 tall and 355 wide, and a picture 154 tall.
  const double height = width * 0.56;
  setFrame(kit::Rect(0, 0, width, height));
  setBackgroundColor(hex("#FBFBFB"));
  auto card = ProductViews::filled(kit::Rect(10, 8, width - 20, height - 8), kit::Color::whiteColor());
  card->layer()->setCornerRadius(4);
  // The card clips its children, so the square picture takes on the card's rounded top corners.
  card->setClipsToBounds(true);
  contentView()->addSubview(card);
  const double cardWidth = width - 20;
  const double pictureHeight = card->frame().height() - kStripHeight;
  taoImg_ = std::make_shared<kit::ImageView>(kit::Rect(0, 0, cardWidth, pictureHeight));
  // The placeholder's emblem sits in the middle of a sand ground; a picture fills the place.
  taoImg_->setBackgroundColor(hex("#ECE6CF"));
  // Center keeps the placeholder emblem at its own size. loadCell switches to ScaleToFill only
  // when a real picture arrives.
  taoImg_->setContentMode(kit::ContentMode::Center);
  taoImg_->setImage(kit::Image::named(QStringLiteral("dui_banner")));
  card->addSubview(taoImg_);
  // The labels are cardWidth - 110 wide so they stop before the like icon at cardWidth - 80. With
  // a card 355 wide, the labels end at 255, the icon spans 275–297 and the count spans 301–347.
  taoTitleLabel_ = ProductViews::label(kit::Rect(10, pictureHeight + 5, cardWidth - 110, 20), QString(),
                                       kit::Font::boldSystemFont(15), hex("#464646"));
  card->addSubview(taoTitleLabel_);
  taoCanYuLabel_ = ProductViews::label(kit::Rect(10, pictureHeight + 26, cardWidth - 110, 16), QString(),
                                       kit::Font::systemFont(12), hex("#939393"));
  card->addSubview(taoCanYuLabel_);
  taoZhanImg_ = std::make_shared<kit::ImageView>(kit::Rect(cardWidth - 80, pictureHeight + 13, 22, 22));
  taoZhanImg_->setImage(kit::Image::named(QStringLiteral("tao_zhan")));
  // Interaction is enabled so that the tap recognizers installTaps adds to this view and to the
  // count can fire.
  taoZhanImg_->setUserInteractionEnabled(true);
  card->addSubview(taoZhanImg_);
  taoZhanLabel_ = ProductViews::label(kit::Rect(cardWidth - 54, pictureHeight + 14, 46, 20), QString(),
                                      kit::Font::systemFont(14), hex("#939393"));
  taoZhanLabel_->setUserInteractionEnabled(true);
  card->addSubview(taoZhanLabel_);
}

void TaoFlowCell::installTaps() {
  // loadCell runs on every reuse. Without this flag each reload would add another recognizer, and
  // one tap would send several likes.
  if (tapsInstalled_) return;
  const auto self = std::dynamic_pointer_cast<TaoFlowCell>(sharedView());
  // The flag stays false here, so the next loadCell tries again once the cell is held by a shared
  // pointer.
  if (!self) return;
  tapsInstalled_ = true;
  // The closure holds the cell weakly because the cell owns the views that own the recognizers.
  std::weak_ptr<TaoFlowCell> weak = self;
  for (const std::shared_ptr<kit::View>& target :
       {std::static_pointer_cast<kit::View>(taoZhanImg_), std::static_pointer_cast<kit::View>(taoZhanLabel_)}) {
    target->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer&) {
      if (auto cell = weak.lock()) cell->ClickZhanImg();
    }));
  }
}

void TaoFlowCell::loadCell(const AgioListModel& model) {
  installTaps();
  // The id is stored so that a tap on a reused cell reports the offer it shows now.
  agioId_ = model.id;
  if (model.iconPath) {
    // The mode is reset because a reused cell may still be in ScaleToFill from the previous
    // offer's picture.
    taoImg_->setContentMode(kit::ContentMode::Center);
    std::weak_ptr<kit::ImageView> picture = taoImg_;
    kit::ImageLoader::shared().setImage(taoImg_, *model.iconPath, QStringLiteral("dui_banner"),
                                        [picture](const kit::ImageLoader::Result& result) {
                                          // The mode switches only when the view still exists and
                                          // the load produced a non-null image; otherwise the
                                          // placeholder stays centred.
                                          const auto view = picture.lock();
                                          if (view && !result.image.isNull()) {
                                            view->setContentMode(kit::ContentMode::ScaleToFill);
                                          }
                                        });
  }
  // A missing title clears the text left over from the previous offer.
  taoTitleLabel_->setText(model.title.value_or(QString()));
  taoCanYuLabel_->setText(kit::text::format(QStringLiteral("%ld人参与"), model.usedNumber));
  taoZhanLabel_->setText(kit::text::format(QStringLiteral("%ld"), model.praiseNumber));
}

void TaoFlowCell::ClickZhanImg() {
  // The delegate is held weakly; once it is gone, a tap does nothing.
  if (auto receiver = delegate_.lock()) receiver->TaoFlowCellClickZhanImg(*this, agioId_);
}
