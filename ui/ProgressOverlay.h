#pragma once

#include <QString>

#include <cstdint>
#include <memory>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The progress and message overlay: it covers a view's bounds (taking the touches meant for
// that view while it shows) and puts a rounded dark box in the middle with a spinner, a custom
// view (a picture) or nothing, above a one-line label and a smaller multi-line details text.
// Texts are null for none. Hiding can wait for a delay on the run loop's clock; showing again
// cancels a hide that is still waiting or fading.
class ProgressOverlay : public kit::View {
public:
  enum class Mode { Indeterminate, CustomView, Text };

  // Covers the host's bounds; the caller adds it to the host.
  explicit ProgressOverlay(const kit::View& host);

  // The top-most overlay among the view's direct subviews, or none.
  [[nodiscard]] static std::shared_ptr<ProgressOverlay> overlayForView(const kit::View& view);

  // --- Content ---
  [[nodiscard]] Mode mode() const { return mode_; }
  void setMode(Mode mode);
  [[nodiscard]] QString labelText() const { return labelText_; }
  void setLabelText(const QString& text);
  [[nodiscard]] QString detailsText() const { return detailsText_; }
  void setDetailsText(const QString& text);
  // Shown in the CustomView mode (sized to fit).
  [[nodiscard]] const std::shared_ptr<kit::View>& customView() const { return customView_; }
  void setCustomView(std::shared_ptr<kit::View> view);
  // When set, the overlay leaves its superview once it is hidden.
  [[nodiscard]] bool removeFromSuperViewOnHide() const { return removeOnHide_; }
  void setRemoveFromSuperViewOnHide(bool on) { removeOnHide_ = on; }

  // --- Showing and hiding ---
  void show(bool animated);
  void hide(bool animated);
  // Hides once the run loop's clock has moved on by the delay, unless shown again before.
  void hide(bool animated, double delay);
  // Shown, or on its way in; false from the moment a hide starts.
  [[nodiscard]] bool isShowing() const { return state_ == State::Showing; }
  [[nodiscard]] bool hasPendingHide() const { return pendingHide_; }

  // --- Parts (drawing and tests) ---
  [[nodiscard]] const std::shared_ptr<kit::View>& box() const { return box_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& label() const { return label_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& detailsLabel() const { return detailsLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::ActivityIndicatorView>& indicator() const { return indicator_; }

  void layoutSubviews() override;

private:
  enum class State { Hidden, Showing, Hiding };
  void contentChanged();
  void finishHiding();

  Mode mode_ = Mode::Indeterminate;
  QString labelText_;
  QString detailsText_;
  std::shared_ptr<kit::View> box_;
  std::shared_ptr<kit::Label> label_;
  std::shared_ptr<kit::Label> detailsLabel_;
  std::shared_ptr<kit::ActivityIndicatorView> indicator_;
  std::shared_ptr<kit::View> customView_;
  bool removeOnHide_ = false;
  bool pendingHide_ = false;
  State state_ = State::Hidden;
  // Moves on with every show and hide, so a delayed or fading hide knows it was overtaken.
  std::uint64_t generation_ = 0;
};
