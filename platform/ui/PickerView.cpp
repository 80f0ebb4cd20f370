/*
 * Turns the data source's and delegate's answers into one Wheel record per component, holding its
 * rows, height, width, selection, fractional position and a cache of laid-out titles; most public
 * calls run ensureLoaded first, so loading waits for first use. Drags, taps and wheel events all
 * turn a wheel through turnTo, which either jumps or starts an eased turn driven by one shared
 * frame link. tick advances every moving wheel and calls settled as each one finishes, and settled
 * alone tells the delegate, and only for turns that asked for it. Painting maps each row's
 * distance from the position onto a half drum.
 */
#include "platform/ui/PickerView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/WheelEvent.h"

namespace kit {

namespace {

constexpr double kMargin = 10;
constexpr double kComponentSpacing = 5;
// Seconds from a turn's start to its end; tick ends the turn when progress reaches 1.
constexpr double kTurnDuration = 0.3;
// How far (in seconds of its speed) a flicked wheel carries on.
constexpr double kFlickCarry = 0.15;

// A run of touchpad steps ends when none came for this long.
constexpr double kWheelRunGap = 0.25;

// Cubic ease-out, fast at first and slowing to rest: p = 0.5 already covers 1 - 0.125 = 0.875 of
// the way.
double easeOut(double p) { return 1 - std::pow(1 - p, 3); }

}  // namespace

PickerView::PickerView(const Rect& frame) : View(frame) {
  setClipsToBounds(true);
  // The handler captures nothing and finds the picker through the recognizer's view; on any other
  // kind of view the cast fails and nothing happens.
  pan_ = std::make_shared<PanGestureRecognizer>([](GestureRecognizer& g) {
    if (auto* picker = dynamic_cast<PickerView*>(g.view())) picker->handlePan();
  });
  addGestureRecognizer(pan_);
  tap_ = std::make_shared<TapGestureRecognizer>([](GestureRecognizer& g) {
    if (auto* picker = dynamic_cast<PickerView*>(g.view())) picker->handleTap();
  });
  addGestureRecognizer(tap_);
}

PickerView::~PickerView() {
  // The link's callback captures this, so it is stopped before the view goes.
  if (link_) link_->invalidate();
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  // The next query or paint then reloads everything from the new source.
  loaded_ = false;
  layer()->setNeedsRedraw();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> delegate) {
  delegate_ = std::move(delegate);
  loaded_ = false;
  layer()->setNeedsRedraw();
}

// --- Data ---

void PickerView::ensureLoaded() {
  if (!loaded_) reloadAllComponents();
}

void PickerView::reloadAllComponents() {
  loaded_ = true;
  // Recorded so that layoutSubviews can tell when the widths must be shared out again.
  loadedWidth_ = bounds().width();
  const auto ds = dataSource();
  const long count = ds ? std::max(0L, ds->numberOfComponents(*this)) : 0;
  // resize keeps existing Wheel records, so their selections survive the reload and loadComponent
  // clamps them.
  wheels_.resize(size_t(count));
  for (long c = 0; c < count; ++c) loadComponent(c);
  layer()->setNeedsRedraw();
}

void PickerView::reloadComponent(long component) {
  ensureLoaded();
  if (component < 0 || component >= long(wheels_.size())) return;
  loadComponent(component);
  layer()->setNeedsRedraw();
}

void PickerView::loadComponent(long c) {
  const auto ds = dataSource();
  const auto dl = delegate();
  Wheel& w = wheels_[size_t(c)];
  w.rows = ds ? std::max(0L, ds->numberOfRows(*this, c)) : 0;
  w.rowHeight = dl ? dl->rowHeightForComponent(*this, c).value_or(kDefaultRowHeight) : kDefaultRowHeight;
  if (w.rowHeight <= 0) w.rowHeight = kDefaultRowHeight;
  w.titleWidth.reset();
  if (const auto box = dl ? dl->titleBoxSizeForComponent(*this, c) : std::nullopt; box && box->width > 0) {
    w.titleWidth = box->width;
  }
  w.titles.clear();
  if (w.rows == 0) {
    w.selected = -1;
    w.position = 0;
  } else {
    // The selection is kept where it still names a row.
    w.selected = std::clamp(w.selected, 0L, w.rows - 1);
    // A wheel that is turning keeps its animated position; only a resting wheel jumps to its
    // selection.
    if (!w.moving) w.position = double(w.selected);
    // Keeps a turn under way from ending past the new last row.
    w.to = std::clamp(w.to, 0.0, double(w.rows - 1));
  }
  // Widths: the delegate's, the rest shared equally.
  const size_t n = wheels_.size();
  // Every component's width is recomputed here, not just component c's.
  double fixed = 0;
  size_t free = 0;
  std::vector<std::optional<double>> asked(n);
  for (size_t i = 0; i < n; ++i) {
    if (dl) asked[i] = dl->widthForComponent(*this, long(i));
    if (asked[i]) {
      fixed += *asked[i];
    } else {
      ++free;
    }
  }
  const double available = bounds().width() - 2 * kMargin - kComponentSpacing * double(n > 0 ? n - 1 : 0);
  // E.g. width 320 with three components and none asked: available = 320 - 20 - 10 = 290, each
  // gets 96.67; if one asks 100, the other two get (290 - 100) / 2 = 95. Asked widths beyond the
  // space leave the others at 0.
  const double share = free ? std::max(0.0, (available - fixed) / double(free)) : 0;
  for (size_t i = 0; i < n; ++i) wheels_[i].width = asked[i].value_or(share);
}

long PickerView::numberOfComponents() {
  ensureLoaded();
  return long(wheels_.size());
}

long PickerView::numberOfRowsInComponent(long component) {
  ensureLoaded();
  return component >= 0 && component < long(wheels_.size()) ? wheels_[size_t(component)].rows : 0;
}

long PickerView::selectedRowInComponent(long component) {
  ensureLoaded();
  return component >= 0 && component < long(wheels_.size()) ? wheels_[size_t(component)].selected : -1;
}

double PickerView::wheelPosition(long component) {
  ensureLoaded();
  return component >= 0 && component < long(wheels_.size()) ? wheels_[size_t(component)].position : 0;
}

bool PickerView::isTurning() const {
  // A wheel held by a finger counts as turning even when it is not animating.
  return std::any_of(wheels_.begin(), wheels_.end(), [](const Wheel& w) { return w.moving; }) || dragged_ >= 0;
}

void PickerView::selectRow(long row, long component, bool animated) {
  ensureLoaded();
  if (component < 0 || component >= long(wheels_.size())) return;
  Wheel& w = wheels_[size_t(component)];
  if (w.rows == 0) return;
  row = std::clamp(row, 0L, w.rows - 1);
  // The selection changes at once, before any animation ends, and turnTo is told not to report it.
  w.selected = row;
  turnTo(component, row, animated, false);
}

// --- Geometry ---

Rect PickerView::rectForComponent(long component) {
  ensureLoaded();
  double x = kMargin;
  for (long c = 0; c < long(wheels_.size()); ++c) {
    // Components are laid from the left margin with spacing between, as paint lays them; an index
    // out of range yields an empty Rect.
    if (c == component) return Rect(x, 0, wheels_[size_t(c)].width, bounds().height());
    x += wheels_[size_t(c)].width + kComponentSpacing;
  }
  return Rect();
}

double PickerView::rowHeightForComponent(long component) {
  ensureLoaded();
  return component >= 0 && component < long(wheels_.size()) ? wheels_[size_t(component)].rowHeight : kDefaultRowHeight;
}

Rect PickerView::selectionBand() {
  ensureLoaded();
  // Every component's band uses the first wheel's row height.
  const double h = wheels_.empty() ? kDefaultRowHeight : wheels_.front().rowHeight;
  return Rect(0, (bounds().height() - h) / 2, bounds().width(), h);
}

long PickerView::componentAt(double x) {
  for (long c = 0; c < long(wheels_.size()); ++c) {
    const Rect r = rectForComponent(c);
    // Each component's hit range reaches half the spacing into both gaps, so a gap is split
    // between its neighbours.
    if (x >= r.x() - kComponentSpacing / 2 && x < r.maxX() + kComponentSpacing / 2) return c;
  }
  if (wheels_.empty()) return -1;
  // Points outside all ranges go to the nearest end: left of the margin to the first, anything
  // else to the last.
  return x < kMargin ? 0 : long(wheels_.size()) - 1;
}

Size PickerView::sizeThatFits(Size size) const { return Size(size.width > 0 ? size.width : 320, 216); }

void PickerView::layoutSubviews() {
  // Component widths share the width out: a new width shares it again.
  if (loaded_ && bounds().width() != loadedWidth_) reloadAllComponents();
}

// --- Turning ---

void PickerView::turnTo(long component, long row, bool animated, bool tellDelegate) {
  Wheel& w = wheels_[size_t(component)];
  // An unanimated turn, or one to where the wheel already is, jumps at once instead of running an
  // empty animation.
  if (!animated || std::abs(w.position - double(row)) < 1e-9) {
    w.moving = false;
    w.position = double(row);
    layer()->setNeedsRedraw();
    if (tellDelegate) {
      // to is set so that settled reads the row it reports.
      w.to = double(row);
      w.tellDelegate = true;
      settled(component);
    }
    return;
  }
  w.moving = true;
  w.from = w.position;
  w.to = double(row);
  w.start = RunLoop::main().now();
  w.tellDelegate = tellDelegate;
  // One link serves every moving wheel; it is made on the first turn and dropped by tick when none
  // is left.
  if (!link_) link_ = AnimationEngine::shared().addFrameLink([this](double) { tick(); });
  AnimationEngine::shared().requestFrameAfter(kTurnDuration);
}

void PickerView::tick() {
  const double now = RunLoop::main().now();
  bool any = false;
  std::vector<long> done;
  for (long c = 0; c < long(wheels_.size()); ++c) {
    Wheel& w = wheels_[size_t(c)];
    if (!w.moving) continue;
    const double p = AnimationEngine::timedProgress(w.start, kTurnDuration, now);
    w.position = w.from + (w.to - w.from) * easeOut(p);
    if (p >= 1) {
      w.moving = false;
      w.position = w.to;
      // Finished wheels are settled only after the loop and after the link is dropped, so a
      // delegate that starts a new turn from didSelectRow gets a fresh link.
      done.push_back(c);
    } else {
      any = true;
    }
  }
  layer()->setNeedsRedraw();
  if (!any && link_) {
    link_->invalidate();
    link_.reset();
  }
  // Holds a shared reference to the view while delegates are called.
  const auto keep = sharedView();
  for (long c : done) settled(c);
}

void PickerView::settled(long component) {
  if (component >= long(wheels_.size())) return;
  Wheel& w = wheels_[size_t(component)];
  if (!w.tellDelegate) return;
  w.tellDelegate = false;
  const long row = long(std::lround(w.to));
  // E.g. selected 3 and the turn lands on 3: no delegate call.
  const bool changed = row != w.selected;
  w.selected = row;
  if (!changed) return;
  if (const auto dl = delegate()) dl->didSelectRow(*this, row, component);
}

void PickerView::handlePan() {
  const auto keep = sharedView();
  switch (pan_->state()) {
    case GestureRecognizer::State::Began: {
      ensureLoaded();
      // The wheel under the point where the finger went down.
      const Point down = pan_->locationInView(this) - pan_->translationInView(this);
      dragged_ = componentAt(down.x);
      if (dragged_ < 0 || wheels_[size_t(dragged_)].rows == 0) {
        dragged_ = -1;
        return;
      }
      Wheel& w = wheels_[size_t(dragged_)];
      w.moving = false;
      w.tellDelegate = false;
      dragStart_ = w.position;
      // Falls through so the movement made before recognition is applied at once.
      [[fallthrough]];
    }
    case GestureRecognizer::State::Changed: {
      if (dragged_ < 0) return;
      Wheel& w = wheels_[size_t(dragged_)];
      // Dragging up (negative y) raises the position: with 32-point rows, a 64-point drag up from
      // row 2 reaches row 4.
      const double raw = dragStart_ - pan_->translationInView(this).y / w.rowHeight;
      // Lets the wheel overrun either end by half a row.
      w.position = std::clamp(raw, -0.5, double(w.rows) - 0.5);
      layer()->setNeedsRedraw();
      break;
    }
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled: {
      if (dragged_ < 0) return;
      const long c = dragged_;
      dragged_ = -1;
      Wheel& w = wheels_[size_t(c)];
      const double velocity = pan_->state() == GestureRecognizer::State::Ended ? pan_->velocityInView(this).y : 0;
      // A flick carries on: an upward velocity of -640 points per second with 32-point rows adds
      // 640 / 32 * 0.15 = 3 rows. A cancelled pan uses no velocity and just rounds.
      const double projected = w.position - velocity / w.rowHeight * kFlickCarry;
      const long row = std::clamp(long(std::lround(projected)), 0L, w.rows - 1);
      turnTo(c, row, true, true);
      break;
    }
    default: break;
  }
}

Point PickerView::scrollWheel(const WheelEvent& event) {
  // The returned point is the delta left unused; a zero y is passed back whole.
  if (event.delta.y == 0) return event.delta;
  // A finger on a wheel holds it.
  if (dragged_ >= 0) return Point(event.delta.x, 0);
  ensureLoaded();
  const long c = componentAt(convertPointFrom(event.location, nullptr).x);
  if (c < 0 || wheels_[size_t(c)].rows == 0) return event.delta;
  const auto keep = sharedView();
  Wheel& w = wheels_[size_t(c)];
  const double now = RunLoop::main().now();
  const double direction = event.delta.y > 0 ? 1 : -1;
  // A touchpad run starts over when the wheel changes, after a 0.25-second gap, or when the
  // direction reverses.
  if (c != wheelComponent_ || now - wheelLastTime_ > kWheelRunGap || wheelGathered_ * direction < 0) {
    wheelGathered_ = 0;
  }
  wheelComponent_ = c;
  wheelLastTime_ = now;
  // On from the row a turn under way heads for.
  const long from = std::clamp(long(std::lround(w.moving ? w.to : w.position)), 0L, w.rows - 1);
  // At the end in that direction the delta is returned unused.
  if ((direction > 0 && from >= w.rows - 1) || (direction < 0 && from <= 0)) {
    // No row further that way: the wheel goes on.
    wheelGathered_ = 0;
    return event.delta;
  }
  long rows = 1;
  if (event.continuous) {
    wheelGathered_ += event.delta.y;
    // Whole rows are taken and the remainder kept: with 32-point rows, steps of 20 then 20 turn
    // nothing, then one row, leaving 8 gathered. A notched mouse wheel turns one row per event.
    rows = long(std::abs(wheelGathered_) / w.rowHeight);
    wheelGathered_ -= direction * double(rows) * w.rowHeight;
  }
  if (rows > 0) turnTo(c, std::clamp(from + long(direction) * rows, 0L, w.rows - 1), true, true);
  return Point(event.delta.x, 0);
}

void PickerView::handleTap() {
  ensureLoaded();
  const Point p = tap_->locationInView(this);
  const long c = componentAt(p.x);
  if (c < 0) return;
  Wheel& w = wheels_[size_t(c)];
  if (w.rows == 0) return;
  // Undo the drum's perspective to find the row under the finger.
  const double radius = bounds().height() / 2;
  // The inverse of paint's placement y = cy + radius * sin(angle): the tap's offset as a fraction
  // of the radius gives the angle, and the arc length over the row height gives rows. With height
  // 216, a tap 54 points below the middle gives asin(0.5) * 108 / 32 ≈ 1.77 rows.
  const double dy = std::clamp((p.y - bounds().height() / 2) / radius, -1.0, 1.0);
  const double rowsAway = std::asin(dy) * radius / w.rowHeight;
  const long row = std::clamp(long(std::lround(w.position + rowsAway)), 0L, w.rows - 1);
  // A tap on the selected row at rest does nothing.
  if (row == w.selected && !w.moving) return;
  turnTo(c, row, true, true);
}

// --- Drawing ---

const TextLayout& PickerView::titleLayout(long component, long row) const {
  const Wheel& w = wheels_[size_t(component)];
  auto it = w.titles.find(row);
  if (it != w.titles.end()) return it->second;
  // Titles are cached per row in a mutable map, and the delegate takes a non-const picker, hence
  // the cast; loadComponent clears the cache.
  auto& self = const_cast<PickerView&>(*this);
  TextStyle style;
  style.font = Font::systemFont(20);
  style.color = Color::blackColor();
  style.alignment = TextAlignment::Center;
  style.lineBreakMode = LineBreakMode::TruncatingTail;
  TextLayout::Constraints limits;
  limits.width = w.titleWidth.value_or(w.width);
  limits.maxLines = 1;
  // Without a delegate the row gets an empty layout.
  TextLayout layout;
  if (const auto dl = delegate()) {
    if (const auto attributed = dl->attributedTitleForRow(self, row, component)) {
      layout = TextLayout(*attributed, style, limits);
    } else {
      layout = TextLayout(dl->titleForRow(self, row, component), style, limits);
    }
  }
  return w.titles.emplace(row, std::move(layout)).first->second;
}

void PickerView::paint(DrawingContext& context) const {
  auto& self = const_cast<PickerView&>(*this);
  self.ensureLoaded();
  const Rect b = bounds();
  const double radius = b.height() / 2;
  const double cy = b.height() / 2;
  QPainter& painter = context.painter();
  double x = kMargin;
  for (long c = 0; c < long(wheels_.size()); ++c) {
    const Wheel& w = wheels_[size_t(c)];
    // Rows within a quarter turn are visible: with height 216 and 32-point rows, pi / 2 * 108 / 32
    // ≈ 5.3 rows each side of the position.
    const double reach = std::numbers::pi / 2 * radius / w.rowHeight;
    const long first = std::max(0L, long(std::floor(w.position - reach)));
    const long last = std::min(w.rows - 1, long(std::ceil(w.position + reach)));
    for (long r = first; r <= last; ++r) {
      const double angle = (double(r) - w.position) * w.rowHeight / radius;
      if (std::abs(angle) >= std::numbers::pi / 2) continue;
      const double squeeze = std::cos(angle);
      const TextLayout& title = titleLayout(c, r);
      const double h = title.size().height;
      painter.save();
      painter.translate(x, cy + radius * std::sin(angle));
      painter.scale(1, squeeze);
      // Opacity runs from full in the middle down to a quarter at the drum's edge.
      painter.setOpacity(painter.opacity() * (0.25 + 0.75 * squeeze * squeeze));
      // A title box lies centred in the component, as a row view of its size would.
      const double boxWidth = w.titleWidth.value_or(w.width);
      title.draw(painter, Rect((w.width - boxWidth) / 2, -h / 2, boxWidth, h));
      painter.restore();
    }
    x += w.width + kComponentSpacing;
  }
  // The band of the selected rows.
  const double h = wheels_.empty() ? kDefaultRowHeight : wheels_.front().rowHeight;
  const Color line = Color::fromRGBA(200 / 255.0, 199 / 255.0, 204 / 255.0);
  // Half-point lines at the band's edges, matching selectionBand.
  context.fillRect(Rect(0, cy - h / 2, b.width(), 0.5), line);
  context.fillRect(Rect(0, cy + h / 2 - 0.5, b.width(), 0.5), line);
}

}  // namespace kit
