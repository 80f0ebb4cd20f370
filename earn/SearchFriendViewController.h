#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

#include "base/BaseViewController.h"
#include "core/model/EarnModels.h"
#include "platform/foundation/ObserverHandle.h"
#include "platform/services/MessageComposeViewController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextFieldDelegate.h"

namespace kit {
class Button;
class TableView;
class TextField;
struct Error;
struct Notification;
}  // namespace kit

// "推荐给好友": binds one play task to a friend's eleven-digit number ("PlayBind") and keeps the
// last ten numbers submitted, for each signed-in number apart (one account never sees the friends'
// numbers another gave on the same device). A friend without an account can be invited by SMS (result 3002); a
// friend invited before leads to the invitation screen (3001). After a binding the screen goes
// back (order tasks) or opens the recommended follow (follow tasks) a second later.
class SearchFriendViewController : public BaseViewController,
                                   public kit::TableViewDataSource,
                                   public kit::TableViewDelegate,
                                   public kit::MessageComposeViewControllerDelegate,
                                   public kit::TextFieldDelegate {
public:
  static inline const QString kTitle = QStringLiteral("推荐给好友");
  // A dictionary from the signed-in number to its history (texts, newest first).
  static inline const QString kHistoryKey = QStringLiteral("SearchHistory");
  static constexpr int kHistoryLimit = 10;
  static constexpr int kNumberLength = 11;
  static constexpr double kDelaySeconds = 1.0;
  static inline const QString kEnterNumber = QStringLiteral("请输入手机号");
  static inline const QString kWrongLength = QStringLiteral("请输入正确的手机号码");
  static inline const QString kNotMobile = QStringLiteral("请输入正确的手机号");
  static inline const QString kSubmitted = QStringLiteral("提交成功");
  static inline const QString kInvitedAlready = QStringLiteral("该用户已被邀请，本次邀请无奖励");
  static inline const QString kNotRegistered = QStringLiteral("这位朋友还未注册哦，快去邀请TA吧~");
  static inline const QString kNoSms = QStringLiteral("该设备不支持短信功能");
  static inline const QString kSmsFailed = QStringLiteral("信息发送失败");

  SearchFriendViewController();
  ~SearchFriendViewController() override;

  void viewWillAppear(bool animated) override;
  void viewDidLoad() override;
  void ClickToSearch();
  // The number checks, then the binding; one at a time.
  void ClickSeachBtnSearchMothod();
  // The SMS composer to the typed number with the invitation.
  void ShareWithMessage(const QString& text);
  void messageComposeViewControllerdidFinishWithResult(kit::MessageComposeViewController& controller,
                                                       kit::MessageComposeResult result) override;
  // Puts the submitted number into the history.
  void AfterSearchSuccess();
  // Keeps the field to eleven characters.
  void tfChanged(const kit::Notification& notification);
  void ClickCleanButton();
  // The number field's return key submits, as "提交" does.
  bool textFieldShouldReturn(kit::TextField& textField) override;

  // --- The history list ---
  long numberOfSections(kit::TableView& tableView) override;
  long numberOfRows(kit::TableView& tableView, long section) override;
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  void didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::View> viewForHeader(kit::TableView& tableView, long section) override;
  std::optional<double> heightForHeader(kit::TableView& tableView, long section) override;

  // --- State ---
  [[nodiscard]] const FollowListModel& followModel() const { return followModel_; }
  void setFollowModel(const FollowListModel& model) { followModel_ = model; }
  [[nodiscard]] const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  [[nodiscard]] const QStringList& SearchHistoryArray() const { return SearchHistoryArray_; }
  [[nodiscard]] const std::shared_ptr<kit::TextField>& searchFileld() const { return searchFileld_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& searchButton() const { return searchButton_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& topView() const { return topView_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& bottomView() const { return bottomView_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& cleanButton() const { return cleanButton_; }
  [[nodiscard]] bool isLoading() const { return isLoading_; }

private:
  void buildViews();
  void storeHistory();
  void bound();
  void refused(const kit::Error& error);
  [[nodiscard]] std::weak_ptr<SearchFriendViewController> weakSelf();

  FollowListModel followModel_;
  std::shared_ptr<kit::TableView> tableView_;
  QStringList SearchHistoryArray_;
  std::shared_ptr<kit::View> topView_;
  std::shared_ptr<kit::View> bottomView_;
  std::shared_ptr<kit::TextField> searchFileld_;
  std::shared_ptr<kit::Button> searchButton_;
  std::shared_ptr<kit::Button> cleanButton_;
  bool isLoading_ = false;
  kit::ObserverHandle textChanges_;
};
