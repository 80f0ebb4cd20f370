/*
 * Builds a modal sheet of buttons: a rounded group holding the title and the choices, and a
 * separate box holding the cancel button, over a dimming shade that is itself a button. Titles are
 * kept in one list, destructive first, then the others, then cancel; rebuild turns that list into
 * buttons and separators and must run after every change to it or to the indexes. layoutSubviews
 * stacks the rows in the sizes panelHeight counts. showInView sets visible_ and adds the sheet to
 * a window; a tap on a row or the shade goes through tapped to dismissWithClickedButtonIndex,
 * which clears visible_ so later taps are ignored, and removes the sheet before calling the
 * dismissal handler.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace kit {

namespace {
constexpr double kMargin = 8;
constexpr double kRowHeight = 57;
constexpr double kTitleHeight = 44;
constexpr double kCorner = 13;
const Color kDestructive = Color::fromRGBA(1, 59 / 255.0, 48 / 255.0);
}  // namespace

ActionSheet::ActionSheet(const QString& title, const std::optional<QString>& cancelButtonTitle,
                         const std::optional<QString>& destructiveButtonTitle,
                         const std::vector<QString>& otherButtonTitles)
    : title_(title),
      dim_(std::make_shared<Button>()),
      panel_(std::make_shared<View>()),
      group_(std::make_shared<View>()),
      titleLabel_(std::make_shared<Label>()),
      cancelBox_(std::make_shared<View>()) {
  setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  dim_->setBackgroundColor(Color::fromWhite(0, 0.4));
  // The shade reports the cancel index as it is at tap time, which is -1 when there is no cancel
  // button.
  dim_->addTarget(TouchUpInside, [this](Control&) { tapped(cancelIndex_); });
  addSubview(dim_);
  addSubview(panel_);
  for (const auto& box : {group_, cancelBox_}) {
    box->setBackgroundColor(Color::fromWhite(0.97));
    box->layer()->setCornerRadius(kCorner);
    box->setClipsToBounds(true);
    panel_->addSubview(box);
  }
  titleLabel_->setFont(Font::systemFont(13));
  titleLabel_->setTextColor(Color::fromWhite(0.56));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setText(title);
  group_->addSubview(titleLabel_);
  if (destructiveButtonTitle) {
    titles_.push_back(*destructiveButtonTitle);
    destructiveIndex_ = 0;
  }
  for (const auto& t : otherButtonTitles) titles_.push_back(t);
  if (cancelButtonTitle) {
    titles_.push_back(*cancelButtonTitle);
    cancelIndex_ = long(titles_.size()) - 1;
  }
  rebuild();
}

long ActionSheet::addButtonWithTitle(const QString& title) {
  // New titles go in front of the cancel button so it stays last. Example: [Delete, A, Cancel]
  // with cancel at 2: adding "B" inserts at 2, moves cancel to 3 and returns 2. Without a cancel
  // button the title is appended.
  long index = long(titles_.size());
  if (cancelIndex_ >= 0) {
    index = cancelIndex_;
    titles_.insert(titles_.begin() + cancelIndex_, title);
    ++cancelIndex_;
  } else {
    titles_.push_back(title);
  }
  rebuild();
  return index;
}

QString ActionSheet::buttonTitleAtIndex(long index) const {
  return index >= 0 && index < long(titles_.size()) ? titles_[size_t(index)] : QString();
}

std::shared_ptr<Button> ActionSheet::buttonAtIndex(long index) const {
  return index >= 0 && index < long(buttons_.size()) ? buttons_[size_t(index)] : nullptr;
}

void ActionSheet::rebuild() {
  // One separator is made per title, at the same index as its button, so layout can address both
  // by the same index.
  for (const auto& b : buttons_) b->removeFromSuperview();
  for (const auto& s : separators_) s->removeFromSuperview();
  buttons_.clear();
  separators_.clear();
  for (long i = 0; i < long(titles_.size()); ++i) {
    auto button = std::make_shared<Button>();
    button->setTitle(titles_[size_t(i)]);
    const Color color = i == destructiveIndex_ ? kDestructive : Color::systemBlueColor();
    button->setTitleColor(color);
    button->setTitleColor(color.withAlpha(0.4), Highlighted);
    button->setFont(i == cancelIndex_ ? Font::boldSystemFont(20) : Font::systemFont(20));
    // The index is fixed when the button is built, which is why every change to the titles goes
    // through rebuild.
    button->addTarget(TouchUpInside, [this, i](Control&) { tapped(i); });
    (i == cancelIndex_ ? cancelBox_ : group_)->addSubview(button);
    buttons_.push_back(button);
    auto line = std::make_shared<View>();
    line->setBackgroundColor(Color::fromWhite(0, 0.15));
    line->setUserInteractionEnabled(false);
    group_->addSubview(line);
    separators_.push_back(line);
  }
  // Without a cancel button, the shade is what gives up.
  DialogKeys keys;
  keys.cancel = cancelIndex_ >= 0 ? buttons_[size_t(cancelIndex_)] : dim_;
  for (long i = 0; i < long(buttons_.size()); ++i) {
    if (i != cancelIndex_) keys.confirming.push_back(buttons_[size_t(i)]);
  }
  setDialogKeys(std::move(keys));
  setNeedsLayout();
}

double ActionSheet::panelHeight() const {
  // Example: a title and three titles, one of them cancel: 44 + 2 × 57 + (8 + 57) + 8 = 231.
  const long choices = long(titles_.size()) - (cancelIndex_ >= 0 ? 1 : 0);
  double h = (title_.isEmpty() ? 0 : kTitleHeight) + double(choices) * kRowHeight;
  if (cancelIndex_ >= 0) h += kMargin + kRowHeight;
  return h + kMargin;
}

void ActionSheet::layoutSubviews() {
  const Rect b = bounds();
  const double width = b.width() - 2 * kMargin;
  dim_->setFrame(b);
  const double height = panelHeight();
  ViewAnimation::performWithoutAnimation([&] {
    // Skipped while not visible, so a layout pass during the dismissal slide leaves the panel
    // where the animation puts it.
    if (visible_) panel_->setFrame(Rect(kMargin, b.height() - height, width, height));
  });
  double y = 0;
  if (!title_.isEmpty()) {
    titleLabel_->setFrame(Rect(0, 0, width, kTitleHeight));
    y = kTitleHeight;
  }
  titleLabel_->setHidden(title_.isEmpty());
  for (long i = 0; i < long(titles_.size()); ++i) {
    if (i == cancelIndex_) {
      separators_[size_t(i)]->setHidden(true);
      continue;
    }
    // Each separator sits on the top edge of its row; the first row's is hidden when no title is
    // above it.
    separators_[size_t(i)]->setHidden(y == 0);
    separators_[size_t(i)]->setFrame(Rect(0, y, width, 0.5));
    buttons_[size_t(i)]->setFrame(Rect(0, y, width, kRowHeight));
    y += kRowHeight;
  }
  group_->setFrame(Rect(0, 0, width, y));
  group_->setHidden(y == 0);
  if (cancelIndex_ >= 0) {
    // The cancel box sits one margin below the group.
    cancelBox_->setFrame(Rect(0, y + kMargin, width, kRowHeight));
    buttons_[size_t(cancelIndex_)]->setFrame(Rect(0, 0, width, kRowHeight));
  }
  cancelBox_->setHidden(cancelIndex_ < 0);
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
  std::shared_ptr<View> window = view ? view->window() : nullptr;
  // With no view or no window for it, the key window is used.
  if (!window) window = Window::keyWindow();
  if (!window) {
    log(QStringLiteral("ActionSheet: no window to show the sheet on; ignored"));
    return;
  }
  visible_ = true;
  const Rect b = window->bounds();
  setFrame(b);
  if (auto* level = dynamic_cast<Window*>(window.get())) {
    level->addSubviewAtAlertLevel(sharedView());
  } else {
    window->addSubview(sharedView());
  }
  const double height = panelHeight();
  const Rect final(kMargin, b.height() - height, b.width() - 2 * kMargin, height);
  ViewAnimation::performWithoutAnimation([&] {
    // The panel starts one panel height plus a margin lower, with the shade transparent, before
    // the animation below.
    panel_->setFrame(final.offsetBy(0, height + kMargin));
    dim_->setAlpha(0);
  });
  layoutIfNeeded();
  ViewAnimation::animate(SlideDuration, [&] {
    panel_->setFrame(final);
    dim_->setAlpha(1);
  });
}

void ActionSheet::tapped(long index) {
  if (!visible_) return;
  const auto self = std::static_pointer_cast<ActionSheet>(sharedView());
  if (clicked_) {
    // The handler is copied before the call so it may replace or clear itself.
    const auto handler = clicked_;
    handler(*this, index);
  }
  dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::dismissWithClickedButtonIndex(long index, bool animated) {
  if (!visible_) return;
  visible_ = false;
  const auto self = std::static_pointer_cast<ActionSheet>(sharedView());
  // finish holds a shared pointer, so the sheet lives until it is removed and the handler has run,
  // even if the caller has dropped it.
  auto finish = [self, index] {
    self->removeFromSuperview();
    if (self->dismissed_) {
      const auto handler = self->dismissed_;
      handler(*self, index);
    }
  };
  if (!animated) {
    finish();
    return;
  }
  // Touches are refused during the slide out.
  setUserInteractionEnabled(false);
  const Rect gone = panel_->frame().offsetBy(0, panel_->frame().height() + kMargin);
  ViewAnimation::animate(
      SlideDuration,
      [&] {
        panel_->setFrame(gone);
        dim_->setAlpha(0);
      },
      [finish](bool) { finish(); });
}

}  // namespace kit
