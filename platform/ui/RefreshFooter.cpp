/*
 * The footer places itself at footerTop, which is the end of the content or the bottom of the
 * visible area when the content is shorter. The scroll view's hooks drive it. Offset changes set
 * the pull fraction and switch between idle and pulling while a finger drags. Ending a drag while
 * pulling, or the wheel reaching the end while idle, calls beginRefreshing. That call reserves
 * bottom room through setRefreshInset, keeping the header's top room, scrolls to the end, and then
 * runs the action. endRefreshing and endRefreshingWithNoMoreData give the room back.
 */
#include "platform/ui/RefreshFooter.h"

#include <algorithm>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace kit {

namespace {
Color textColor() { return Color::fromRGBA(90 / 255.0, 90 / 255.0, 90 / 255.0); }
}  // namespace

// WillRefresh gets no title, so titleForState returns an empty string for it.
RefreshFooter::RefreshFooter(Action action) : RefreshControl(kHeight, std::move(action)) {
  titles_[State::Idle] = QStringLiteral("上拉可以加载更多");
  titles_[State::Pulling] = QStringLiteral("松开立即加载更多");
  titles_[State::Refreshing] = QStringLiteral("正在加载更多的数据...");
  titles_[State::NoMoreData] = QStringLiteral("已经全部加载完毕");
  stateLabel_ = std::make_shared<Label>();
  stateLabel_->setFont(Font::boldSystemFont(14));
  stateLabel_->setTextColor(textColor());
  stateLabel_->setTextAlignment(TextAlignment::Center);
  stateLabel_->setText(titles_[State::Idle]);
  spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::Gray);
  addSubview(spinner_);
  addSubview(stateLabel_);
}

RefreshFooter::~RefreshFooter() = default;

void RefreshFooter::setTitle(const QString& title, State state) {
  titles_[state] = title;
  // Titles for other states are only stored; setState puts them on the label later.
  if (state == this->state()) stateLabel_->setText(title);
}

QString RefreshFooter::titleForState(State state) const {
  const auto it = titles_.find(state);
  return it == titles_.end() ? QString() : it->second;
}

void RefreshFooter::setState(State state) {
  // This early return keeps a repeated state from restarting the label and the spinner.
  if (state == this->state()) return;
  RefreshControl::setState(state);
  stateLabel_->setText(titleForState(state));
  if (state == State::Refreshing) {
    spinner_->startAnimating();
  } else {
    spinner_->stopAnimating();
  }
}

double RefreshFooter::footerTop() const {
  const ScrollView* scroll = scrollView();
  if (!scroll) return 0;
  const EdgeInsets inset = scroll->contentInset();
  const double visible = scroll->bounds().height() - inset.top - inset.bottom;
  // With bounds 600 high, a top inset of 64 and content 300 high, the visible area is 536, so the
  // footer sits at 536 below a short list.
  return std::max(scroll->contentSize().height, visible);
}

double RefreshFooter::appearingOffset() const {
  const ScrollView* scroll = scrollView();
  if (!scroll) return 0;
  const EdgeInsets inset = scroll->contentInset();
  // This is the offset at which the footer's top meets the bottom of the visible area; content
  // 1000, bounds 600 and bottom inset 0 give 400.
  return footerTop() + inset.bottom - scroll->bounds().height();
}

void RefreshFooter::placeInScrollView() {
  ScrollView* scroll = scrollView();
  if (!scroll) return;
  setFrame(Rect(0, footerTop(), scroll->bounds().width(), kHeight));
}

void RefreshFooter::scrollViewOffsetDidChange() {
  ScrollView* scroll = scrollView();
  // While refreshing, the state and pull fraction stay put whatever the scrolling does.
  if (!scroll || isRefreshing()) return;
  const double offset = scroll->contentOffset().y;
  const double happen = appearingOffset();
  if (offset <= happen) {
    setPullingPercent(0);
    return;
  }
  // With the footer appearing at 400, an offset of 422 gives a pull fraction of 0.5.
  setPullingPercent((offset - happen) / kHeight);
  // In the no-more-data state the pull fraction still follows the offset, but the state never
  // changes.
  if (state() == State::NoMoreData) return;
  // Fully in view 44 points past the appearing offset; the switch happens only under a finger, so
  // deceleration never arms the footer.
  const double pullingAt = happen + kHeight;
  if (scroll->isDragging()) {
    if (state() == State::Idle && offset > pullingAt) {
      setState(State::Pulling);
    } else if (state() == State::Pulling && offset <= pullingAt) {
      setState(State::Idle);
    }
  }
}

void RefreshFooter::scrollViewDidEndDragging() {
  if (state() == State::Pulling) beginRefreshing();
}

bool RefreshFooter::scrollViewWheeledToEnd() {
  // Only an idle footer starts; otherwise it returns false and the scroll view keeps the wheel.
  if (state() != State::Idle) return false;
  beginRefreshing();
  return true;
}

void RefreshFooter::beginRefreshing() {
  if (isRefreshing()) return;
  setPullingPercent(1);
  setState(State::Refreshing);
  if (ScrollView* scroll = scrollView()) {
    // Room below the content for the footer; a short list also needs the gap up to it.
    const EdgeInsets inset = scroll->contentInset();
    const double visible = scroll->bounds().height() - inset.top - inset.bottom;
    // With 536 points visible and content 300 high, the gap is 236, so the bottom room becomes
    // 280.
    const double gap = std::max(0.0, visible - scroll->contentSize().height);
    // The header's top room is passed back unchanged so the two controls do not undo each other.
    scroll->setRefreshInset(scroll->refreshTop_, kHeight + gap);
    if (!scroll->isDragging() && !scroll->isDecelerating()) {
      // The maximum offset now includes the new bottom room, so this scroll brings the footer into
      // view; a finger or deceleration is left alone.
      scroll->scrollForRefresh(Point(scroll->contentOffset().x, scroll->maximumContentOffset().y));
    }
  }
  // The action runs last, so an action that ends refreshing at once finds the room already taken
  // and gives it back.
  runAction();
}

void RefreshFooter::endRefreshing() {
  if (!isRefreshing()) return;
  setState(State::Idle);
  if (ScrollView* scroll = scrollView()) scroll->setRefreshInset(scroll->refreshTop_, 0);
}

void RefreshFooter::endRefreshingWithNoMoreData() {
  // Captured before setState, because afterwards isRefreshing is false.
  const bool was = isRefreshing();
  setState(State::NoMoreData);
  if (was) {
    if (ScrollView* scroll = scrollView()) scroll->setRefreshInset(scroll->refreshTop_, 0);
  }
}

void RefreshFooter::resetNoMoreData() {
  if (state() == State::NoMoreData) setState(State::Idle);
}

void RefreshFooter::layoutSubviews() {
  const Rect b = bounds();
  stateLabel_->setFrame(b);
  const double textWidth = text::sizeWithFont(stateLabel_->text(), stateLabel_->font()).width;
  // The spinner's centre sits 24 points left of the centred text; with a width of 320 and text 140
  // wide it lands at 160 − 70 − 24 = 66.
  const double centerX = b.width() / 2 - textWidth / 2 - 24;
  const Size s = spinner_->bounds().size;
  const Rect before = spinner_->frame();
  spinner_->setFrame(Rect(centerX - s.width / 2, (b.height() - s.height) / 2, s.width, s.height));
  // paint draws the arrow at the spinner's centre, so moving the spinner needs a redraw.
  if (spinner_->frame() != before) layer()->setNeedsRedraw();  // the arrow goes with the spinner
}

// Only these two states have an arrow, so the others skip painting.
bool RefreshFooter::paintsContent() const { return state() == State::Idle || state() == State::Pulling; }

void RefreshFooter::paint(DrawingContext& context) const {
  if (!paintsContent()) return;
  // Idle: drag up (arrow up); pulling: let go (arrow down).
  drawArrow(context, spinner_->frame().center(), state() == State::Idle, textColor());
}

}  // namespace kit
