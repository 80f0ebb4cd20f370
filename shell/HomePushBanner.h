#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace kit {
class Button;
class Label;
class Timer;
}  // namespace kit

// The in-app notification banner: a push's alert text slides in at the top of the window over
// whatever screen shows, hides by itself after a few seconds, and calls the one tap handler when
// tapped. A push that comes while it is up takes its place in the same banner, as on a phone. Each
// banner says on the log when it shows, takes a newer text and is gone (never the text: it is the
// user's). Used through class operations, as the home screen does; main thread.
class HomePushBanner : public kit::View {
public:
  using TapHandler = std::function<void(HomePushBanner& banner)>;
  static constexpr double kHeight = 64;
  static constexpr double kDisplaySeconds = 4.0;
  static constexpr double kSlideSeconds = 0.25;

  // Shows the text over the host (a window): in the banner up there now, if any and not leaving,
  // whose time starts again; else in a new banner that slides in.
  static std::shared_ptr<HomePushBanner> showWithText(const QString& text, const std::shared_ptr<kit::View>& host);
  // The handler a tap on any banner calls; a later call replaces it.
  static void setTapHandler(TapHandler handler);
  // Slides the banner out and removes it.
  static void dismiss(const std::shared_ptr<HomePushBanner>& banner);
  // Takes the banner away at once, also one sliding out, so that nothing of it shows or takes a
  // tap any more (the user it was for signed out).
  static void withdraw();
  // The banner up now, if any.
  [[nodiscard]] static std::shared_ptr<HomePushBanner> current();

  explicit HomePushBanner(const kit::Rect& frame);
  ~HomePushBanner() override;

  [[nodiscard]] QString text() const;
  [[nodiscard]] const std::shared_ptr<kit::Label>& textLabel() const { return label_; }

  // The area whose tap calls the handler: the whole banner.
  [[nodiscard]] const std::shared_ptr<kit::Button>& tapArea() const { return tapArea_; }

private:
  void slideOut();
  // Hides the banner kDisplaySeconds from now (from an earlier start no more).
  void startHideTimer();
  // Off the screen for good, if it is still on it.
  void takeAway();

  std::shared_ptr<kit::Label> label_;
  std::shared_ptr<kit::Button> tapArea_;
  std::shared_ptr<kit::Timer> hideTimer_;
  bool leaving_ = false;
};
