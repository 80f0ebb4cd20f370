#pragma once

#include <memory>

#include "platform/ui/TableViewCell.h"

namespace kit {
class Label;
class ShimmerView;
}  // namespace kit

// A load-more row whose text shimmers from the moment it is made.
class LoadMoreShimeCell : public kit::TableViewCell {
public:
  LoadMoreShimeCell();
  [[nodiscard]] static std::shared_ptr<LoadMoreShimeCell> getInstance() {
    return std::make_shared<LoadMoreShimeCell>();
  }

  [[nodiscard]] const std::shared_ptr<kit::Label>& tipsLB() const { return tipsLB_; }
  [[nodiscard]] const std::shared_ptr<kit::ShimmerView>& shimmerView() const { return shimmer_; }
  // Puts the text into a shimmer view over the whole content and starts it.
  void animate();

private:
  std::shared_ptr<kit::Label> tipsLB_;
  std::shared_ptr<kit::ShimmerView> shimmer_;
};
