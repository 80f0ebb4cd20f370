#pragma once

#include <QString>

#include <memory>

#include "platform/ui/View.h"

namespace kit {
class ImageView;
class Label;
class ShimmerView;
class ViewController;
}  // namespace kit

// A centred panel telling that there is nothing to show or that the network is weak, with an
// optional shimmer; built from its interface file. The screens use the empty and error view;
// this one stands beside it. Main thread.
class NoDataView : public kit::View {
public:
  explicit NoDataView(const kit::Rect& frame = kit::Rect());
  ~NoDataView() override;

  // A new panel from the interface file, set up.
  [[nodiscard]] static std::shared_ptr<NoDataView> getInstance();
  void awakeFromNib();
  void initilize();
  void startShimmer();
  void stopShimmer();

  static std::shared_ptr<NoDataView> showNoDataInCtrl(const std::shared_ptr<kit::ViewController>& controller);
  static std::shared_ptr<NoDataView> showNetErrorInCtrl(const std::shared_ptr<kit::ViewController>& controller);
  // Sets the text and centres the panel in the screen's view by constraints.
  void showInCtrl(const std::shared_ptr<kit::ViewController>& controller, const QString& tips);
  // Takes the panel last shown off its screen and stops its shimmer.
  static void hide();

  [[nodiscard]] const std::shared_ptr<kit::ImageView>& noDataImgView() const { return noDataImgView_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& nodataTipLB() const { return nodataTipLB_; }
  [[nodiscard]] const std::shared_ptr<kit::ShimmerView>& shimmeringView() const { return shimmeringView_; }

private:
  std::shared_ptr<kit::ImageView> noDataImgView_;
  std::shared_ptr<kit::Label> nodataTipLB_;
  std::shared_ptr<kit::ShimmerView> shimmeringView_;
};
