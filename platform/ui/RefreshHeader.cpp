/*
 * The header sits kHeight above the content. Offset changes set how far it is pulled past the top
 * inset and switch between idle and pulling while a finger drags. Ending the drag while pulling
 * calls beginRefreshing, which reserves top room, scrolls the header into view and runs the
 * action. Going from refreshing back to idle stores the current UTC time in the user defaults
 * under timeKey_ and rewrites the time label. Once any state has frames, the image view replaces
 * the spinner and the painted arrow. showFrames shows a still frame picked by the pull fraction
 * while idle and plays the frames otherwise.
 */
#include "platform/ui/RefreshHeader.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace kit {

namespace {
// Every header uses this key unless setLastUpdatedTimeKey gives another, so headers left on the
// default share one time.
const QString kDefaultTimeKey = QStringLiteral("kit.RefreshHeader.lastUpdatedTime");
Color textColor() { return Color::fromRGBA(90 / 255.0, 90 / 255.0, 90 / 255.0); }
}  // namespace

// WillRefresh and NoMoreData get no title, so titleForState returns an empty string for them.
RefreshHeader::RefreshHeader(Action action) : RefreshControl(kHeight, std::move(action)), timeKey_(kDefaultTimeKey) {
  titles_[State::Idle] = QStringLiteral("下拉可以刷新");
  titles_[State::Pulling] = QStringLiteral("松开立即刷新");
  titles_[State::Refreshing] = QStringLiteral("正在刷新数据中...");
  stateLabel_ = std::make_shared<Label>();
  stateLabel_->setFont(Font::boldSystemFont(14));
  stateLabel_->setTextColor(textColor());
  stateLabel_->setTextAlignment(TextAlignment::Center);
  stateLabel_->setText(titles_[State::Idle]);
  timeLabel_ = std::make_shared<Label>();
  timeLabel_->setFont(Font::boldSystemFont(14));
  timeLabel_->setTextColor(textColor());
  timeLabel_->setTextAlignment(TextAlignment::Center);
  gifView_ = std::make_shared<ImageView>();
  gifView_->setContentMode(ContentMode::Center);
  gifView_->setHidden(true);
  spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::Gray);
  addSubview(gifView_);
  addSubview(spinner_);
  addSubview(stateLabel_);
  addSubview(timeLabel_);
  updateTimeLabel();
}

RefreshHeader::~RefreshHeader() = default;

void RefreshHeader::setTitle(const QString& title, State state) {
  titles_[state] = title;
  if (state == this->state()) stateLabel_->setText(title);
}

QString RefreshHeader::titleForState(State state) const {
  const auto it = titles_.find(state);
  return it == titles_.end() ? QString() : it->second;
}

void RefreshHeader::setLastUpdatedTimeKey(const QString& key) {
  timeKey_ = key;
  updateTimeLabel();
}

std::optional<QDateTime> RefreshHeader::lastUpdatedTime() const {
  const QVariant value = UserDefaults::standard().objectForKey(timeKey_);
  // A stored value that is not a date, or is an invalid one, counts as no record.
  if (!value.canConvert<QDateTime>()) return std::nullopt;
  const QDateTime time = value.toDateTime();
  if (!time.isValid()) return std::nullopt;
  return time;
}

void RefreshHeader::updateTimeLabel() {
  const auto time = lastUpdatedTime();
  if (!time) {
    timeLabel_->setText(QStringLiteral("最后更新：无记录"));
    return;
  }
  const QDateTime local = time->toLocalTime();
  const QDate today = QDate::currentDate();
  QString when;
  // The stored UTC time is compared in local time with today's local date: today shows only the
  // time, this year adds month and day, older times add the year.
  if (local.date() == today) {
    when = QStringLiteral("今天 ") + local.toString(QStringLiteral("HH:mm"));
  } else if (local.date().year() == today.year()) {
    when = local.toString(QStringLiteral("MM-dd HH:mm"));
  } else {
    when = local.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
  }
  timeLabel_->setText(QStringLiteral("最后更新：") + when);
}

void RefreshHeader::setImages(std::vector<Image> images, State state) {
  // A tenth of a second per frame: 12 frames play over 1.2 s.
  const double duration = double(images.size()) * 0.1;
  setImages(std::move(images), duration, state);
}

void RefreshHeader::setImages(std::vector<Image> images, double duration, State state) {
  if (images.empty()) {
    // An empty list removes the state's frames. The image view stays visible while any state has
    // frames, and for a state without frames showFrames leaves the current picture.
    frames_.erase(state);
  } else {
    frames_[state] = Frames{std::move(images), duration};
  }
  gifView_->setHidden(!hasImages());
  showFrames();
  setNeedsLayout();
  // paintsContent depends on hasImages, so adding or removing frames can show or hide the arrow.
  layer()->setNeedsRedraw();  // the arrow shows only without pictures
}

void RefreshHeader::showFrames() {
  const auto it = frames_.find(state());
  if (it == frames_.end()) return;
  const auto& images = it->second.images;
  gifView_->stopAnimating();
  // Idle is scrubbed by the pull, and a single frame has nothing to play, so both show a still
  // image.
  if (state() == State::Idle || images.size() == 1) {
    const size_t count = images.size();
    // count is at least 1 because empty lists are erased; with 10 frames a pull of 0.35 picks
    // frame 3, and a pull of 1.2 gives 12, clamped to 9.
    const size_t index = std::min(count - 1, size_t(std::max(0.0, pullingPercent()) * double(count)));
    gifView_->setAnimationImages({});
    gifView_->setImage(images[state() == State::Idle ? index : 0]);
    return;
  }
  gifView_->setAnimationImages(images);
  gifView_->setAnimationDuration(it->second.duration);
  gifView_->startAnimating();
}

void RefreshHeader::setState(State state) {
  const State old = this->state();
  if (old == state) return;
  // Only the step from Refreshing to Idle stamps the time; leaving WillRefresh does not.
  if (old == State::Refreshing && state == State::Idle) {
    UserDefaults::standard().setObject(QDateTime::currentDateTimeUtc(), timeKey_);
    updateTimeLabel();
  }
  RefreshControl::setState(state);
  stateLabel_->setText(titleForState(state));
  // Frames, when given, take the spinner's place.
  if (state == State::Refreshing && !hasImages()) {
    spinner_->startAnimating();
  } else {
    spinner_->stopAnimating();
  }
  // Called after the base setState so it reads the new state.
  showFrames();
}

void RefreshHeader::beginRefreshing() {
  if (isRefreshing()) return;
  setPullingPercent(1);
  setState(State::Refreshing);
  if (ScrollView* scroll = scrollView()) {
    // The footer's bottom room is kept as it is.
    scroll->setRefreshInset(kHeight, scroll->refreshBottom_);
    if (!scroll->isDragging() && !scroll->isDecelerating()) {
      // The minimum offset includes the new top room, so this scroll shows the whole header.
      scroll->scrollForRefresh(Point(scroll->contentOffset().x, scroll->minimumContentOffset().y));
    }
  }
  runAction();
}

void RefreshHeader::endRefreshing() {
  if (!isRefreshing()) return;
  setState(State::Idle);
  // setState just showed the idle frame for a pull of 1, the last frame; resetting to 0 and
  // showing again returns the picture to the first frame.
  setPullingPercent(0);
  showFrames();
  if (ScrollView* scroll = scrollView()) scroll->setRefreshInset(0, scroll->refreshBottom_);
}

void RefreshHeader::placeInScrollView() {
  ScrollView* scroll = scrollView();
  if (!scroll) return;
  // Placed just above the content's origin, so it only appears when the content is pulled down
  // past its top.
  setFrame(Rect(0, -kHeight, scroll->bounds().width(), kHeight));
}

void RefreshHeader::scrollViewOffsetDidChange() {
  ScrollView* scroll = scrollView();
  if (!scroll || isRefreshing()) return;
  const double offset = scroll->contentOffset().y;
  // This is the offset at which the header's bottom edge meets the top of the visible area.
  const double happen = -scroll->contentInset().top;
  if (offset > happen) {
    // Reset only once, so ordinary scrolling does not redo the frames on every offset change.
    if (pullingPercent() != 0) {
      setPullingPercent(0);
      showFrames();
    }
    return;
  }
  // With a top inset of 64 and an offset of −91, the pull is 27 / 54 = 0.5.
  setPullingPercent((happen - offset) / kHeight);
  // Fully in view 54 points further, at −118 in that example; the switch happens only under a
  // finger.
  const double pullingAt = happen - kHeight;
  if (scroll->isDragging()) {
    if (state() == State::Idle && offset < pullingAt) {
      setState(State::Pulling);
    } else if (state() == State::Pulling && offset >= pullingAt) {
      setState(State::Idle);
    }
  }
  // The frames are redone on each change, so the idle frame tracks the pull.
  showFrames();
}

void RefreshHeader::scrollViewDidEndDragging() {
  if (state() == State::Pulling) beginRefreshing();
}

void RefreshHeader::layoutSubviews() {
  const Rect b = bounds();
  const bool stateShown = !stateLabel_->isHidden();
  const bool timeShown = !timeLabel_->isHidden();
  // With both labels shown they split the height; otherwise each takes the whole strip, and only
  // the visible one matters.
  if (stateShown && timeShown) {
    stateLabel_->setFrame(Rect(0, 0, b.width(), b.height() / 2));
    timeLabel_->setFrame(Rect(0, b.height() / 2, b.width(), b.height() / 2));
  } else {
    stateLabel_->setFrame(Rect(0, 0, b.width(), b.height()));
    timeLabel_->setFrame(Rect(0, 0, b.width(), b.height()));
  }
  // The picture (or the arrow and spinner) sits left of the text, or in the middle without it.
  double textWidth = 0;
  if (stateShown) textWidth = std::max(textWidth, text::sizeWithFont(stateLabel_->text(), stateLabel_->font()).width);
  if (timeShown) textWidth = std::max(textWidth, text::sizeWithFont(timeLabel_->text(), timeLabel_->font()).width);
  // The picture's centre sits 30 points left of the widest text; with a width of 320 and text 160
  // wide it is at 50, and the image view spans 20 to 80.
  const double centerX = (stateShown || timeShown) ? b.width() / 2 - textWidth / 2 - 30 : b.width() / 2;
  gifView_->setFrame(Rect(centerX - 30, 0, 60, b.height()));
  const Size s = spinner_->bounds().size;
  const Rect before = spinner_->frame();
  spinner_->setFrame(Rect(centerX - s.width / 2, (b.height() - s.height) / 2, s.width, s.height));
  if (spinner_->frame() != before) layer()->setNeedsRedraw();  // the arrow goes with the spinner
}

// WillRefresh still paints the arrow; only Refreshing, or having any frames, hides it.
bool RefreshHeader::paintsContent() const { return !hasImages() && state() != State::Refreshing; }

void RefreshHeader::paint(DrawingContext& context) const {
  if (!paintsContent()) return;
  const Rect spinner = spinner_->frame();
  // Points up while pulling and down while idle.
  drawArrow(context, spinner.center(), state() == State::Pulling, textColor());
}

}  // namespace kit
