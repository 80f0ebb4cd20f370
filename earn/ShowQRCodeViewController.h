#pragma once

#include <QString>

#include <memory>

#include "base/BaseViewController.h"

namespace kit {
class Control;
class DynamicAnimation;
class ImageView;
class Label;
class PanGestureRecognizer;
class View;
}  // namespace kit

// The "我的二维码" page: a white card with the user's avatar and nick name on a red header and
// the QR code of `codeString` below, with a hint. The card can be dragged and flung; let go, it
// springs back to its place.
class ShowQRCodeViewController : public BaseViewController {
public:
  ShowQRCodeViewController();
  ~ShowQRCodeViewController() override;

  [[nodiscard]] const QString& codeString() const { return codeString_; }
  void setCodeString(const QString& string) { codeString_ = string; }

  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;
  // A touch on the card stops whatever the card was doing.
  void touchDown();
  void handlePan(kit::PanGestureRecognizer& recognizer);
  // Each frame of the fling: turns it into a spring back home.
  void pop_animationDidApply(kit::DynamicAnimation& animation);

  // --- The page's parts ---
  [[nodiscard]] const std::shared_ptr<kit::Control>& backView() const { return backView_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& headerImgView() const { return headerImgView_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& nameLB() const { return nameLB_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& headerBackView() const { return headerBackView_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& QRCodeImgView() const { return QRCodeImgView_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& tipsLB() const { return tipsLB_; }
  // The card's distance from the top of the view.
  [[nodiscard]] double topCon() const { return topCon_; }
  // Where the card rests: its centre.
  [[nodiscard]] kit::Point cardHome();

  static inline const QString kAnimationKey = QStringLiteral("layerPositionAnimation");

private:
  void buildCard();
  void layoutCard();
  void loadAvatar(const QString& address);

  QString codeString_;
  std::shared_ptr<kit::Control> backView_;
  std::shared_ptr<kit::ImageView> headerImgView_;
  std::shared_ptr<kit::Label> nameLB_;
  std::shared_ptr<kit::View> headerBackView_;
  std::shared_ptr<kit::ImageView> QRCodeImgView_;
  std::shared_ptr<kit::Label> tipsLB_;
  double topCon_ = 40;
};
