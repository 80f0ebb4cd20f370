#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

#include "base/BaseViewController.h"

namespace kit {
class Button;
class ImageView;
class Label;
struct Error;
}  // namespace kit

// "邀请好友", the new-user gift: what the user gets for a newly invited friend and what the friend
// gets, with one button. Opened from the share-to-earn list, the button shares the app (share
// source 208); opened from the play home, it asks for a friend's number and binds the friend
// ("PlayBind", kind 1), then replaces itself with the SMS invitation for that number. Its bar
// button opens the invitation records.
class NewGiftViewController : public BaseViewController {
public:
  static inline const QString kTitle = QStringLiteral("邀请好友");
  static inline const QString kPopupTitle = QStringLiteral("请输入好友手机号");
  static inline const QString kEnterNumber = QStringLiteral("请输入手机号");
  static inline const QString kWrongLength = QStringLiteral("请输入正确的手机号码");
  static inline const QString kNotMobile = QStringLiteral("请输入正确的手机号");
  static inline const QString kSubmitted = QStringLiteral("提交成功");
  static inline const QString kInvitedAlready = QStringLiteral("该用户已被邀请，本次邀请无奖励");
  static constexpr double kDelaySeconds = 1.0;

  void initNav();
  // The invitation records of kind 1.
  void ClickRightItem();
  void viewDidLoad() override;
  // The give button: share (from the share list) or ask for a friend's number (from the play home).
  void ClickToSongButton();
  // Checks the number and binds the friend; one request at a time.
  void RequestPlayBindFriend(const QString& text);
  // Takes this page out of the navigation stack under the screen pushed over it.
  void CloseCurrentPage();

  [[nodiscard]] bool isFromShareView() const { return isFromShareView_; }
  void setIsFromShareView(bool on) { isFromShareView_ = on; }
  [[nodiscard]] const std::optional<QString>& fromGift() const { return fromGift_; }
  void setFromGift(const std::optional<QString>& text) { fromGift_ = text; }
  [[nodiscard]] const std::optional<QString>& toGift() const { return toGift_; }
  void setToGift(const std::optional<QString>& text) { toGift_ = text; }
  [[nodiscard]] bool isLoading() const { return isLoading_; }

  [[nodiscard]] const std::shared_ptr<kit::Label>& fromGiftDesLabel() const { return fromGiftDesLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& toGiftDesLabel() const { return toGiftDesLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& giveButton() const { return giveButton_; }

private:
  void buildViews();
  void bound(const QString& number, const QVariant& payload);
  void refused(const QString& number, const kit::Error& error);
  void openInvitationLater(const QString& number, const QString& text);
  [[nodiscard]] std::weak_ptr<NewGiftViewController> weakSelf();

  bool isFromShareView_ = false;
  std::optional<QString> fromGift_;
  std::optional<QString> toGift_;
  bool isLoading_ = false;
  std::shared_ptr<kit::Label> fromGiftDesLabel_;
  std::shared_ptr<kit::Label> toGiftDesLabel_;
  std::shared_ptr<kit::Button> giveButton_;
};
