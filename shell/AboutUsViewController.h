#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

#include "base/BaseViewController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace kit {
class Control;
class Label;
class TableView;
class TableViewCell;
class View;
}  // namespace kit

// The "关于我们" page of the drawer menu: the app's version, the operator's service hotline, and
// links to the operator's microblog account and to WeChat, as four fixed rows.
class AboutUsViewController : public BaseViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate {
public:
  // Where the page's fixed addresses come from: the "platformKeys" of the settings file, so that
  // an operator changes them without a build. The microblog login token has no built-in value.
  static inline const QString kHotlineKey = QStringLiteral("serviceHotline");
  static inline const QString kWeiboHostKey = QStringLiteral("weiboHost");
  static inline const QString kWeiboAccountKey = QStringLiteral("weiboAccount");
  static inline const QString kWeiboGsidKey = QStringLiteral("weiboGsid");
  static inline const QString kDefaultHotline = QStringLiteral("400-000-0000");
  static inline const QString kDefaultWeiboHost = QStringLiteral("http://weibo.cn");
  static inline const QString kDefaultWeiboAccount = QStringLiteral("wulanxingyu");
  static inline const QString kWechatFailedText = QStringLiteral("打开失败，请确定已安装微信");
  // The hotline row where nothing places calls; filled with the number.
  static inline const QString kHotlineFailedText = QStringLiteral("无法拨打电话，请拨打%1");

  AboutUsViewController();
  ~AboutUsViewController() override;
  // Registers this screen for the about route.
  static void registerWithRouting();

  void loadView() override;
  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;
  // Fills the version label and lists the four cells in row order.
  void initCells();

  // --- Table ---
  long numberOfRows(kit::TableView& tableView, long section) override;
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::optional<double> heightForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  void didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

  // --- Actions ---
  void clickToWB(kit::Control& sender);
  void clickToWX(kit::Control& sender);
  // Asks the WeChat connector to open WeChat; shows kWechatFailedText on the page when it cannot.
  void openWechat();

  // --- Configuration (from the settings' platform keys, or the given ones) ---
  [[nodiscard]] static QVariantMap platformKeys();
  [[nodiscard]] static QString serviceHotline(const QVariantMap& keys = platformKeys());
  // "telprompt://" and the hotline: the system asks the user before it dials.
  [[nodiscard]] static QString hotlineURL(const QVariantMap& keys = platformKeys());
  // The operator's account page on the microblog's mobile site ("vt=4", then the login token when
  // one is configured).
  [[nodiscard]] static QString weiboURL(const QVariantMap& keys = platformKeys());
  // The app's short version ("4.1.0"): the application's version when the host set one, else the
  // version this build was made as.
  [[nodiscard]] static QString shortVersionString();

  // The WeChat connector's "open the WeChat application" (true when it opened). None is registered
  // until the social-share connectors come; without one WeChat counts as not installed.
  using WechatOpener = std::function<bool()>;
  static void setWechatOpenerForTesting(WechatOpener opener);
  // Runs the shared steps of opening WeChat (also the web view's openWx): the connector, then
  // "weixin://" when it opened; false when the connector could not open WeChat.
  static bool openWechatApplication();

  // --- Parts ---
  [[nodiscard]] const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  [[nodiscard]] const std::vector<std::shared_ptr<kit::TableViewCell>>& cells() const { return cells_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& versionLabel() const { return versionLabel_; }
  // The controls in rows 2 and 3 that call clickToWB and clickToWX.
  [[nodiscard]] const std::shared_ptr<kit::Control>& weiboButton() const { return weiboButton_; }
  [[nodiscard]] const std::shared_ptr<kit::Control>& wechatButton() const { return wechatButton_; }

private:
  // Builds the table and the four cells the page is made of.
  void loadInterface();
  [[nodiscard]] std::shared_ptr<kit::TableViewCell> makeRowCell(const QString& icon, const QString& title,
                                                                const QString& detail);
  [[nodiscard]] std::shared_ptr<kit::Control> addRowButton(kit::TableViewCell& cell, const QString& title);

  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<kit::TableViewCell> cell0;
  std::shared_ptr<kit::TableViewCell> cell1;
  std::shared_ptr<kit::TableViewCell> cell2;
  std::shared_ptr<kit::TableViewCell> cell3;
  std::shared_ptr<kit::Label> versionLabel_;
  std::shared_ptr<kit::Control> weiboButton_;
  std::shared_ptr<kit::Control> wechatButton_;
  std::vector<std::shared_ptr<kit::TableViewCell>> cells_;
};
