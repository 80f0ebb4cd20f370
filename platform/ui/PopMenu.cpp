#include "platform/ui/PopMenu.h"

#include <algorithm>

#include "platform/graphics/Color.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/ViewAnimation.h"

namespace kit {

namespace {
const Color kPanelColour = Color::fromRGBA(0.22, 0.22, 0.24, 0.96);
constexpr double kCorner = 6;
constexpr double kArrowHalfWidth = 8;
}  // namespace

// The rounded body with its arrow on top, drawn in one path; the entries sit on the body.
class PopMenu::Panel : public View {
public:
  double arrowX = 0;  // in the panel's space
  void paint(DrawingContext& context) const override {
    const Rect b = bounds();
    const Rect body(0, kArrowHeight, b.width(), b.height() - kArrowHeight);
    Path path = Path::roundedRect(body, kCorner);
    Path arrow;
    arrow.moveTo(Point(arrowX - kArrowHalfWidth, kArrowHeight + 0.5));
    arrow.addLineTo(Point(arrowX, 0));
    arrow.addLineTo(Point(arrowX + kArrowHalfWidth, kArrowHeight + 0.5));
    arrow.close();
    path.appendPath(arrow);
    context.fill(path, kPanelColour);
  }
  [[nodiscard]] bool paintsContent() const override { return true; }
};

PopMenu::PopMenu() : outside_(std::make_shared<Button>()) {
  setBackgroundColor(Color::clearColor());
  // A clear button under the panel: a tap anywhere outside the panel closes the menu.
  outside_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  outside_->addTarget(TouchUpInside, [this](Control&) { dismissMenu(true); });
  addSubview(outside_);
}

PopMenu::~PopMenu() = default;

void PopMenu::showInView(const std::shared_ptr<View>& view, const Rect& fromRect, std::vector<Item> items,
                         Selected selected) {
  if (!view) return;
  items_ = std::move(items);
  selected_ = std::move(selected);
  setFrame(view->bounds());
  outside_->setFrame(bounds());
  if (superview() != view) view->addSubview(sharedView());
  build();

  const double height = kArrowHeight + double(items_.size()) * kRowHeight;
  const double tipX = fromRect.midX();
  const double x = std::clamp(tipX - kWidth / 2, kMargin, std::max(kMargin, bounds().width() - kMargin - kWidth));
  arrowTip_ = Point(tipX, fromRect.maxY());
  auto* panel = static_cast<Panel*>(panel_.get());
  panel->arrowX = std::clamp(tipX - x, kCorner + kArrowHalfWidth, kWidth - kCorner - kArrowHalfWidth);
  ViewAnimation::performWithoutAnimation([&] {
    panel_->setFrame(Rect(x, fromRect.maxY(), kWidth, height));
    panel_->setAlpha(0);
  });
  panel_->setNeedsDisplay();
  showing_ = true;
  ViewAnimation::animate(kFadeDuration, [&] { panel_->setAlpha(1); });
}

void PopMenu::build() {
  if (!panel_) {
    panel_ = std::make_shared<Panel>();
    panel_->setBackgroundColor(Color::clearColor());
    addSubview(panel_);
  }
  for (const auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  for (long i = 0; i < long(items_.size()); ++i) {
    const Item& item = items_[size_t(i)];
    auto button = std::make_shared<Button>(Rect(0, kArrowHeight + double(i) * kRowHeight, kWidth, kRowHeight));
    button->setTitle(item.title);
    button->setImage(item.image);
    button->setTitleColor(Color::whiteColor());
    button->setTitleColor(Color::fromWhite(1, 0.5), Highlighted);
    button->setFont(Font::systemFont(15));
    button->setTitleEdgeInsets(EdgeInsets(0, 10, 0, 0));
    button->setTag(item.tag);
    button->addTarget(TouchUpInside, [this, i](Control&) { tapped(i); });
    panel_->addSubview(button);
    buttons_.push_back(button);
  }
  // A tap beside the panel gives up; the entries are its choices.
  DialogKeys keys;
  keys.cancel = outside_;
  keys.confirming.assign(buttons_.begin(), buttons_.end());
  setDialogKeys(std::move(keys));
}

void PopMenu::tapped(long index) {
  if (!showing_ || index < 0 || index >= long(items_.size())) return;
  const Item item = items_[size_t(index)];
  const Selected selected = selected_;
  dismissMenu(true);
  if (selected) selected(index, item);
}

void PopMenu::dismissMenu(bool animated) {
  if (!showing_) return;
  showing_ = false;
  // Kept for the call: leaving the superview may drop the last other owner.
  const auto self = std::static_pointer_cast<PopMenu>(sharedView());
  if (!animated || !panel_) {
    self->removeFromSuperview();
    return;
  }
  // Weak: a menu taken away with its screen while it fades goes at once rather than at the
  // fade's end; while it fades, its superview keeps it.
  ViewAnimation::animate(
      kFadeDuration, [&] { panel_->setAlpha(0); },
      [weak = std::weak_ptr<PopMenu>(self)](bool) {
        const auto menu = weak.lock();
        // A menu shown again meanwhile stays.
        if (menu && !menu->showing_) menu->removeFromSuperview();
      });
}

void PopMenu::setHasShadow(bool on) {
  shadow_ = on;
  if (!panel_) build();
  panel_->layer()->setShadowColor(Color::blackColor());
  panel_->layer()->setShadowOpacity(on ? 0.35 : 0);
  panel_->layer()->setShadowOffset(Size(0, 2));
  panel_->layer()->setShadowRadius(on ? 6 : 0);
}

}  // namespace kit
