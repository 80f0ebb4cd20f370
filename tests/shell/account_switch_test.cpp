// One number signs out and another signs in on the same app: nothing the first number's home showed
// or had on its way reaches the next one's. The home's figures (ring, percentage, usage label,
// bean count, message dot, ticker), its gift pop-up (loading, waiting for home, or showing) and the
// drawer's header show the next number only, whether its first home data is still on the way, has
// failed or has come; while it is missing, the page is as after a fresh sign-in, and a failure
// says so in the strip with "重试".

#include "core/service/UseLoginManagerd.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/HomePopupContainer.h"
#include "shell/HomeRingView.h"
#include "shell/HomeSessionBar.h"
#include "shell/Left_ViewController.h"
#include "tests/shell/home_harness.h"

namespace hometest {
namespace {

const QString kNext = QStringLiteral("13900139000");

// What the first number's home shows, and who each number is at the server.
const QString kTheirUsage = QStringLiteral("38888M/77777M");
const QString kTheirTicker = QStringLiteral("先前号码的活动");
const QString kTheirName = QStringLiteral("先前的用户");
const qint64 kTheirScore = 4321;
const QString kNextName = QStringLiteral("接着的用户");
const qint64 kNextScore = 17;
const QString kWaits = QStringLiteral("pop-up advertisement waits for the home screen to be on top");

// Where the first number's gift pop-up is when the number signs out.
enum class PopUp {
  Absent,
  // Its picture still loading; it comes while the sign-in screen is up.
  Loading,
  // Ready, waiting for home to be uncovered (a screen was opened over it).
  Waiting,
  // Over the window.
  Shown,
};

// What becomes of the next number's first home data.
enum class NextHome { Held, Failed, Answered };

struct Switch {
  const char* name;
  PopUp popUp;
  NextHome home;
};

class AccountSwitchTest : public HomeTest, public ::testing::WithParamInterface<Switch> {
protected:
  [[nodiscard]] QString picture() const {
    // A picture of its own per case, so that none comes from the image loader's memory.
    QString name = QString::fromLatin1(GetParam().name).toLower();
    for (QChar& c : name) {
      if (!c.isLetterOrNumber()) c = QLatin1Char('_');
    }
    return QStringLiteral("popup_switch_") + name + QStringLiteral(".png");
  }
  [[nodiscard]] bool popupShowing() const {
    const auto popup = homeScreen()->popupContainer();
    return popup && popup->isShowing();
  }
  [[nodiscard]] std::shared_ptr<kit::Button> messageButton() const {
    return std::dynamic_pointer_cast<kit::Button>(
        homeScreen()->view()->viewWithTag(Home_ViewController::kMessageButtonTag));
  }

  // Both numbers at the server with names and beans of their own, the next one with nothing
  // unread and 20 of 80 megabytes used; the first signed in, its home showing its figures, a
  // ticker line and (but in the first case) its gift pop-up on its way.
  void launchTheFirstNumber() {
    openAccount(kMobile);
    openAccount(kNext);
    setUsage(kNext, 20, 80);
    server->withStore([](ServerStore& store) {
      auto& db = store.db();
      db.run("UPDATE users SET nick_name = ?, score = ? WHERE mobile = ?", {kTheirName, kTheirScore, kMobile});
      db.run("UPDATE users SET nick_name = ?, score = ? WHERE mobile = ?", {kNextName, kNextScore, kNext});
      db.run("DELETE FROM messages WHERE user_id = (SELECT id FROM users WHERE mobile = ?)", {kNext});
      db.run("DELETE FROM ads WHERE place = 'popup'");
    });
    storeSession(0);
    kit::UserDefaults::standard().removeObjectForKey(Home_ViewController::kPopAdAddressKey);
    std::optional<QVariantMap> gift;
    if (GetParam().popUp != PopUp::Absent) {
      gift = adEntry(66, QStringLiteral("先前号码的礼物"), 2, 0, server->baseUrl() + "/images/" + picture(),
                     QStringLiteral("http://127.0.0.1/theirs.html"));
    }
    answer(
        QStringLiteral("Home"), 0,
        homePayload(QStringLiteral("38888"), QStringLiteral("77777"),
                    {adEntry(5, kTheirTicker, 2, 0, QString(), QStringLiteral("http://127.0.0.1/ticker.html"))}, gift));
    registerHomeRoutes();
    launch();
    ASSERT_TRUE(waitForHome());
    // Its push channel reported, so that no report of theirs goes out after they signed out.
    ASSERT_TRUE(waitUntil([&] { return !server->pushBinding(kMobile).second.isEmpty(); }));
    MyBaiduPush::sharedInstance().waitForReports();
    driver->settle();
    ASSERT_EQ(homeScreen()->FlowLab()->text(), kTheirUsage);
    ASSERT_EQ(homeScreen()->doudouLab()->text(), QStringLiteral("智慧豆:%1").arg(kTheirScore));
    // The message centre counted unread group messages of theirs.
    UserProfile::sharedInstance().setMsgCount_qun(3);
  }

  // The first number signs out (its session ends, as an expiry or the settings' sign-out end it)
  // with the pop-up where the case puts it; the sign-in screen comes up.
  void signOutTheFirstNumber() {
    flowtest::AnswerGate* picture = nullptr;
    if (GetParam().popUp == PopUp::Loading || GetParam().popUp == PopUp::Waiting) {
      picture = &holdAnswers(QStringLiteral("image/") + this->picture(), -1);
    }
    ASSERT_NO_FATAL_FAILURE(launchTheFirstNumber());
    LogCapture log;
    switch (GetParam().popUp) {
      case PopUp::Absent: break;
      case PopUp::Loading: ASSERT_TRUE(waitUntil([&] { return picture->waiting() >= 1; })); break;
      case PopUp::Waiting:
        ASSERT_TRUE(waitUntil([&] { return picture->waiting() >= 1; }));
        ASSERT_TRUE(driver->tap(*driver->findViewWithTag(Home_ViewController::kBarTagBase + 2)));
        driver->settle();
        ASSERT_NE(topScreen(), homeScreen());
        picture->open();
        ASSERT_TRUE(waitUntil([&] { return log.count(kWaits) == 1; }));
        break;
      case PopUp::Shown: ASSERT_TRUE(waitUntil([&] { return popupShowing(); })); break;
    }
    driver->settle();

    UseLoginManagerd::setToLogoutWithoutRequest();
    UseLoginManagerd::presentInCtrl(homeScreen(), {}, {}, {});
    ASSERT_TRUE(waitUntil([&] { return signInPresented(); }));
    driver->settle();
    EXPECT_FALSE(popupShowing()) << "their pop-up over the sign-in screen";
    if (GetParam().popUp == PopUp::Loading) {
      // The picture comes while the sign-in screen is up.
      picture->open();
      settleReplies();
      driver->settle();
    }
  }

  // Nothing of the first number anywhere the user can see, nor in what home holds for later.
  void expectNothingOfTheFirstNumber() {
    const auto home = homeScreen();
    for (const QString& theirs : {kTheirUsage, kTheirTicker, kTheirName, QStringLiteral("智慧豆:%1").arg(kTheirScore),
                                  QString::number(kTheirScore)}) {
      EXPECT_FALSE(driver->isShowing(theirs)) << theirs.toStdString();
    }
    EXPECT_NE(home->progressBar()->valueText(), QStringLiteral("50"));
    EXPECT_FALSE(popupShowing()) << "their pop-up over the next number's home";
    EXPECT_FALSE(home->popAdMod().has_value()) << "a tap would open their gift";
    for (const adInfoListModel& line : home->actArr()) EXPECT_NE(line.title, kTheirTicker);
    EXPECT_EQ(home->doudouLab()->text(), QStringLiteral("智慧豆:%1").arg(kNextScore));
    EXPECT_EQ(messageButton()->imageForState(kit::Normal)->name().toStdString(), "Home_msg_1")
        << "their unread messages";
    // The menu's header.
    drawer()->openDrawerSide(kit::DrawerSide::Left, false);
    driver->settle();
    const auto menu = std::dynamic_pointer_cast<Left_ViewController>(drawer()->leftDrawerViewController());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->Tellab()->text(), kNextName);
    EXPECT_EQ(menu->Doulab()->text(), QString::number(kNextScore));
    drawer()->closeDrawer(false);
    driver->settle();
  }

  // The page as after a fresh sign-in: no figures at all.
  void expectNoFigures() {
    const auto home = homeScreen();
    EXPECT_EQ(home->FlowLab()->text(), QStringLiteral("0M/0M"));
    EXPECT_EQ(home->progressBar()->value(), 0);
    EXPECT_EQ(home->progressBar()->displayedValue(), 0);
    EXPECT_TRUE(home->actArr().empty());
  }
};

TEST_P(AccountSwitchTest, NothingOfTheFirstNumberShowsForTheNext) {
  ASSERT_NO_FATAL_FAILURE(signOutTheFirstNumber());
  const int replies = homeScreen()->homeRequestsFinished();

  flowtest::AnswerGate* held = nullptr;
  switch (GetParam().home) {
    case NextHome::Held: held = &holdAnswers(QStringLiteral("Home")); break;
    case NextHome::Failed: {
      // A gateway's page in place of the reply.
      TestControl::Override gateway = flowtest::httpFailure(502);
      gateway.httpBody = "<html><body><h1>502 Bad Gateway</h1></body></html>";
      gateway.times = 1;
      server->control().setOverride(QStringLiteral("Home"), gateway);
      break;
    }
    case NextHome::Answered: server->control().clearOverride(QStringLiteral("Home")); break;
  }
  signInOnScreen(kNext);
  ASSERT_TRUE(waitUntil([&] { return requestsFrom(QStringLiteral("Home"), kNext) >= 1; }));
  if (held) {
    ASSERT_TRUE(waitUntil([&] { return held->waiting() == 1; }));
  } else {
    ASSERT_TRUE(waitForHome(replies + 1));
    MyBaiduPush::sharedInstance().waitForReports();
    settleReplies();
  }
  driver->settle();
  ASSERT_FALSE(signInPresented());
  ASSERT_EQ(topScreen(), homeScreen());

  expectNothingOfTheFirstNumber();
  switch (GetParam().home) {
    case NextHome::Held:
      expectNoFigures();
      EXPECT_FALSE(driver->isShowing(HomeSessionBar::kRetryTitle));
      held->open();
      ASSERT_TRUE(waitForHome(replies + 1));
      break;
    case NextHome::Failed: {
      expectNoFigures();
      ASSERT_TRUE(driver->isShowing(HomeSessionBar::kRetryTitle)) << "nothing says the figures are missing";
      EXPECT_EQ(homeOverlay(), nullptr);
      // The retry brings the next number's figures, and the strip goes.
      ASSERT_TRUE(driver->tapText(HomeSessionBar::kRetryTitle));
      ASSERT_TRUE(waitForHome(replies + 2));
      settleReplies();
      driver->settle();
      EXPECT_EQ(homeScreen()->FlowLab()->text(), QStringLiteral("20M/80M"));
      EXPECT_FALSE(driver->isShowing(HomeSessionBar::kRetryTitle));
      break;
    }
    case NextHome::Answered:
      EXPECT_EQ(homeScreen()->FlowLab()->text(), QStringLiteral("20M/80M"));
      driver->advance(Home_ViewController::kSweepSeconds);
      EXPECT_DOUBLE_EQ(homeScreen()->progressBar()->displayedValue(), 25);
      EXPECT_FALSE(driver->isShowing(HomeSessionBar::kRetryTitle));
      break;
  }
  EXPECT_FALSE(popupShowing());
}

INSTANTIATE_TEST_SUITE_P(Switches, AccountSwitchTest,
                         ::testing::Values(Switch{"NoPopUp_Held", PopUp::Absent, NextHome::Held},
                                           Switch{"NoPopUp_Failed", PopUp::Absent, NextHome::Failed},
                                           Switch{"NoPopUp_Answered", PopUp::Absent, NextHome::Answered},
                                           Switch{"PopUpLoading_Held", PopUp::Loading, NextHome::Held},
                                           Switch{"PopUpLoading_Failed", PopUp::Loading, NextHome::Failed},
                                           Switch{"PopUpLoading_Answered", PopUp::Loading, NextHome::Answered},
                                           Switch{"PopUpWaiting_Held", PopUp::Waiting, NextHome::Held},
                                           Switch{"PopUpWaiting_Failed", PopUp::Waiting, NextHome::Failed},
                                           Switch{"PopUpWaiting_Answered", PopUp::Waiting, NextHome::Answered},
                                           Switch{"PopUpShown_Held", PopUp::Shown, NextHome::Held},
                                           Switch{"PopUpShown_Failed", PopUp::Shown, NextHome::Failed},
                                           Switch{"PopUpShown_Answered", PopUp::Shown, NextHome::Answered}),
                         [](const ::testing::TestParamInfo<Switch>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hometest
