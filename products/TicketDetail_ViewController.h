#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "base/BaseViewController.h"
#include "core/model/ProductModels.h"

namespace kit {
class Button;
class ImageView;
class Label;
}  // namespace kit

// The coupon detail ("流量券"): one data coupon with its rules, and the buttons to give it to a
// phone number, to use it, or to retry an exchange that failed. After a use or retry that the
// server accepts it tells the coupon list and goes back to it; after a gift the list reloads
// when it shows again.
class TicketDetail_ViewController : public BaseViewController {
public:
  static constexpr qint64 kUse = 0;
  static constexpr qint64 kGive = 1;
  static constexpr qint64 kRetry = 2;

  // The rules text under the coupon.
  static const QString& rulesText();

  TicketDetail_ViewController();
  ~TicketDetail_ViewController() override;

  void viewDidLoad() override;
  void creatMain();
  void currentStatuBtnClick();
  void presentBtnClick();
  void useBtnClick();
  // "TicketUse" for this coupon with the use type and no number.
  void UserRetryOrNot(qint64 useType);
  // What the number popup's confirm does with the text.
  void giveTo(const QString& number);
  void didReceiveMemoryWarning() override;

  [[nodiscard]] const std::optional<ticketListModel>& ticketListMod() const { return ticketListMod_; }
  void setTicketListMod(const ticketListModel& model) { ticketListMod_ = model; }

  [[nodiscard]] const std::shared_ptr<kit::Button>& giveButton() const { return giveButton_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& useButton() const { return useButton_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& retryButton() const { return retryButton_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& badge() const { return badge_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& sizeLabel() const { return sizeLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& validityLabel() const { return validityLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& remarkLabel() const { return remarkLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& rulesLabel() const { return rulesLabel_; }
  [[nodiscard]] int repliesHandled() const { return repliesHandled_; }

private:
  void sendTicketUse(qint64 useType, const QString& sendMobile);
  [[nodiscard]] std::weak_ptr<TicketDetail_ViewController> weakSelf();

  std::optional<ticketListModel> ticketListMod_;
  std::shared_ptr<kit::Button> giveButton_;
  std::shared_ptr<kit::Button> useButton_;
  std::shared_ptr<kit::Button> retryButton_;
  std::shared_ptr<kit::ImageView> badge_;
  std::shared_ptr<kit::Label> sizeLabel_;
  std::shared_ptr<kit::Label> validityLabel_;
  std::shared_ptr<kit::Label> remarkLabel_;
  std::shared_ptr<kit::Label> rulesLabel_;
  int repliesHandled_ = 0;
};
