#pragma once

// What the data-plan screens' tests share, on top of the screen harness: a signed-in subscriber
// made on the in-process stand-in server (with the demo catalogue's plan, coupons and packages),
// a navigation controller to push the screen under test on, and small readers of what shows.

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/profile/UserProfile.h"
#include "platform/foundation/RunLoop.h"
#include "platform/host/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TitledPageView.h"
#include "products/AddFlowCenterViewController.h"
#include "products/AddFlowDetailCenterController.h"
#include "products/AddFlowDetailViewController.h"
#include "products/AddFlowOneViewController.h"
#include "products/DuiDetailCenterView.h"
#include "products/DuiDetailViewController.h"
#include "products/DuiFlowMainViewController.h"
#include "products/FlowDetail_ViewController.h"
#include "products/FlowPackagePageController.h"
#include "products/FlowTicket_ViewController.h"
#include "products/SureAddFlowViewController.h"
#include "products/TaoFlowViewController.h"
#include "server/ServerStore.h"
#include "tests/support/ScreenTest.h"
#include "ui/BulletedTips.h"
#include "ui/ErrorTipsView.h"
#include "ui/ProgressOverlay.h"

namespace productstest {

inline const QString kMobile = QStringLiteral("13800138000");

inline QVariantMap map(std::initializer_list<std::pair<const char*, QVariant>> pairs) {
  QVariantMap m;
  for (const auto& [key, value] : pairs) m.insert(QString::fromLatin1(key), value);
  return m;
}

class ProductsTest : public flowtest::ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    signIn();
    showNavigation();
    registerRoutedScreens({Routing::Route::WebPage});
  }

  void TearDown() override {
    kit::RunLoop::main().runUntilIdle();
    ScreenTest::TearDown();
  }

  // The subscriber's account on the server (made with the demo catalogue's share on first use),
  // a session for it, and the profile the app keeps after a sign-in.
  void signIn(const QString& mobile = kMobile) {
    QString token;
    server->withStore([&](ServerStore& store) {
      auto user = store.userByMobile(mobile);
      if (!user) user = store.createUser(mobile);
      userId = user->id;
      token = store.openSession(user->id);
    });
    UserProfile& profile = UserProfile::sharedInstance();
    profile.setMobile(mobile);
    profile.setAccessToken(token);
    UserInfo info;
    info.mobile = mobile;
    info.secret = QStringLiteral("secret");
    profile.setUserInfo(std::make_shared<const UserInfo>(info));
    server->control().clearRequests();
  }

  // Beans on the server and in the profile's memory, as after a reply that brought them.
  void giveBeans(qint64 beans) {
    server->withStore([&](ServerStore& store) { store.changeBeans(userId, beans, QStringLiteral("test")); });
    UserProfile::sharedInstance().addToScore(beans);
  }
  [[nodiscard]] static qint64 profileBeans() {
    const auto user = UserProfile::sharedInstance().userInfo();
    return user ? user->score : -1;
  }

  // Pushes the screen without animation and lets it settle (its requests go out).
  template <class T>
  std::shared_ptr<T> push(std::shared_ptr<T> screen) {
    navigation->pushViewController(screen, false);
    driver->settle();
    return screen;
  }
  [[nodiscard]] std::shared_ptr<kit::ViewController> top() const { return navigation->topViewController(); }
  template <class T>
  [[nodiscard]] std::shared_ptr<T> topAs() const {
    return std::dynamic_pointer_cast<T>(navigation->topViewController());
  }

  bool waitUntil(const std::function<bool()>& done, std::source_location where = std::source_location::current()) {
    const bool ok = waitFor(done, where);
    driver->settle();
    return ok;
  }
  // Until a data-plan screen (for a two-page screen, its selected page) has had the replies it
  // asked for when it loaded, so that no request is left on the way when a test moves on.
  bool waitForLoaded(const std::shared_ptr<kit::ViewController>& screen) {
    std::shared_ptr<kit::ViewController> page = screen;
    if (auto centre = std::dynamic_pointer_cast<PagedCenterViewController>(screen)) {
      page = centre->pagesView()->selectedController();
    }
    return waitUntil([&] {
      if (auto s = std::dynamic_pointer_cast<AddFlowOneViewController>(page)) return s->repliesHandled() >= 1;
      if (auto s = std::dynamic_pointer_cast<FlowPackagePageController>(page)) {
        return s->listRepliesHandled() >= 1 && s->scoreRepliesHandled() >= 1;
      }
      if (auto s = std::dynamic_pointer_cast<AddFlowDetailViewController>(page)) return s->repliesHandled() >= 1;
      if (auto s = std::dynamic_pointer_cast<DuiDetailViewController>(page)) return s->repliesHandled() >= 1;
      if (auto s = std::dynamic_pointer_cast<DuiFlowMainViewController>(page)) return s->repliesHandled() >= 1;
      if (auto s = std::dynamic_pointer_cast<TaoFlowViewController>(page)) return s->listRepliesHandled() >= 1;
      if (auto s = std::dynamic_pointer_cast<FlowTicket_ViewController>(page)) return s->repliesHandled() >= 1;
      if (auto s = std::dynamic_pointer_cast<FlowDetail_ViewController>(page)) return s->repliesHandled() >= 1;
      if (auto s = std::dynamic_pointer_cast<SureAddFlowViewController>(page))
        return s->validationRepliesHandled() >= 1;
      return true;
    });
  }

  // Moves the virtual clock (toasts, delayed actions, animations).
  void advance(double seconds) { driver->advance(seconds); }

  // Fails a command with the HTTP status (a transport-level failure).
  void httpFailure(const QString& cmd, int status = 500) {
    TestControl::Override o;
    o.httpStatus = status;
    o.httpBody = QByteArrayLiteral("<html>down</html>");
    server->control().setOverride(cmd, o);
  }
  [[nodiscard]] QVariantMap lastParams(const QString& cmd) const {
    const auto all = requests(cmd);
    return all.empty() ? QVariantMap() : all.back().params;
  }
  [[nodiscard]] int sent(const QString& cmd) const { return int(requests(cmd).size()); }

  // Taps a row of a table as a finger would (false when it does not show).
  bool tapRow(kit::TableView& table, const kit::IndexPath& indexPath) {
    table.layoutIfNeeded();
    auto cell = table.cellForRow(indexPath);
    const bool tapped = cell && driver->tap(*cell);
    driver->settle();
    return tapped;
  }
  template <class Cell>
  [[nodiscard]] static std::shared_ptr<Cell> cellAt(kit::TableView& table, const kit::IndexPath& indexPath) {
    table.layoutIfNeeded();
    return std::dynamic_pointer_cast<Cell>(table.cellForRow(indexPath));
  }
  // Scrolls a paged list to its end and drags it up past the end: a person asking for more.
  void dragPastTheEnd(kit::TableView& table) {
    table.layoutIfNeeded();
    table.setContentOffset(table.maximumContentOffset());
    driver->idle();
    const kit::Rect shown = driver->visibleRect(table);
    driver->swipe(kit::Point(shown.midX(), shown.maxY() - 60), kit::Point(shown.midX(), shown.maxY() - 300), 0.4, 16);
    driver->idle();
  }
  [[nodiscard]] static int footersOf(const kit::View& table) {
    int n = 0;
    for (const auto& v : table.subviews()) n += dynamic_cast<kit::RefreshFooter*>(v.get()) ? 1 : 0;
    return n;
  }

  // The screens the routing place made for web pages (stand-ins), in order.
  [[nodiscard]] std::vector<QString> webPagesOpened() const {
    std::vector<QString> urls;
    for (const auto& screen : routed) {
      if (screen->route == Routing::Route::WebPage)
        urls.push_back(screen->params.urlString.value_or(QStringLiteral("<none>")));
    }
    return urls;
  }

  // The tips' labels of a tips row, top to bottom.
  [[nodiscard]] static std::vector<std::shared_ptr<kit::Label>> tipLabels(kit::TableViewCell& cell) {
    std::vector<std::shared_ptr<kit::Label>> labels;
    for (const auto& v : cell.contentView()->subviews()) {
      if (v->tag() != BulletedTips::kTag) continue;
      if (auto label = std::dynamic_pointer_cast<kit::Label>(v)) labels.push_back(label);
    }
    return labels;
  }

  // The overlay that shows on a view now (none when hidden).
  [[nodiscard]] static std::shared_ptr<ProgressOverlay> overlayOn(const std::shared_ptr<kit::View>& view) {
    auto overlay = ProgressOverlay::overlayForView(*view);
    return overlay && overlay->isShowing() ? overlay : nullptr;
  }
  // The text of the empty or error panel over a view (none without one).
  [[nodiscard]] static std::optional<QString> panelText(const std::shared_ptr<kit::View>& view) {
    auto panel = ErrorTipsView::panelOnView(view);
    if (!panel || panel->isHidden() || !panel->superview()) return std::nullopt;
    return panel->tipsLB()->text();
  }

  // The network-error panel over a view, whose picture asks again.
  [[nodiscard]] static bool showsRetryPanel(const std::shared_ptr<kit::View>& view) {
    auto panel = ErrorTipsView::panelOnView(view);
    if (!panel || panel->isHidden() || !panel->superview() || !panel->refreshBlock()) return false;
    const QString text = panel->tipsLB()->text();
    return text == QStringLiteral("系统出错了...") || text == QStringLiteral("请检查网络状态...");
  }

  // The texts of the labels in a view's tree, back to front.
  [[nodiscard]] static QStringList textsIn(const std::shared_ptr<kit::View>& view) {
    QStringList texts;
    std::function<void(const std::shared_ptr<kit::View>&)> walk = [&](const std::shared_ptr<kit::View>& v) {
      if (auto label = std::dynamic_pointer_cast<kit::Label>(v)) {
        if (!label->text().isEmpty()) texts << label->text();
      }
      for (const auto& child : v->subviews()) walk(child);
    };
    walk(view);
    return texts;
  }

  qint64 userId = 0;
  flowtest::ToastLog toasts;
};

}  // namespace productstest
