#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "ui/CustomAlertViewDelegate.h"
#include "ui/PopupCardView.h"

namespace kit {
class Button;
class Label;
class Timer;
}  // namespace kit

// A full-screen pop-up over the dimmed window with a drawn card: a countdown card (a mascot and
// "N秒后返回首页", closing itself when the count runs out) or a message card (title, detail, a
// bulleted list and buttons). One shared instance serves every alert; each builder clears the
// previous content. Taps and the end of the countdown hide the card and report to the callback
// (and, for buttons, the delegate). Main thread.
class CustomAlertView : public PopupCardView {
  struct Key {
    explicit Key() = default;
  };

public:
  static constexpr double kCardWidth = 264;
  using ClickBlock = std::function<void(long index, const QString& title)>;

  CustomAlertView(Key, const kit::Rect& frame);
  // The one instance, with the main screen's frame, made on first use.
  [[nodiscard]] static std::shared_ptr<CustomAlertView> sharedInstance();

  // The countdown card on the shared instance (a negative count: no countdown); not shown.
  static std::shared_ptr<CustomAlertView> initWithTitle(const QString& title, double count,
                                                        const std::weak_ptr<CustomAlertViewDelegate>& delegate,
                                                        ClickBlock clickBlock);
  // The message card on the shared instance; the cancel title only decides whether the close
  // button shows. Not shown.
  static std::shared_ptr<CustomAlertView> initWithTitle(const QString& title, const QString& detail,
                                                        const QStringList& messages, ClickBlock clickBlock,
                                                        const QString& cancelButtonTitle,
                                                        const QStringList& otherButtonTitles);

  // Transition out, fade, removal, then the hidden card's callback with (0, ""). A card built
  // before then is not told; one shown before then stays, and the hidden card's callback is
  // told all the same.
  void hide() override;
  // The same without a callback.
  void hide2();
  void reset() override;

  // --- Handlers ---
  void btn(kit::Button& button);
  void closeBtn();
  void tap();
  void verifyTimerTick(kit::Timer& timer);
  // Sets the text and sizes the label to the whole lines it takes in its font.
  static void reSizeLabel(kit::Label& label, const QString& text);

  [[nodiscard]] std::shared_ptr<CustomAlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<CustomAlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
  [[nodiscard]] const ClickBlock& clickBlock() const { return clickBlock_; }
  void setClickBlock(ClickBlock block) { clickBlock_ = std::move(block); }
  [[nodiscard]] double countIntval() const { return countIntval_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& countLB() const { return countLB_; }
  [[nodiscard]] const std::shared_ptr<kit::Timer>& countTimer() const { return countTimer_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& closeButton() const { return closeButton_; }

private:
  // The common start of both builders: dimming, reset, a new card of the cursor's height.
  static std::shared_ptr<CustomAlertView> begin(double cursor);
  // Tells the callback of a tap, a close or the end of hiding.
  void report(long index, const QString& title);
  void addBackground(double rightCap);

  double countIntval_ = 0;
  std::shared_ptr<kit::Timer> countTimer_;
  std::shared_ptr<kit::Label> countLB_;
  std::weak_ptr<CustomAlertViewDelegate> delegate_;
  ClickBlock clickBlock_;
  std::shared_ptr<kit::Button> closeButton_;
};
