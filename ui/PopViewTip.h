#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace kit {
class GestureRecognizer;
class ImageView;
class Label;
class Timer;
}  // namespace kit

// A timed tip over a host view: a grey shade and the picture "iosbg" with a red title, grown in
// by a three-stage scale animation, that closes itself after a number of seconds (the first
// second counts at once) or at a tap anywhere. One shared instance; a new show starts afresh.
// Main thread.
class PopViewTip : public kit::View {
public:
  using Callback = std::function<void(PopViewTip& tip)>;

  [[nodiscard]] static PopViewTip& shareInstance();
  explicit PopViewTip(const kit::Rect& frame = kit::Rect());
  ~PopViewTip() override;

  // Shows the tip for `seconds` (the message and the display callback are not used).
  void initPopViewTipInView(const std::shared_ptr<kit::View>& host, std::int64_t seconds, const QString& title,
                            const QString& message, Callback onDisplay, Callback onTap);
  // A repeating timer of the interval on the main run loop, fired once at once.
  void StartTime(std::int64_t seconds);
  // One tick: the count goes up; at the total the timer stops and the tip goes.
  void timerFired();
  void close();
  void backTaped();
  // Closes, then the tap callback (no touch reaches it: the picture takes none).
  void imageTaped();

  [[nodiscard]] std::int64_t totalTime() const { return totalTime_; }
  [[nodiscard]] std::int64_t currentTime() const { return currentTime_; }
  [[nodiscard]] const std::shared_ptr<kit::Timer>& timer() const { return timer_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& picture() const { return picture_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
  [[nodiscard]] const Callback& onTap() const { return onTap_; }
  void setOnTap(Callback onTap) { onTap_ = std::move(onTap); }

private:
  void stopTimer();
  void grow();

  std::int64_t totalTime_ = 0;
  std::int64_t currentTime_ = 0;
  std::shared_ptr<kit::Timer> timer_;
  std::shared_ptr<kit::ImageView> picture_;
  std::shared_ptr<kit::Label> titleLabel_;
  Callback onTap_;
  bool tapInstalled_ = false;
};
