#pragma once

#include <memory>

#include "platform/ui/TableViewCell.h"

namespace kit {
class ActivityIndicatorView;
class Label;
}  // namespace kit

// A loading row: a spinner and a text side by side in the middle.
class RefreshCell : public kit::TableViewCell {
public:
  RefreshCell();
  [[nodiscard]] static std::shared_ptr<RefreshCell> getInstance() { return std::make_shared<RefreshCell>(); }

  [[nodiscard]] const std::shared_ptr<kit::ActivityIndicatorView>& indicator() const { return indicator_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& tipsLB() const { return tipsLB_; }
  // Shows the spinner (hidden while stopped) and starts it.
  void animate();

  void layoutSubviews() override;

private:
  std::shared_ptr<kit::ActivityIndicatorView> indicator_;
  std::shared_ptr<kit::Label> tipsLB_;
};
