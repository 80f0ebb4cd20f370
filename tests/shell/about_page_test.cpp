// The "关于我们" page: the version row, the hotline row that dials, the microblog and WeChat
// links, pushed on a navigation controller in a test driver's window.

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <memory>

#include "base/Routing.h"
#include "platform/foundation/RunLoop.h"
#include "platform/host/Driver.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "shell/AboutUsViewController.h"
#include "tests/support/TestHome.h"
#include "ui/ProgressOverlay.h"
#include "ui/Tip.h"

namespace {

// Each test gets a fresh TestHome and a reset Routing whose outside opener is replaced by a
// recorder, so no URL reaches the system. The app version is saved here and restored in TearDown.
class AboutTest : public ::testing::Test {
protected:
  void SetUp() override {
    home_ = std::make_unique<flowtest::TestHome>();
    previousVersion_ = QCoreApplication::applicationVersion();
    // Routing is reset before the opener is installed, so the recorder set next is the one in
    // effect for this test.
    Routing::sharedInstance().resetForTesting();
    // What the app would hand to the system, and whether the system takes it.
    Routing::sharedInstance().setExternalOpenerForTesting([this](const QUrl& url) {
      // Every URL is logged even when the open then fails, so a failed attempt still counts in
      // `opened`.
      opened << url.toString();
      // systemOpens is read at call time, so a test can flip it partway through and the next open
      // reports failure.
      return systemOpens;
    });
  }
  void TearDown() override {
    // The main run loop is drained first, so queued work runs while the page, navigation
    // controller and driver are still alive. They are then released in that order.
    kit::RunLoop::main().runUntilIdle();
    about.reset();
    navigation.reset();
    driver.reset();
    // The WeChat hook is static and would otherwise carry into the next test.
    AboutUsViewController::setWechatOpenerForTesting({});
    Routing::sharedInstance().resetForTesting();
    // Tests set the version process-wide, so the saved value is put back.
    QCoreApplication::setApplicationVersion(previousVersion_);
  }

  // Each call builds a new 375×667 window at scale 2. Tests that call this more than once reset
  // the driver first so the old window goes away.
  void show() {
    driver = std::make_unique<kit::testing::Driver>(kit::Size(375, 667), 2);
    about = std::make_shared<AboutUsViewController>();
    navigation = kit::NavigationController::make(about);
    driver->setRootViewController(navigation);
    driver->settle();
  }

  // Taps a row away from its buttons, where the row itself takes the touch.
  void tapRow(long row) {
    // The row's rectangle is in table coordinates. The tap point is 60 points in from its left
    // edge at its vertical middle, and is converted to window coordinates with a null target view.
    const kit::Rect r = about->tableView()->rectForRow(kit::IndexPath(0, row));
    const kit::Point p = about->tableView()->convertPoint(kit::Point(r.minX() + 60, r.midY()), nullptr);
    driver->tapAt(p);
    driver->settle();
  }

  // An empty result means no toast is showing. When the label is blank, the details text is used
  // instead.
  [[nodiscard]] QString toastText() const {
    auto overlay = ProgressOverlay::overlayForView(*about->view());
    if (!overlay || !overlay->isShowing()) return {};
    return overlay->labelText().isEmpty() ? overlay->detailsText() : overlay->labelText();
  }

  std::unique_ptr<flowtest::TestHome> home_;
  std::unique_ptr<kit::testing::Driver> driver;
  std::shared_ptr<AboutUsViewController> about;
  std::shared_ptr<kit::NavigationController> navigation;
  // URL strings in the order the app asked for them to be opened.
  QStringList opened;
  // What the recording opener answers. True means the system took the URL.
  bool systemOpens = true;
  QString previousVersion_;
};

TEST_F(AboutTest, VersionLabelReadsTheShortVersion) {
  struct Case {
    QString version;
    QString shown;
  };
  // The version string is shown with a "V" prefix. An empty application version falls back to the
  // build's own 4.1.0.
  const Case cases[] = {
      {QStringLiteral("4.1.0"), QStringLiteral("V4.1.0")},
      {QStringLiteral("5.0.2"), QStringLiteral("V5.0.2")},
      // A host that sets no version: the build's own.
      {QString(), QStringLiteral("V4.1.0")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version.toStdString());
    // The version is set before show() because the label reads it when the page is built.
    QCoreApplication::setApplicationVersion(c.version);
    driver.reset();
    show();
    EXPECT_EQ(about->versionLabel()->text(), c.shown);
    EXPECT_TRUE(driver->isShowing(c.shown));
  }
}

TEST_F(AboutTest, FourFixedRowsSizedToTheirContent) {
  show();
  EXPECT_EQ(about->title(), QStringLiteral("关于我们"));
  EXPECT_TRUE(driver->isShowing(QStringLiteral("关于我们")));
  for (const char* text : {"客服热线", "400-000-0000", "官方微博", "微信公众号", "雾岚星语站"}) {
    EXPECT_TRUE(driver->isShowing(QString::fromUtf8(text))) << text;
  }
  const auto& table = *about->tableView();
  EXPECT_EQ(table.separatorStyle(), kit::TableView::SeparatorStyle::None);
  ASSERT_EQ(about->cells().size(), 4u);
  ASSERT_EQ(about->tableView()->numberOfRows(0), 4);
  // The content's own height plus one point: 170 for the version row, 50 for the others.
  const double heights[] = {171, 51, 51, 51};
  for (long row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(about->tableView()->cellForRow(kit::IndexPath(0, row)), about->cells()[size_t(row)]);
    // The second check in this loop leaves only row 1 selectable, so only the hotline row lights
    // up when tapped.
    EXPECT_DOUBLE_EQ(about->tableView()->rectForRow(kit::IndexPath(0, row)).height(), heights[row]);
    // Only the hotline row lights up when tapped.
    EXPECT_EQ(about->cells()[size_t(row)]->selectionStyle() == kit::TableViewCell::SelectionStyle::None, row != 1);
  }
  // mkpath succeeds when the folder already exists, so repeated runs overwrite the picture.
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(FLOW_BINARY_DIR "/gallery")));
  EXPECT_TRUE(driver->writePng(QStringLiteral(FLOW_BINARY_DIR "/gallery/about_page.png")));
}

TEST_F(AboutTest, OnlyTheHotlineRowDials) {
  show();
  // The version, microblog and WeChat rows take the tap but open nothing and leave no selection.
  for (long row : {0L, 2L, 3L}) {
    SCOPED_TRACE(row);
    tapRow(row);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(about->tableView()->indexPathForSelectedRow().has_value());
  }
  tapRow(1);
  EXPECT_EQ(opened, QStringList{QStringLiteral("telprompt://400-000-0000")});
  // The row does not stay selected.
  EXPECT_FALSE(about->tableView()->indexPathForSelectedRow().has_value());
  EXPECT_TRUE(toastText().isEmpty());
  // A computer that cannot dial: the number is shown to call it some other way.
  systemOpens = false;
  tapRow(1);
  EXPECT_EQ(opened.size(), 2);
  EXPECT_EQ(toastText(), QStringLiteral("无法拨打电话，请拨打400-000-0000"));
}

TEST_F(AboutTest, MicroblogButtonOpensTheAccountPageOrSaysItCannot) {
  show();
  ASSERT_TRUE(driver->tap(*about->weiboButton()));
  EXPECT_EQ(opened, QStringList{QStringLiteral("http://weibo.cn/wulanxingyu?vt=4")});
  EXPECT_TRUE(toastText().isEmpty());
  // No browser takes it.
  systemOpens = false;
  ASSERT_TRUE(driver->tap(*about->weiboButton()));
  EXPECT_EQ(opened.size(), 2);
  EXPECT_EQ(toastText(), QStringLiteral("打开失败，请确定已安装浏览器"));
}

// Plain TEST with no fixture: weiboURL and hotlineURL are static and depend only on the given key
// map. An empty map gives the built-in addresses, a gsid is appended percent-encoded (a&b=c
// becomes a%26b%3Dc), and whitespace-only values are ignored.
TEST(AboutConfiguration, AddressesComeFromThePlatformKeys) {
  struct Case {
    QVariantMap keys;
    QString weibo;
    QString hotline;
  };
  const Case cases[] = {
      {{}, QStringLiteral("http://weibo.cn/wulanxingyu?vt=4"), QStringLiteral("telprompt://400-000-0000")},
      {{{QStringLiteral("weiboHost"), QStringLiteral("https://m.example.cn/")},
        {QStringLiteral("weiboAccount"), QStringLiteral("ops")},
        {QStringLiteral("weiboGsid"), QStringLiteral("4uAB12cd")},
        {QStringLiteral("serviceHotline"), QStringLiteral("400-123-4567")}},
       QStringLiteral("https://m.example.cn/ops?vt=4&gsid=4uAB12cd"),
       QStringLiteral("telprompt://400-123-4567")},
      // A token with query characters stays one query value.
      {{{QStringLiteral("weiboGsid"), QStringLiteral("a&b=c")}},
       QStringLiteral("http://weibo.cn/wulanxingyu?vt=4&gsid=a%26b%3Dc"),
       QStringLiteral("telprompt://400-000-0000")},
      // Blank values count as unset.
      {{{QStringLiteral("serviceHotline"), QStringLiteral("  ")}, {QStringLiteral("weiboGsid"), QStringLiteral(" ")}},
       QStringLiteral("http://weibo.cn/wulanxingyu?vt=4"),
       QStringLiteral("telprompt://400-000-0000")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AboutUsViewController::weiboURL(c.keys), c.weibo);
    EXPECT_EQ(AboutUsViewController::hotlineURL(c.keys), c.hotline);
  }
}

TEST_F(AboutTest, WechatOpensOrSaysItIsNotInstalled) {
  struct Case {
    const char* name;
    std::optional<bool> connector;  // none: no WeChat connector at all
    bool systemOpens;
    QStringList opened;
    QString shown;
  };
  // The same failure text is expected whether the connector is absent or reports WeChat missing.
  const QString failed = QStringLiteral("打开失败，请确定已安装微信");
  const Case cases[] = {
      {"no connector", std::nullopt, true, {}, failed},
      {"not installed", false, true, {}, failed},
      {"opened", true, true, {QStringLiteral("weixin://")}, QString()},
      {"opened, weixin:// not openable", true, false, {QStringLiteral("weixin://")}, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    systemOpens = c.systemOpens;
    int asked = 0;
    if (c.connector) {
      // The result is captured by value so each case's lambda keeps its own answer. `asked` counts
      // how many times the page consulted the connector.
      AboutUsViewController::setWechatOpenerForTesting([&asked, result = *c.connector] {
        ++asked;
        return result;
      });
    } else {
      // An empty hook stands for having no WeChat connector at all.
      AboutUsViewController::setWechatOpenerForTesting({});
    }
    driver.reset();
    show();
    ASSERT_TRUE(driver->tap(*about->wechatButton()));
    // Letting the run loop go idle before checking lets work queued by the tap run first.
    driver->idle();
    // The connector is asked exactly once per tap when it exists.
    EXPECT_EQ(asked, c.connector ? 1 : 0);
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(toastText(), c.shown);
  }
}

}  // namespace
