#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/model/EarnModels.h"
#include "platform/foundation/ObserverHandle.h"
#include "platform/services/MessageComposeViewController.h"

class BaseViewController;
class SharePopupView;

namespace kit {
struct Error;
}

// The one share coordinator: a screen hands it what is to be shared and where it comes from (a
// share source code and an object id); it asks the server which share ways apply and what a
// share earns, shows the share sheet with those ways, shares through the chosen platform or an
// SMS, and after a successful share saves the share record on the server (which credits the
// beans), shows the outcome and calls the screen back. Screens reach it through the base screen's
// share entry. One for the whole process; main thread. At every sign-out and sign-in it lets go of
// the share under way, which belonged to the account before (AccountEnd).
class QxShare : public kit::MessageComposeViewControllerDelegate {
public:
  using ShareSuccess = std::function<void()>;

  // The SMS way's exact name, and the texts the coordinator shows.
  static inline const QString kSmsWayName = QStringLiteral("短信");
  static inline const QString kSaving = QStringLiteral("已分享，正在保存...");
  static inline const QString kShared = QStringLiteral("分享成功");
  static inline const QString kShareFailed = QStringLiteral("分享失败，请重试");
  static inline const QString kNoSms = QStringLiteral("该设备不支持短信功能");
  static inline const QString kSmsFailed = QStringLiteral("信息发送失败");
  static inline const QString kComposerTitle = QStringLiteral("邀请短信");
  // The share sources of the app's screens.
  static constexpr std::int32_t kSourceShareList = 201;
  static constexpr std::int32_t kSourceOrderResult = 205;
  static constexpr std::int32_t kSourceNewGift = 208;

  static QxShare& sharedInstance();
  // Makes the coordinator the routing place's share handler (the base screen's share entry).
  static void registerWithRouting();

  // Stores every argument (absent texts stay absent) and runs showPopup.
  void shareWithBaseViewController(const std::shared_ptr<BaseViewController>& screen, std::int32_t sourceId,
                                   std::int32_t objId, const std::optional<QString>& objName,
                                   const std::optional<QString>& title, const std::optional<QString>& imageUrl,
                                   const std::optional<QString>& content, const std::optional<QString>& url,
                                   ShareSuccess shareSuccess);
  // Fetches the ways ("ShareWayList") behind a progress overlay and shows the sheet.
  void showPopup();
  // Shares with the way at the index: SMS by the composer, any other way through its platform.
  void shareWithSocialTypeIndex(std::int32_t index);
  // The way's share text with its placeholders filled; none for a way without text.
  [[nodiscard]] std::optional<QString> evaluateContent(const ShareContentType& way) const;
  // Opens the SMS composer with the text, or says the device sends no SMS.
  void ShareWithMessage(const QString& text);
  void messageComposeViewControllerdidFinishWithResult(kit::MessageComposeViewController& controller,
                                                       kit::MessageComposeResult result) override;

  // --- State, as tests and the sheet's owner read it ---
  [[nodiscard]] const std::vector<ShareContentType>& shareTypeArray() const { return shareTypeArray_; }
  [[nodiscard]] const std::optional<ShareContentType>& messageType() const { return messageType_; }
  [[nodiscard]] std::shared_ptr<SharePopupView> currentSheet() const { return sheet_.lock(); }
  [[nodiscard]] std::shared_ptr<BaseViewController> baseController() const { return baseController_; }
  // Forgets the current share (tests).
  void resetForTesting() { forgetShare(); }

  QxShare(const QxShare&) = delete;
  QxShare& operator=(const QxShare&) = delete;
  QxShare();

private:
  // What a share record is built from, taken when the platform reports success.
  struct Recorded {
    std::shared_ptr<BaseViewController> screen;
    ShareSuccess success;
  };

  // The share under way goes: its screen and callback, its ways and texts, its sheet if it is up;
  // what its platform or its SMS report afterwards records nothing.
  void forgetShare();
  [[nodiscard]] std::shared_ptr<kit::View> screenView() const;
  void waysArrived(const ShareTypeListResponse& reply);
  void platformShared(const ShareContentType& way);
  void saveSmsRecord();

  std::vector<ShareContentType> shareTypeArray_;
  std::int32_t shareObjId_ = 0;
  std::int32_t shareSourceId_ = 0;
  std::optional<QString> title_;
  std::optional<QString> imageUrl_;
  std::optional<QString> shareName_;
  std::optional<QString> shareUrl_;
  std::optional<QString> shareContent_;
  std::optional<ShareContentType> messageType_;
  std::shared_ptr<BaseViewController> baseController_;
  ShareSuccess shareSuccess_;

  std::weak_ptr<SharePopupView> sheet_;
  // Counts the shares forgotten: a platform's report for an earlier count is dropped.
  quint64 forgotten_ = 0;
  kit::ObserverHandle accountEnd_;
};
