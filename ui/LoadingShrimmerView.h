#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace kit {
class Label;
class ShimmerView;
}  // namespace kit

// A full-size loading cover whose label shimmers, kept on its host under tag 11236 (at most one
// a host through show and hide). Built from its interface file. Main thread.
class LoadingShrimmerView : public kit::View {
public:
  static constexpr long kTag = 11236;

  explicit LoadingShrimmerView(const kit::Rect& frame = kit::Rect());
  void initlize();
  // Grey label in a shimmer view over the cover, shimmering (set up once).
  void shimmer();
  void layoutSubviews() override;

  [[nodiscard]] static std::shared_ptr<LoadingShrimmerView> loadingView();
  // A cover pinned to the host's edges, unless the host's tree already has one.
  static void showLoadingOnView(const std::shared_ptr<kit::View>& host);
  static void hideLoadingonView(const std::shared_ptr<kit::View>& host);

  [[nodiscard]] const std::shared_ptr<kit::Label>& loadingLB() const { return loadingLB_; }
  [[nodiscard]] const std::shared_ptr<kit::ShimmerView>& shimmerView() const { return shimmerView_; }

private:
  std::shared_ptr<kit::Label> loadingLB_;
  std::shared_ptr<kit::ShimmerView> shimmerView_;
};
