#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

namespace kit {
class DynamicAnimation;
class GestureRecognizer;
}  // namespace kit

// A floating button at the right end of a strip: folded it is a 38-point arrow tab; a tap
// unfolds it over the strip into a yellow pill with a round picture and a title. A tap on the
// picture folds it, a tap on the title reports a selection. It can be dragged up and down, glides
// with the finger's speed when let go and springs back to rest on the screen. Presses shrink it
// slightly and release it with a spring. Main thread.
class SlidePopMenuView : public kit::Control {
  struct Key {
    explicit Key() = default;
  };

public:
  static constexpr double kFoldWidth = 38;
  static constexpr double kFoldHeight = 52;
  // Told (1, false) for a selection and (0, fold state) when a fold or unfold has finished.
  using TapBlock = std::function<void(long kind, bool folded)>;

  SlidePopMenuView(Key, const kit::Rect& frame);
  ~SlidePopMenuView() override;
  // Folded at the right end of the frame, gestures installed.
  [[nodiscard]] static std::shared_ptr<SlidePopMenuView> make(const kit::Rect& frame);

  // Keeps the title; the unfolded face's picture is always the "unfoldcircle" image.
  void fillMenuWithImg(const kit::Image& image, const QString& title);
  void drawRect(kit::DrawingContext& context, const kit::Rect& rect) override;

  // --- Gestures ---
  void tap(kit::GestureRecognizer& recognizer);
  void handlePan(kit::GestureRecognizer& recognizer);
  // Animates the frame to the rectangle and redraws the face for the new state.
  void transformToRect(const kit::Rect& rect);
  void scaleToSmall();
  void scaleAnimation();
  void scaleToDefault();
  void touchupInside() { scaleAnimation(); }

  [[nodiscard]] const kit::Rect& ori_Rect() const { return oriRect_; }
  [[nodiscard]] const kit::Rect& fold_rect() const { return foldRect_; }
  [[nodiscard]] bool isfold() const { return isfold_; }
  [[nodiscard]] const QString& titleString() const { return titleString_; }
  [[nodiscard]] const TapBlock& tapBlock() const { return tapBlock_; }
  void setTapBlock(TapBlock block) { tapBlock_ = std::move(block); }

private:
  void initial();
  void addGestue();
  void drawBackGround(kit::DrawingContext& context, const kit::Rect& rect);
  void drawImg(const kit::Rect& rect);
  void drawString(const kit::Rect& rect);
  void drawSorrow(const kit::Rect& rect);
  // The decay's first frame hands the glide to a spring towards the resting place.
  void glideApplied(kit::DynamicAnimation& animation);

  kit::Rect oriRect_;
  kit::Rect foldRect_;
  bool isfold_ = true;
  kit::Image img_;
  QString titleString_;
  TapBlock tapBlock_;
};
