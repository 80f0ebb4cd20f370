/*
 * Each show counts itself in shows_ and posts the view work to the main queue, holding the manager
 * and host weakly. The view work lays a back strip and a streak into the host, tagged kTag and
 * pinned by constraints, and records them as backView_ and frontView_. A delayed hide compares
 * shows_ so that it fires only if no show was asked for after it. hidePView posts the removal of
 * the tagged subviews from the host of the last back strip.
 */
#include "ui/LineProgressManager.h"

#include "Categories/UIView_LytConstraint.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Dispatch.h"
#include "ui/LineProgreesFrontView.h"

using namespace UIView_LytConstraint;

namespace {
kit::Color rgb(int r, int g, int b) { return kit::Color::fromRGBA(r / 255.0, g / 255.0, b / 255.0, 1.0); }
}  // namespace

LineProgressManager& LineProgressManager::sharedInstance() {
  // Made once, also when several threads ask first at the same time.
  static const std::shared_ptr<LineProgressManager> manager = std::make_shared<LineProgressManager>();
  return *manager;
}

LineProgressManager::LineProgressManager() { initialize(); }

void LineProgressManager::initialize() {
  // These are the defaults; calling initialize() again resets them.
  margin_ = 0;
  color_ = kit::Color::redColor();
  gradientColors_ = {kit::Color::fromWhite(0, 0.0),
                     kit::Color::fromWhite(0, 0.1),
                     kit::Color::fromWhite(0, 0.2),
                     kit::Color::fromWhite(0, 0.3),
                     rgb(147, 140, 115),
                     rgb(185, 162, 89),
                     rgb(226, 187, 65),
                     rgb(239, 195, 58),
                     rgb(254, 204, 54)};
  backColor_ = kit::Color::fromWhite(0, 0.4);
  // height_ sizes the initial frames of new views; layLine's constraints then set the height to
  // kLineHeight.
  height_ = 2.0;
}

void LineProgressManager::showProgressUponView(const std::shared_ptr<kit::View>& host) {
  showProgressUponView(host, 0);
}

void LineProgressManager::showProFromBackground(const std::shared_ptr<kit::View>& host) {
  // The count rises when the show is asked for, not when it runs, so a hide asked for earlier sees
  // the change.
  ++shows_;
  std::weak_ptr<kit::View> weakHost = host;
  MainThread::post(weak_from_this(), [weakHost](LineProgressManager& self) {
    // margin_ is read on the main queue, so this uses the margin of the last line actually laid.
    if (auto h = weakHost.lock()) self.layLine(h, self.margin_);
  });
}

void LineProgressManager::showProgressUponView(const std::shared_ptr<kit::View>& host, double margin) {
  ++shows_;
  std::weak_ptr<kit::View> weakHost = host;
  MainThread::post(weak_from_this(), [weakHost, margin](LineProgressManager& self) {
    // A host that is gone before the work runs gets nothing.
    if (auto h = weakHost.lock()) self.layLine(h, margin);
  });
}

void LineProgressManager::layLine(const std::shared_ptr<kit::View>& host, double margin) {
  margin_ = margin;
  // Earlier lines stay where they were laid; only the views recorded here are tracked.
  backView_ = getBackViewWithFrame(host->frame());
  frontView_ = getFrontViewWithFrame(host->frame());
  host->addSubview(backView_);
  host->addSubview(frontView_);
  // Both views are handled as plain views so the same constraints apply to each.
  for (const std::shared_ptr<kit::View> line : {backView_, std::shared_ptr<kit::View>(frontView_)}) {
    line->setTranslatesAutoresizingMaskIntoConstraints(false);
    (void)lyt_alignLeftToParent(line);
    (void)lyt_alignTopToParentWithMargin(line, margin);
    (void)lyt_alignRightToParent(line);
    (void)lyt_setHeight(line, kLineHeight);
  }
}

std::shared_ptr<kit::View> LineProgressManager::getBackViewWithFrame(const kit::Rect& frame) const {
  auto strip = std::make_shared<kit::View>(kit::Rect(0, 0, frame.width(), height_));
  strip->setTag(kTag);
  strip->setBackgroundColor(backColor_);
  return strip;
}

std::shared_ptr<LineProgreesFrontView> LineProgressManager::getFrontViewWithFrame(const kit::Rect& frame) const {
  auto streak = LineProgreesFrontView::make(kit::Rect(0, 0, frame.width(), height_));
  streak->setTag(kTag);
  return streak;
}

void LineProgressManager::hideProgressView() {
  std::weak_ptr<LineProgressManager> weak = weak_from_this();
  // For example, shows_ is 3 when the hide is asked for; a show one second later makes it 4, so
  // after 2 s the check fails and the line stays.
  kit::after(2.0, [weak, asked = shows_.load()] {
    auto self = weak.lock();
    if (self && self->shows_.load() == asked) self->hidePView();
  });
}

void LineProgressManager::hidePView() {
  MainThread::post(weak_from_this(), [](LineProgressManager& self) {
    if (!self.backView_) return;
    const auto host = self.backView_->superview();
    if (!host) return;
    // The subview list is copied because removing views changes it.
    for (const auto& subview : std::vector<std::shared_ptr<kit::View>>(host->subviews())) {
      if (subview->tag() == kTag) subview->removeFromSuperview();
    }
  });
}

// True while the last streak is still in a view.
bool LineProgressManager::isAnimate() const { return frontView_ && frontView_->superview(); }
