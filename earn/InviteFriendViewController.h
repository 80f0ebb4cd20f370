#pragma once

#include <QString>

#include <memory>

#include "base/BaseViewController.h"

namespace kit {
class Button;
class ImageView;
class Label;
}  // namespace kit

// "邀请好友": invites one friend, by an SMS the server sends to the friend's number or by the
// invitation text copied for the user to send anywhere. The friend binding and the new-user gift
// open it with the number and the text.
class InviteFriendViewController : public BaseViewController {
public:
  static inline const QString kTitle = QStringLiteral("邀请好友");
  static inline const QString kSmsSent = QStringLiteral("短信已发送");
  static inline const QString kSmsFailed = QStringLiteral("短信发送失败，请重试");
  static inline const QString kCopied = QStringLiteral("复制成功");

  void viewDidLoad() override;
  // The server sends the invitation SMS to the number; one request at a time.
  void clickMessage();
  // The invitation text to the pasteboard.
  void ClickCopy();

  [[nodiscard]] const QString& toMoblie() const { return toMoblie_; }
  void setToMoblie(const QString& number) { toMoblie_ = number; }
  [[nodiscard]] const QString& msgContent() const { return msgContent_; }
  void setMsgContent(const QString& text) { msgContent_ = text; }
  [[nodiscard]] bool isLoading() const { return isLoading_; }

  [[nodiscard]] const std::shared_ptr<kit::ImageView>& QRImg() const { return QRImg_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& messageButton() const { return messageButton_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& copyButton() const { return copyButton_; }

private:
  void buildViews();

  QString toMoblie_;
  QString msgContent_;
  bool isLoading_ = false;
  std::shared_ptr<kit::ImageView> QRImg_;
  std::shared_ptr<kit::Button> messageButton_;
  std::shared_ptr<kit::Button> copyButton_;
};
