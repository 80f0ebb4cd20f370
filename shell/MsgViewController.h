#pragma once

#include <memory>

#include "base/BaseViewController.h"
#include "core/model/AccountModels.h"

namespace kit {
class Button;
class Label;
class View;
}  // namespace kit

// The detail page of one message ("消息"): its title, time and whole content, and the "领豆"
// button at the bottom while the message carries beans that have not been claimed yet.
class MsgViewController : public BaseViewController {
public:
  static inline const QString kClaimTitle = QStringLiteral("领豆");

  MsgViewController();
  ~MsgViewController() override;
  // Registers this screen for the message detail route (given the message's id).
  static void registerWithRouting();

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  // Builds the labels, the separator and the (hidden) claim button.
  void creatMain();
  // Loads the message by its id.
  void request();
  // Claims the message's beans; the button stays enabled while the claim runs.
  void receivebtnClick();
  [[nodiscard]] static QString toBinary(qint64 n);

  [[nodiscard]] qint64 MsgId() const { return MsgId_; }
  void setMsgId(qint64 id) { MsgId_ = id; }

  // --- Parts ---
  [[nodiscard]] const std::shared_ptr<kit::Label>& titleLab() const { return titleLab_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& timeLab() const { return timeLab_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& detailLab() const { return detailLab_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& receivebtn() const { return receivebtn_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& line() const { return line_; }

private:
  [[nodiscard]] std::shared_ptr<MsgViewController> sharedSelf();
  void showMessage(const MessageListElements& message);
  void layoutPage();

  qint64 MsgId_ = 0;
  std::shared_ptr<kit::Label> titleLab_;
  std::shared_ptr<kit::Label> timeLab_;
  std::shared_ptr<kit::View> line_;
  std::shared_ptr<kit::Label> detailLab_;
  std::shared_ptr<kit::Button> receivebtn_;
};
