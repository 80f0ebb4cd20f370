#pragma once

#include <QDateTime>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/RefreshControl.h"

namespace kit {

class ActivityIndicatorView;
class ImageView;
class Label;

// The pull-to-refresh header: a 54-point strip above the content. Pulled down past its height
// it says "松开立即刷新"; released there it refreshes, keeping itself in view, until
// endRefreshing. It shows a state text and the time of the last refresh (kept in the user
// defaults under a key), and either an arrow and a spinner or, when images are given for the
// states, a frame animation: while idle the frame follows how far it is pulled, while pulling
// and refreshing the frames play.
class RefreshHeader : public RefreshControl {
public:
  static constexpr double kHeight = 54;

  explicit RefreshHeader(Action action = {});
  ~RefreshHeader() override;

  void setTitle(const QString& title, State state);
  [[nodiscard]] QString titleForState(State state) const;
  [[nodiscard]] const std::shared_ptr<Label>& stateLabel() const { return stateLabel_; }
  [[nodiscard]] const std::shared_ptr<Label>& lastUpdatedTimeLabel() const { return timeLabel_; }
  [[nodiscard]] const QString& lastUpdatedTimeKey() const { return timeKey_; }
  void setLastUpdatedTimeKey(const QString& key);
  [[nodiscard]] std::optional<QDateTime> lastUpdatedTime() const;

  // Frames for a state; the duration of one round defaults to a tenth of a second per frame.
  void setImages(std::vector<Image> images, State state);
  void setImages(std::vector<Image> images, double duration, State state);
  [[nodiscard]] const std::shared_ptr<ImageView>& gifView() const { return gifView_; }

  void beginRefreshing() override;
  void endRefreshing() override;

  void layoutSubviews() override;
  void paint(DrawingContext& context) const override;
  [[nodiscard]] bool paintsContent() const override;

protected:
  void setState(State state) override;
  void placeInScrollView() override;
  void scrollViewOffsetDidChange() override;
  void scrollViewDidEndDragging() override;

private:
  struct Frames {
    std::vector<Image> images;
    double duration = 0;
  };
  [[nodiscard]] bool hasImages() const { return !frames_.empty(); }
  void showFrames();
  void updateTimeLabel();

  std::map<State, QString> titles_;
  std::map<State, Frames> frames_;
  QString timeKey_;
  std::shared_ptr<Label> stateLabel_;
  std::shared_ptr<Label> timeLabel_;
  std::shared_ptr<ImageView> gifView_;
  std::shared_ptr<ActivityIndicatorView> spinner_;
};

}  // namespace kit
