#pragma once

#include <map>
#include <memory>

#include "platform/ui/RefreshControl.h"

namespace kit {

class ActivityIndicatorView;
class Label;

// The load-more footer: a 44-point strip just after the content (or at the bottom of a short
// list) that comes into view when the list is dragged up past its end. Released once fully in
// view it refreshes and stays in view until endRefreshing; the wheel reaching the end starts it
// too. In the no-more-data state it shows its text and starts nothing. It shows an arrow, a
// spinner while refreshing and a state text.
class RefreshFooter : public RefreshControl {
public:
  static constexpr double kHeight = 44;

  explicit RefreshFooter(Action action = {});
  ~RefreshFooter() override;

  void setTitle(const QString& title, State state);
  [[nodiscard]] QString titleForState(State state) const;
  [[nodiscard]] const std::shared_ptr<Label>& stateLabel() const { return stateLabel_; }

  void beginRefreshing() override;
  void endRefreshing() override;
  // Ends refreshing and shows that nothing more can be loaded.
  void endRefreshingWithNoMoreData();
  // Leaves the no-more-data state.
  void resetNoMoreData();

  void layoutSubviews() override;
  void paint(DrawingContext& context) const override;
  [[nodiscard]] bool paintsContent() const override;

protected:
  void setState(State state) override;
  void placeInScrollView() override;
  void scrollViewOffsetDidChange() override;
  void scrollViewDidEndDragging() override;
  bool scrollViewWheeledToEnd() override;

private:
  // The top of the footer in content coordinates.
  [[nodiscard]] double footerTop() const;
  // The offset at which the footer starts to come into view.
  [[nodiscard]] double appearingOffset() const;

  std::map<State, QString> titles_;
  std::shared_ptr<Label> stateLabel_;
  std::shared_ptr<ActivityIndicatorView> spinner_;
};

}  // namespace kit
