#pragma once

#include <memory>

#include "platform/ui/TableViewCell.h"

namespace kit {
class ImageView;
class Label;
}  // namespace kit

class CLTreeViewNode;
class YSProgressView;

// The usage tree's product row: the product's name and total line, what is left, and a bar
// whose blue fill is the part used over a light grey track.
class CLTreeView_LEVEL2_Cell : public kit::TableViewCell {
public:
  static inline const QString kReuseIdentifier = QStringLiteral("level2cell");
  static constexpr double kBarHeight = 20;
  // The bar's width on a screen of this width: 15 points in from either side.
  [[nodiscard]] static double barWidth(double screenWidth) { return screenWidth - 30; }

  CLTreeView_LEVEL2_Cell();

  std::shared_ptr<CLTreeViewNode> node;
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& headImg() const { return headImg_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& signture() const { return signture_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& name() const { return name_; }
  [[nodiscard]] const std::shared_ptr<YSProgressView>& ProgressView() const { return progressView_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& shengYu() const { return shengYu_; }

  // The fill's width in points; the bar empties and animates to it, as at each drawing of the
  // row (a value past the bar, or not a number, fills the whole bar).
  [[nodiscard]] double progressValue() const { return progressValue_; }
  void setProgressValue(double value);

  void layoutSubviews() override;

private:
  std::shared_ptr<kit::ImageView> headImg_;
  std::shared_ptr<kit::Label> signture_;
  std::shared_ptr<kit::Label> name_;
  std::shared_ptr<YSProgressView> progressView_;
  std::shared_ptr<kit::Label> shengYu_;
  double progressValue_ = 0;
};
