#pragma once

#include <functional>

#include "platform/ui/View.h"

namespace kit {

class ScrollView;

// The common part of the pull-to-refresh header and the load-more footer that a scroll view
// hosts in its slots: a strip outside the content that the user pulls into view and releases to
// start refreshing, with an action that asks for new data, and a way to end refreshing. The
// states carry the package's numbers (idle 1, pulling 2, refreshing 3, will-refresh 4, no more
// data 5).
class RefreshControl : public View {
public:
  enum class State { Idle = 1, Pulling = 2, Refreshing = 3, WillRefresh = 4, NoMoreData = 5 };
  using Action = std::function<void()>;

  [[nodiscard]] State state() const { return state_; }
  [[nodiscard]] bool isRefreshing() const { return state_ == State::Refreshing || state_ == State::WillRefresh; }
  void setRefreshingAction(Action action) { action_ = std::move(action); }
  // Shows the control refreshing (scrolling it into view when no finger holds the content) and
  // runs the action. Does nothing while it refreshes already.
  virtual void beginRefreshing() = 0;
  // Back to idle; the content gives up the room the control took while refreshing.
  virtual void endRefreshing();
  // How far the control has been pulled into view, 1.0 being its full height.
  [[nodiscard]] double pullingPercent() const { return pullingPercent_; }
  // The scroll view whose slot holds this control.
  [[nodiscard]] ScrollView* scrollView() const;

protected:
  RefreshControl(double height, Action action);
  // Subclasses show the state (texts, arrow, spinner, images).
  virtual void setState(State state);
  void setPullingPercent(double percent) { pullingPercent_ = percent; }
  void runAction();

  // Hooks the scroll view calls.
  virtual void placeInScrollView() = 0;
  virtual void scrollViewOffsetDidChange() = 0;
  virtual void scrollViewDidEndDragging() = 0;
  // The wheel brought the content down to its end, or on at it; true when the control starts
  // refreshing (and so takes the wheel).
  virtual bool scrollViewWheeledToEnd() { return false; }

  // An arrow pointing up or down, centred on a point.
  static void drawArrow(DrawingContext& context, Point center, bool pointingUp, const Color& color);

private:
  friend class ScrollView;
  State state_ = State::Idle;
  Action action_;
  double pullingPercent_ = 0;
};

}  // namespace kit
