#pragma once

#include <QString>

#include <memory>

#include "base/BaseViewController.h"

namespace kit {
class Button;
class ImageView;
class Label;
}  // namespace kit

// The one result page of orders and exchanges: a success or failure picture, the headline and
// the line under it, and a button that shares a success ("晒一晒") or goes back ("返回"). The
// opener sets the four values before pushing it.
class AddFlowResultViewController : public BaseViewController {
public:
  // The share source of a result page.
  static constexpr std::int32_t kShareSource = 205;

  AddFlowResultViewController();
  ~AddFlowResultViewController() override;
  // Registers this screen for Routing::Route::OrderResult.
  static void registerWithRouting();

  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;
  // A success is shared (source 205, the headline as the object's name); a failure goes back.
  void clickToShai();

  [[nodiscard]] const QString& pageTitle() const { return pageTitle_; }
  void setPageTitle(const QString& value) { pageTitle_ = value; }
  [[nodiscard]] bool isSuccessOrFail() const { return isSuccessOrFail_; }
  void setIsSuccessOrFail(bool value) { isSuccessOrFail_ = value; }
  [[nodiscard]] const QString& mainTitleString() const { return mainTitleString_; }
  void setMainTitleString(const QString& value) { mainTitleString_ = value; }
  [[nodiscard]] const QString& detailString() const { return detailString_; }
  void setDetailString(const QString& value) { detailString_ = value; }

  [[nodiscard]] const std::shared_ptr<kit::ImageView>& successOrNotImg() const { return successOrNotImg_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& duiSuccesTitleLabel() const { return duiSuccesTitleLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& detailLable() const { return detailLable_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& duiButton() const { return duiButton_; }

private:
  QString pageTitle_;
  bool isSuccessOrFail_ = false;
  QString mainTitleString_;
  QString detailString_;
  std::shared_ptr<kit::ImageView> successOrNotImg_;
  std::shared_ptr<kit::Label> duiSuccesTitleLabel_;
  std::shared_ptr<kit::Label> detailLable_;
  std::shared_ptr<kit::Button> duiButton_;
};
