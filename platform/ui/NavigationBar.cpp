/*
 * Builds and lays out a navigation bar from a stack of items. setItems keeps a change handler only
 * on the top item. rebuild discards the shown views and recreates the back button, title view and
 * left and right item views from the top item and the current tint. layoutSubviews packs these
 * into the 44-point content strip: left items run inward from the left margin after the back
 * button, right items run inward from the right margin, and the title takes the centre when it
 * fits between them. The fill follows the bar tint and translucency.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>

#include "platform/graphics/Font.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Path.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewAnimation.h"

namespace kit {

namespace {

constexpr double kMargin = 8;
constexpr double kSpacing = 8;
// A previous title longer than this shows as the generic back title.
constexpr int kLongestBackTitle = 6;

// Keeps a fixed space item's width, which may be negative.
class Spacer : public View {
public:
  // Stands in for an item that has no view. It is never added to content_, so it only moves the
  // layout position along.
  explicit Spacer(double width) : width(width) {}
  double width;
};

// A Spacer's frame stays empty, so its stored width is used instead. A negative width pulls the
// next item closer.
double widthOf(const View& v) {
  if (const auto* spacer = dynamic_cast<const Spacer*>(&v)) return spacer->width;
  return v.frame().width();
}

// The back chevron in the tint colour.
Image chevron(const Color& tint) {
  // The chevron is a 13 by 21 image, stroked from the top right to the middle left and down to the
  // bottom right. It is inset so the 3-point round caps stay inside the image.
  ImageContext ic(Size(13, 21));
  Path p;
  p.moveTo(Point(11, 1.5));
  p.addLineTo(Point(2, 10.5));
  p.addLineTo(Point(11, 19.5));
  auto& c = ic.context();
  c.setStrokeColor(tint);
  c.setLineWidth(3);
  c.setLineCap(LineCap::Round);
  c.setLineJoin(LineJoin::Round);
  c.stroke(p);
  return ic.image();
}

}  // namespace

NavigationBar::NavigationBar(const Rect& frame)
    : View(frame.isEmpty() ? Rect(frame.origin, Size(frame.width(), Height)) : frame),
      content_(std::make_shared<View>()),
      hairline_(std::make_shared<View>()),
      titleLabel_(std::make_shared<Label>()) {
  setBackgroundColor(fill());
  content_->setBackgroundColor(std::nullopt);
  hairline_->setBackgroundColor(Color::fromWhite(0, 0.3));
  hairline_->setUserInteractionEnabled(false);
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setLineBreakMode(LineBreakMode::TruncatingTail);
  addSubview(content_);
  addSubview(hairline_);
  content_->addSubview(titleLabel_);
  // The shared appearance is copied once here, so later calls to setAppearanceTitleTextAttributes
  // leave this bar unchanged.
  setTitleTextAttributes(appearanceTitleTextAttributes());
}

Color NavigationBar::fill() const {
  // Without a bar tint, a near-white fill is used. A translucent bar caps alpha at 0.94: an opaque
  // tint becomes 0.94, while a 0.5 tint stays 0.5. An opaque bar forces alpha to 1.
  const Color base = barTint_.value_or(Color::fromWhite(0.97));
  return translucent_ ? base.withAlpha(std::min(base.alpha(), 0.94)) : base.withAlpha(1);
}

void NavigationBar::setBarTintColor(std::optional<Color> color) {
  barTint_ = std::move(color);
  setBackgroundColor(fill());
}

namespace {
// A function-local static holds the shared appearance. Only bars constructed after a change read
// it.
TextAttributes& appearanceTitle() {
  static TextAttributes attributes;
  return attributes;
}
}  // namespace

TextAttributes NavigationBar::appearanceTitleTextAttributes() { return appearanceTitle(); }

void NavigationBar::setAppearanceTitleTextAttributes(const TextAttributes& attributes) {
  appearanceTitle() = attributes;
}

void NavigationBar::setTitleTextAttributes(const TextAttributes& attributes) {
  titleAttributes_ = attributes;
  // Unset parts fall back here for display only; titleAttributes_ keeps them unset as given.
  titleLabel_->setFont(attributes.font.value_or(Font::boldSystemFont(17)));
  titleLabel_->setTextColor(attributes.foregroundColor.value_or(Color::blackColor()));
  setNeedsLayout();
}

void NavigationBar::setTranslucent(bool translucent) {
  translucent_ = translucent;
  setBackgroundColor(fill());
}

// --- Items ---

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated) {
  // Handlers are cleared on the previous items first, so an item that is no longer on top stops
  // triggering rebuilds. Only the new top gets a handler.
  for (const auto& old : items_) old->setChangeHandler({});
  items_ = std::move(items);
  if (const auto top = topItem()) {
    // The handler holds the bar weakly so the item does not keep the bar alive.
    std::weak_ptr<NavigationBar> weak = std::static_pointer_cast<NavigationBar>(sharedView());
    top->setChangeHandler([weak](bool fade) {
      if (auto bar = weak.lock()) bar->itemsChanged(fade);
    });
  }
  itemsChanged(animated);
}

void NavigationBar::pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated) {
  if (!item) return;
  // The copy is passed through setItems so the change handler moves to the new top item.
  auto items = items_;
  items.push_back(std::move(item));
  setItems(std::move(items), animated);
}

std::shared_ptr<NavigationItem> NavigationBar::popNavigationItem(bool animated) {
  if (items_.empty()) return nullptr;
  auto items = items_;
  auto top = items.back();
  items.pop_back();
  setItems(std::move(items), animated);
  return top;
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const { return items_.empty() ? nullptr : items_.back(); }

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
  return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

std::shared_ptr<Button> NavigationBar::backButton() const { return showsBackButton() ? backButton_ : nullptr; }

bool NavigationBar::showsBackButton() const {
  const auto top = topItem();
  // A back button needs a previous item and a top item that does not hide it. If the top item has
  // left items, the button shows only when those items supplement it.
  if (!top || !backItem() || top->hidesBackButton()) return false;
  return top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton();
}

QString NavigationBar::backTitle() const {
  const auto back = backItem();
  if (!back) return QString();
  QString title = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
  // An empty title, or one longer than 6 characters such as a 7-character title, is replaced by
  // the generic back title.
  if (title.isEmpty() || title.size() > kLongestBackTitle) title = QStringLiteral("返回");
  return title;
}

void NavigationBar::itemsChanged(bool animated) {
  rebuild();
  if (!animated) return;
  // New items fade in.
  ViewAnimation::performWithoutAnimation([&] { content_->setAlpha(0); });
  ViewAnimation::animate(0.25, [&] { content_->setAlpha(1); });
}

void NavigationBar::rebuild() {
  // Each rebuild empties the content strip except titleLabel_, which stays and is only retitled or
  // hidden. backButton_ is detached but kept for reuse.
  for (const auto& v : leftViews_) v->removeFromSuperview();
  for (const auto& v : rightViews_) v->removeFromSuperview();
  if (titleView_) titleView_->removeFromSuperview();
  if (backButton_) backButton_->removeFromSuperview();
  leftViews_.clear();
  rightViews_.clear();
  titleView_.reset();

  const auto top = topItem();
  const Color tint = tintColor();
  titleLabel_->setText(top ? top->title() : QString());
  titleLabel_->setHidden(!top || top->titleView());
  if (top && top->titleView()) {
    titleView_ = top->titleView();
    content_->addSubview(titleView_);
  }
  if (showsBackButton()) {
    // The button is created once. Its target reads backAction_ at tap time, so a later
    // setBackAction still takes effect.
    if (!backButton_) {
      backButton_ = std::make_shared<Button>();
      std::weak_ptr<NavigationBar> weak = std::static_pointer_cast<NavigationBar>(sharedView());
      backButton_->addTarget(TouchUpInside, [weak](Control&) {
        const auto bar = weak.lock();
        if (bar && bar->backAction_) {
          // The action is copied before the call so it stays alive even if backAction_ is replaced
          // while it runs.
          const auto action = bar->backAction_;
          action();
        }
      });
    }
    backButton_->setImage(chevron(tint));
    backButton_->setTitle(backTitle());
    backButton_->setTitleColor(tint);
    backButton_->setTitleColor(tint.withAlpha(0.3), Highlighted);
    backButton_->setFont(Font::systemFont(17));
    // The title is shifted 6 points right of the chevron. layoutSubviews widens the frame by the
    // same 6 points to make room.
    backButton_->setTitleEdgeInsets(EdgeInsets(0, 6, 0, -6));
    backButton_->sizeToFit();
    content_->addSubview(backButton_);
  }
  if (top) {
    for (const auto& item : top->leftBarButtonItems()) {
      // An item with no view still takes up its width through a Spacer.
      if (auto v = item->viewForBar(tint)) {
        content_->addSubview(v);
        leftViews_.push_back(v);
      } else {
        leftViews_.push_back(std::make_shared<Spacer>(item->width()));
      }
    }
    for (const auto& item : top->rightBarButtonItems()) {
      if (auto v = item->viewForBar(tint)) {
        content_->addSubview(v);
        rightViews_.push_back(v);
      } else {
        rightViews_.push_back(std::make_shared<Spacer>(item->width()));
      }
    }
  }
  setNeedsLayout();
}

void NavigationBar::tintColorDidChange() {
  View::tintColorDidChange();
  // The chevron and title colours are baked in at build time, so a tint change needs a full
  // rebuild.
  rebuild();
}

void NavigationBar::layoutSubviews() {
  const Rect b = bounds();
  // The content strip is pinned to the bottom 44 points, which leaves the status-bar strip above
  // it empty.
  content_->setFrame(Rect(0, b.height() - ContentHeight, b.width(), ContentHeight));
  // The hairline starts at y equal to the bar's height, so it sits just below the bar's bounds.
  hairline_->setFrame(Rect(0, b.height(), b.width(), 0.5));
  const double mid = ContentHeight / 2;
  auto place = [&](View& v, double x) {
    const Rect f = v.frame();
    v.setFrame(Rect(x, mid - f.height() / 2, f.width(), f.height()));
  };
  double left = kMargin;
  // backButton_ outlives the times it shows, so it is placed only while it is in content_.
  if (backButton_ && backButton_->superview() == content_) {
    Rect f = backButton_->frame();
    f.size.width += 6;
    backButton_->setFrame(Rect(left, mid - f.height() / 2, f.width(), f.height()));
    left += f.width() + kSpacing;
  }
  for (const auto& v : leftViews_) {
    // Only views that were added are positioned. Spacers only advance the running x.
    if (v->superview()) place(*v, left);
    left += widthOf(*v) + kSpacing;
  }
  double right = b.width() - kMargin;
  for (const auto& v : rightViews_) {
    // Right items are laid out from the right edge inward, so the first item is the rightmost.
    right -= widthOf(*v);
    if (v->superview()) place(*v, right);
    right -= kSpacing;
  }
  // The title is centred on the bar when there is room, else between the items.
  const double room = std::max(0.0, std::min(b.width() / 2 - left, right - b.width() / 2));
  if (titleView_) {
    const Rect f = titleView_->frame();
    // The title view is never wider than its own frame. It shrinks only when even the space
    // between the items is narrower than it.
    const double w = std::min(f.width(), std::max(room * 2, right - left));
    const double x = f.width() <= room * 2 ? b.width() / 2 - w / 2 : left;
    titleView_->setFrame(Rect(x, mid - f.height() / 2, w, f.height()));
  }
  // Passing a zero size asks for the label's unconstrained size. A label too wide for the centre
  // fills the gap between the items and truncates at the tail.
  const Size natural = titleLabel_->sizeThatFits(Size(0, 0));
  if (natural.width <= room * 2) {
    titleLabel_->setFrame(Rect(b.width() / 2 - natural.width / 2, 0, natural.width, ContentHeight));
  } else {
    titleLabel_->setFrame(Rect(left, 0, std::max(0.0, right - left), ContentHeight));
  }
}

}  // namespace kit
