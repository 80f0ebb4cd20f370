/*
 * Draws each digit as a clipped window over a strip of ten stacked labels, 0 to 9, and the strip's
 * vertical offset decides which digit shows. setValue computes the padded text, rebuilds the
 * wheels only when the digit count changes, and records each wheel's target. startAnimation then
 * moves each strip to its target offset. layoutSubviews keeps each wheel on the digit it stands
 * on, and shownDigits reads the offsets back as text.
 */
#include "ui/RollingNumberLabel.h"

#include <cmath>

#include "platform/ui/Label.h"
#include "platform/ui/ViewAnimation.h"

RollingNumberLabel::RollingNumberLabel(const kit::Rect& frame) : kit::View(frame) {
  setClipsToBounds(true);
  rebuild();
}

void RollingNumberLabel::setValue(qint64 value) {
  value_ = value;
  hasValue_ = true;
  // With the same digit count the wheels stay where they stand, so the next roll starts from the
  // old digits. Example: 42 with minimum length 4 gives "0042" and four wheels.
  if (long(text().size()) != columnCount()) rebuild();
  for (std::size_t i = 0; i < wheels_.size(); ++i) wheels_[i].target = text().at(qsizetype(i)).digitValue();
}

void RollingNumberLabel::setMinLength(int length) {
  // Lengths below 1 become 1; a value already set is reapplied so the wheel count follows the new
  // length.
  minLength_ = std::max(1, length);
  if (hasValue_) setValue(value_);
}

void RollingNumberLabel::setFont(const kit::Font& font) {
  font_ = font;
  for (auto& wheel : wheels_) {
    for (auto& digit : wheel.digits) digit->setFont(font);
  }
}

void RollingNumberLabel::setTextColor(const kit::Color& color) {
  textColor_ = color;
  for (auto& wheel : wheels_) {
    for (auto& digit : wheel.digits) digit->setTextColor(color);
  }
}

QString RollingNumberLabel::text() const {
  if (!hasValue_) return {};
  // A negative count has no wheel for its sign: it shows as 0.
  const QString digits = QString::number(std::max<qint64>(value_, 0));
  return digits.size() >= minLength_ ? digits : QString(minLength_ - digits.size(), QLatin1Char('0')) + digits;
}

QString RollingNumberLabel::shownDigits() const {
  QString shown;
  const double height = bounds().height();
  for (const auto& wheel : wheels_) {
    // A strip at y = -2.4 × height reads 2.4 and rounds to 2; a zero height reads 0.
    const double offset = height > 0 ? -wheel.strip->frame().y() / height : 0;
    shown += QString::number(std::clamp(int(std::lround(offset)), 0, 9));
  }
  return shown;
}

void RollingNumberLabel::rebuild() {
  // Old windows leave the view before new wheels are built, one per character of text(); with no
  // value set there are none.
  for (auto& wheel : wheels_) wheel.window->removeFromSuperview();
  wheels_.clear();
  const QString digits = text();
  for (qsizetype i = 0; i < digits.size(); ++i) {
    Wheel wheel;
    wheel.window = std::make_shared<kit::View>();
    wheel.window->setClipsToBounds(true);
    wheel.strip = std::make_shared<kit::View>();
    for (int d = 0; d <= 9; ++d) {
      auto label = std::make_shared<kit::Label>();
      label->setFont(font_);
      label->setTextColor(textColor_);
      label->setTextAlignment(kit::TextAlignment::Center);
      label->setText(QString::number(d));
      wheel.strip->addSubview(label);
      wheel.digits.push_back(label);
    }
    wheel.target = digits.at(i).digitValue();
    wheel.window->addSubview(wheel.strip);
    addSubview(wheel.window);
    wheels_.push_back(std::move(wheel));
  }
  setNeedsLayout();
  layoutSubviews();
}

void RollingNumberLabel::placeWheel(Wheel& wheel, double digit) const {
  const double height = bounds().height();
  // The strip is ten digits tall; digit 3 at height 50 puts it at y -150, so the 3 fills the
  // window.
  wheel.strip->setFrame(kit::Rect(0, -digit * height, wheel.window->bounds().width(), height * 10));
}

void RollingNumberLabel::layoutSubviews() {
  const double width = wheels_.empty() ? 0 : bounds().width() / double(wheels_.size());
  const double height = bounds().height();
  for (std::size_t i = 0; i < wheels_.size(); ++i) {
    Wheel& wheel = wheels_[i];
    // The offset is read before the frames change, so a relayout leaves each wheel on the digit it
    // stood on, clamped to 0 to 9.
    const double standing = height > 0 ? -wheel.strip->frame().y() / height : 0;
    wheel.window->setFrame(kit::Rect(width * double(i), 0, width, height));
    for (int d = 0; d <= 9; ++d) wheel.digits[std::size_t(d)]->setFrame(kit::Rect(0, height * d, width, height));
    placeWheel(wheel, std::clamp(standing, 0.0, 9.0));
  }
}

void RollingNumberLabel::startAnimation() {
  std::vector<std::shared_ptr<kit::View>> strips;
  std::vector<double> tops;
  const double height = bounds().height();
  for (auto& wheel : wheels_) {
    strips.push_back(wheel.strip);
    // Targets are copied out so the animation block captures only the strips and offsets, not this
    // view; target 7 at height 50 ends at y -350.
    tops.push_back(-double(wheel.target) * height);
  }
  kit::ViewAnimation::animate(duration_, [strips, tops] {
    for (std::size_t i = 0; i < strips.size(); ++i) {
      kit::Rect frame = strips[i]->frame();
      frame.origin.y = tops[i];
      strips[i]->setFrame(frame);
    }
  });
}
