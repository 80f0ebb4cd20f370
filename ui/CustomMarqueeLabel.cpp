#include "ui/CustomMarqueeLabel.h"

#include "Categories/UIView_Common.h"
#include "core/util/MainThread.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewAnimation.h"
#include "ui/ImageLabel.h"

using namespace UIView_Common;

CustomMarqueeLabel::CustomMarqueeLabel(Key, const kit::Rect& frame) : kit::View(frame) {}

std::shared_ptr<CustomMarqueeLabel> CustomMarqueeLabel::make(const kit::Rect& frame) {
  auto label = std::make_shared<CustomMarqueeLabel>(Key(), frame);
  label->initMarqueeLabel();
  return label;
}

std::shared_ptr<CustomMarqueeLabel> CustomMarqueeLabel::make(const kit::Rect& frame, float scrollSpeed) {
  auto label = make(frame);
  label->scrollSpeed_ = scrollSpeed;
  return label;
}

void CustomMarqueeLabel::initMarqueeLabel() {
  scrollSpeed_ = 0;
  backScrollView_ = std::make_shared<kit::ScrollView>(kit::Rect(0, 0, frame().width(), frame().height()));
  backScrollView_->setBackgroundColor(kit::Color::clearColor());
  backScrollView_->setShowsHorizontalScrollIndicator(false);
  backScrollView_->setShowsVerticalScrollIndicator(false);
  backScrollView_->setUserInteractionEnabled(false);
  addSubview(backScrollView_);
  frontLB_ = settingLabel();
  backScrollView_->addSubview(frontLB_);
  behindLB_ = settingLabel();
  backScrollView_->addSubview(behindLB_);
}

std::shared_ptr<ImageLabel> CustomMarqueeLabel::settingLabel() const {
  auto label = std::make_shared<ImageLabel>(kit::Rect(0, 0, 0, height(*backScrollView_)));
  label->setTextColor(kit::Color::whiteColor());
  label->setBackgroundColor(kit::Color::clearColor());
  return label;
}

QString CustomMarqueeLabel::text() const { return frontLB_->text(); }

void CustomMarqueeLabel::setText(const QString& text) { setTextCompare(text, true); }

void CustomMarqueeLabel::setTextCompare(const QString& text, bool compare) {
  // Ends the running pass; its completion starts the next one from the beginning.
  backScrollView_->layer()->removeAllAnimations();
  if (compare && frontLB_->text() == text) return;
  frontLB_->setText(text);
  reSizeLabel(*frontLB_);
  behindLB_->setText(text);
  reSizeLabel(*behindLB_);
  setupScroll();
}

void CustomMarqueeLabel::setTextColor(const kit::Color& color) {
  frontLB_->setTextColor(color);
  behindLB_->setTextColor(color);
}

void CustomMarqueeLabel::setTextColorFont(const std::optional<kit::Color>& color,
                                          const std::optional<kit::Font>& font) {
  if (color) setTextColor(*color);
  if (font) {
    frontLB_->setFont(*font);
    behindLB_->setFont(*font);
  }
}

void CustomMarqueeLabel::setTextColorBackColor(const kit::Color& color, const kit::Color& backColor) {
  if (frontLB_->textColor() == color && backgroundColor() == backColor) return;
  setTextColor(color);
  setBackgroundColor(backColor);
}

void CustomMarqueeLabel::setFontSize(double size) {
  frontLB_->setFont(kit::Font::named(QStringLiteral("Helvetica"), size));
  behindLB_->setFont(kit::Font::named(QStringLiteral("Helvetica"), size));
  setTextCompare(text(), false);
}

void CustomMarqueeLabel::setSpeed(float speed) {
  if (speed == scrollSpeed_) return;
  scrollSpeed_ = speed;
  setTextCompare(text(), false);
}

void CustomMarqueeLabel::setTailImage(const kit::Image& image) {
  frontLB_->setTailImage(image);
  behindLB_->setTailImage(image);
  reSizeLabel(*frontLB_);
  reSizeLabel(*behindLB_);
  setupScroll();
}

void CustomMarqueeLabel::setPermitScrolling(bool permit) {
  if (permit == permitScrolling_) return;
  // Text that fits stays still with scrolling off: allowed on, the end of a pass of the text
  // before (delivered a turn later) would start passes of it without end, and a wider text set
  // later would find scrolling on already and start none.
  if (permit && width(*frontLB_) <= width(*backScrollView_)) return;
  permitScrolling_ = permit;
  if (permit) {
    delayInterval_ = 0;
    scrollLabel();
  }
}

void CustomMarqueeLabel::resetLabel(ImageLabel& label) { label.setFrame(kit::Rect(0, 0, 0, height(*backScrollView_))); }

void CustomMarqueeLabel::reSizeLabel(ImageLabel& label) {
  const double h = label.bounds().height();
  const kit::Size fitted = label.sizeThatFits(kit::Size(10000, h));
  label.setFrame(kit::Rect(left(label), top(label), fitted.width, h));
}

void CustomMarqueeLabel::setupScroll() {
  backScrollView_->setContentOffset(kit::Point(0, 0), false);
  if (width(*frontLB_) > width(*backScrollView_)) {
    setLeft(*frontLB_, 0);
    behindLB_->setHidden(false);
    setLeft(*behindLB_, left(*frontLB_) + width(*frontLB_) + kGap);
    setPermitScrolling(true);
  } else {
    behindLB_->setHidden(true);
    permitScrolling_ = false;
    setCenterX(*frontLB_, centerX(*backScrollView_) - left(*backScrollView_));
  }
}

double CustomMarqueeLabel::passDuration() const {
  const double speed = scrollSpeed_ > 0 ? double(scrollSpeed_) : double(kDefaultSpeed);
  return width(*frontLB_) / speed;
}

void CustomMarqueeLabel::scrollLabel() {
  if (!permitScrolling_) return;
  // Each pass is the newest until the next one starts: only the newest one's end starts another,
  // so two chains of passes (a pass started while an ended one's end is still on its way) never
  // cancel each other without end.
  const unsigned long pass = ++pass_;
  // A pass still running (scrolling switched off and on again) ends here: the new one starts from
  // the beginning, not from wherever the old one had come to.
  backScrollView_->layer()->removeAllAnimations();
  backScrollView_->setContentOffset(kit::Point(0, 0));
  const double distance = left(*frontLB_) + width(*frontLB_) + kGap;
  std::weak_ptr<CustomMarqueeLabel> weak = std::static_pointer_cast<CustomMarqueeLabel>(sharedView());
  kit::ViewAnimation::animate(
      passDuration(), delayInterval_, kit::AnimationOptionAllowUserInteraction | kit::AnimationOptionCurveLinear,
      [weak, distance] {
        if (auto self = weak.lock()) self->backScrollView_->setContentOffset(kit::Point(distance, 0));
      },
      [weak, pass](bool) {
        // The next pass starts once the run loop has delivered the end, after whatever ended it.
        MainThread::post(weak, [pass](CustomMarqueeLabel& self) {
          if (self.pass_ != pass) return;
          self.delayInterval_ = 0;
          self.scrollLabel();
        });
      });
}
