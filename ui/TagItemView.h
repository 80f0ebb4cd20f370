#pragma once

#include <QString>

#include <memory>

#include "platform/ui/View.h"
#include "ui/TagColorSet.h"
#include "ui/TagItemViewDelegate.h"

namespace kit {
class Button;
class GestureRecognizer;
class Label;
}  // namespace kit

// One tag chip of a tag view: a bordered title label that reports taps, and, when long press is
// permitted, a bordered delete segment after it, shown while the chip wobbles. Main thread.
class TagItemView : public kit::View {
  struct Key {
    explicit Key() = default;
  };

public:
  // Interactive, not wobbling, long press not permitted, a single-tap recogniser.
  // Made only through the class's factory, which finishes the set-up.
  TagItemView(Key, const kit::Rect& frame);
  static std::shared_ptr<TagItemView> make(const kit::Rect& frame);

  // Builds the title (15-point system font, centred, any number of lines) and colours the chip;
  // the width becomes the title's width within 100 points, plus 2, plus 23 for the delete
  // button when long press is permitted. The height stays.
  void setTitle(const QString& title, const TagColorSet& colors);

  [[nodiscard]] std::shared_ptr<TagItemViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TagItemViewDelegate> delegate) { delegate_ = std::move(delegate); }
  [[nodiscard]] bool permitLongPress() const { return permitLongPress_; }
  void setPermitLongPress(bool permit) { permitLongPress_ = permit; }
  [[nodiscard]] bool shaked() const { return shaked_; }

  // Shows the delete segment and wobbles without end (the "shakeAnimation" transform animation).
  void shake();
  // Stops wobbling and hides the delete segment.
  void stopShake();

  // --- Handlers ---
  void tap(kit::GestureRecognizer* recognizer);
  void longPress(kit::GestureRecognizer* recognizer);
  void deleteItem();

  // Red, green and blue of the colour as an 8-bit bitmap of it holds them, each out of 1.
  static void getRGBComponents(float components[3], const kit::Color& color);

  // --- Parts ---
  [[nodiscard]] const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& deleteButton() const { return deleteButton_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& deleteSegment() const { return deleteSegment_; }

  static constexpr double kDeleteRoom = 23;
  static constexpr double kTitleMaxWidth = 100;

private:
  std::weak_ptr<TagItemViewDelegate> delegate_;
  bool shaked_ = false;
  bool permitLongPress_ = false;
  std::shared_ptr<kit::Label> titleLabel_;
  std::shared_ptr<kit::Button> deleteButton_;
  std::shared_ptr<kit::Label> deleteSegment_;
};
