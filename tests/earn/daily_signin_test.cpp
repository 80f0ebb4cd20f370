// The daily sign-in: the page laid out on the 320-point reference, the counters a reply fills,
// the rules text and card, the strip of recommended packages, and signing in once a day.
#include <thread>

#include "earn/Rregister_ViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ModalShadeContainer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "tests/earn/earn_support.h"
#include "ui/RollingNumberLabel.h"

namespace {

// signInfo builds a DailySignInfo reply with fixed counters: 12 times, 96 in total and 9 today.
// The tests vary only four fields. timesPerMonth is shown in the digit tiles. signIndex 1 shows
// today as signed, with the button selected, and 0 leaves it open. The rule text and the
// recommended list are passed as given.
QVariantMap signInfo(qint64 timesPerMonth, qint64 signIndex, const QString& rule, const QVariantList& recommendations) {
  return {{QStringLiteral("times"), 12},
          {QStringLiteral("totalScore"), 96},
          {QStringLiteral("score"), 9},
          {QStringLiteral("signInDays"), QStringLiteral("1,2")},
          {QStringLiteral("timesPerMonth"), timesPerMonth},
          {QStringLiteral("signInRule"), rule},
          {QStringLiteral("signIndex"), signIndex},
          {QStringLiteral("otherInfo"),
           QVariantMap{{QStringLiteral("foundAppTitle"), QString()},
                       {QStringLiteral("foundAppDesc"), QString()},
                       {QStringLiteral("foundAppBtnText"), QString()},
                       {QStringLiteral("foundAppType"), 0},
                       {QStringLiteral("recommendTitle"), QString()},
                       {QStringLiteral("recommendList"), recommendations},
                       {QStringLiteral("adInfo"), QVariantMap{{QStringLiteral("placeType"), 0},
                                                              {QStringLiteral("token"), QString()},
                                                              {QStringLiteral("confId"), QString()},
                                                              {QStringLiteral("adInfoList"), QVariantList()}}},
                       {QStringLiteral("appUsedStatus"), 0}}}};
}

// The id and objId carry the same value. Type 2 is the only type the strip shows, and objId
// becomes the button's tag and, on a tap, the routed addFlowId.
QVariantMap recommendation(qint64 objId, qint64 type) {
  return {{QStringLiteral("id"), objId},
          {QStringLiteral("objId"), objId},
          {QStringLiteral("objName"), QStringLiteral("包")},
          {QStringLiteral("type"), type},
          {QStringLiteral("iconPath"), QStringLiteral("")}};
}

// Each test starts signed in with the test mobile, in a 320x568 window, the reference width.
// Package detail is registered so that taps on the strip are recorded in routed.
class DailySignIn : public earntest::EarnScreenTest {
protected:
  void SetUp() override {
    EarnScreenTest::SetUp();
    signIn(earntest::kMobile, true);
    showNavigation(kit::Size(320, 568));
    registerRoutedScreens({Routing::Route::PackageDetail});
  }
  // open counts the DailySignInfo requests before pushing, so it waits for a new request and not
  // one left by an earlier screen. It then waits for ruleStr, which is set once the first reply
  // has been applied. Passing false returns at once, for tests that hold the reply back.
  std::shared_ptr<Rregister_ViewController> open(bool waitForReply = true) {
    const std::size_t before = requests(QStringLiteral("DailySignInfo")).size();
    auto screen = push(std::make_shared<Rregister_ViewController>());
    if (waitForReply) {
      EXPECT_TRUE(waitFor([&] { return requests(QStringLiteral("DailySignInfo")).size() > before; }));
      EXPECT_TRUE(waitFor([&] { return screen->ruleStr().has_value(); })) << "the first reply";
      driver->settle();
    }
    return screen;
  }
};

// rulesText splits the server's text on "##", numbers each piece from 1 and adds the fixed
// disclaimer as the last item. Empty pieces keep their number, so "" gives one empty item before
// the disclaimer and "a##" gives two.
TEST(SignInRules, TheServersItemsAreNumberedAndTheDisclaimerComesLast) {
  const struct {
    const char* rule;
    const char* text;
  } cases[] = {
      {"a##b", "1.a\n2.b\n3.所有活动与苹果公司无关"},
      {"", "1.\n2.所有活动与苹果公司无关"},
      {"a##", "1.a\n2.\n3.所有活动与苹果公司无关"},
      {"每日签到可获得智慧豆", "1.每日签到可获得智慧豆\n2.所有活动与苹果公司无关"},
      // The server's text shows as it is, also where it looks like a placeholder.
      {"满7天送10%1次", "1.满7天送10%1次\n2.所有活动与苹果公司无关"},
      {"%2##%1%3", "1.%2\n2.%1%3\n3.所有活动与苹果公司无关"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Rregister_ViewController::rulesText(QString::fromUtf8(c.rule)), QString::fromUtf8(c.text)) << c.rule;
  }
}

TEST_F(DailySignIn, ThePageSitsOnTheReferenceGrid) {
  auto& info = holdAnswers(QStringLiteral("DailySignInfo"));
  auto screen = open(false);
  EXPECT_EQ(screen->title(), QStringLiteral("签到"));
  // The placeholders until the first reply.
  EXPECT_EQ(screen->plusDou()->text(), QStringLiteral("+0"));
  EXPECT_EQ(screen->label2()->text(), QStringLiteral("0"));
  EXPECT_EQ(screen->label4()->text(), QStringLiteral("0次"));
  EXPECT_EQ(screen->label6()->text(), QStringLiteral("0"));
  EXPECT_FALSE(screen->ETBtn()->isSelected());
  EXPECT_TRUE(driver
                  ->findViews<kit::Label>(
                      [&](const kit::Label& digit) { return digit.isDescendantOf(screen->numView().get()); })
                  .empty())
      << "the two tiles without digits";
  EXPECT_TRUE(screen->stripButtons().empty());
  EXPECT_FALSE(screen->ruleStr());
  // The rules card before any reply: the title over an empty text.
  screen->ruleBtnClick();
  driver->settle();
  ASSERT_NE(screen->alert(), nullptr);
  EXPECT_TRUE(driver->isShowing(QStringLiteral("签到规则")));
  auto rules = driver->findView<kit::TextView>();
  ASSERT_NE(rules, nullptr);
  EXPECT_TRUE(rules->text().isEmpty());
  // btnClick closes the card before the frames are read.
  screen->btnClick();
  driver->settle();

  // The expected frames sit on the 320-point grid. The 150-wide sign button is centred at (320 -
  // 150) / 2 = 85, and the 85-wide digits at (320 - 85) / 2 = 117.5. The strip and its background
  // share one frame.
  const struct {
    const char* what;
    kit::Rect frame;
  } frames[] = {
      {"sign button", screen->ETBtn()->frame()},      {"digits", screen->numView()->frame()},
      {"beans of today", screen->plusDou()->frame()}, {"heading", screen->label8()->frame()},
      {"strip", screen->ad_scroollView()->frame()},   {"strip background", screen->baseBG()->frame()},
  };
  const kit::Rect expected[] = {kit::Rect(85, 20, 150, 140), kit::Rect(117.5, 190, 85, 60),
                                kit::Rect(0, 260, 160, 28),  kit::Rect(0, 370, 320, 25),
                                kit::Rect(15, 415, 290, 90), kit::Rect(15, 415, 290, 90)};
  for (std::size_t i = 0; i < std::size(frames); ++i) EXPECT_EQ(frames[i].frame, expected[i]) << frames[i].what;
  EXPECT_DOUBLE_EQ(screen->scroollView()->contentSize().height, 520);
  EXPECT_EQ(screen->ruleButton()->frame(), kit::Rect(0, 10, 65, 20));
  info.open();
  ASSERT_TRUE(waitFor([&] { return screen->ruleStr().has_value(); }));
}

// Of the four recommendations, one is type 1 and three are type 2. Only the three packages become
// 50-point buttons, at x = 10 + 60 × i, so the third sits at 130 and the content is 180 + 10 = 190
// wide. The middle button carries tag 3 from objId 3, and a tap routes to package detail with
// addFlowId 3 and relationId 0.
TEST_F(DailySignIn, AReplyFillsTheCountersTheRulesAndTheStrip) {
  answer(QStringLiteral("DailySignInfo"), 0,
         signInfo(7, 0, QStringLiteral("a##b"),
                  {recommendation(1, 2), recommendation(501, 1), recommendation(3, 2), recommendation(5, 2)}));
  auto screen = open();
  EXPECT_EQ(screen->plusDou()->text(), QStringLiteral("+9"));
  EXPECT_EQ(screen->label2()->text(), QStringLiteral("96"));
  EXPECT_EQ(screen->label4()->text(), QStringLiteral("12")) << "the bare number, without the placeholder's unit";
  EXPECT_EQ(screen->label6()->text(), QString::number(UserProfile::sharedInstance().userInfo()->score));
  // The month count is padded to two digits, "07", and after 2 seconds the rolling label shows the
  // same digits.
  EXPECT_EQ(screen->numView()->text(), QStringLiteral("07"));
  driver->advance(2);
  EXPECT_EQ(screen->numView()->shownDigits(), QStringLiteral("07"));
  EXPECT_FALSE(screen->ETBtn()->isSelected());
  EXPECT_EQ(*screen->ruleStr(), QStringLiteral("1.a\n2.b\n3.所有活动与苹果公司无关"));
  // Only packages (type 2) show, one every 60 points on the reference screen.
  ASSERT_EQ(screen->stripButtons().size(), 3u);
  EXPECT_EQ(screen->stripButtons()[0]->frame(), kit::Rect(10, 20, 50, 50));
  EXPECT_EQ(screen->stripButtons()[2]->frame(), kit::Rect(130, 20, 50, 50));
  EXPECT_EQ(screen->ad_scroollView()->contentSize(), kit::Size(190, 90));
  EXPECT_EQ(screen->stripButtons()[1]->tag(), 3);
  driver->advance(2.5);
  driver->tap(*screen->stripButtons()[1]);
  driver->settle();
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0]->route, Routing::Route::PackageDetail);
  EXPECT_EQ(routed[0]->params.addFlowId, 3);
  EXPECT_EQ(routed[0]->params.relationId, 0);
}

// A three-digit count gets three columns but keeps the 85-point width. signIndex 1 selects the
// button. A list without type 2 leaves the strip empty, with a content width of 10, the margin
// alone.
TEST_F(DailySignIn, ThreeDigitsShareTheSameWidth) {
  answer(QStringLiteral("DailySignInfo"), 0, signInfo(123, 1, QString(), {recommendation(9, 1)}));
  auto screen = open();
  EXPECT_EQ(screen->numView()->text(), QStringLiteral("123"));
  EXPECT_EQ(screen->numView()->columnCount(), 3);
  EXPECT_EQ(screen->numView()->frame().width(), 85);
  EXPECT_TRUE(screen->ETBtn()->isSelected());
  EXPECT_TRUE(screen->stripButtons().empty());
  EXPECT_EQ(screen->ad_scroollView()->contentSize().width, 10);
}

// This test uses the demo month. Two quick taps must send only one DailySignPost. Its success
// brings a second DailySignInfo, which selects the button. The strip is rebuilt with the same tags
// in the same order and three icons, and label6 shows the raised score.
TEST_F(DailySignIn, SigningInOnceADay) {
  auto screen = open();
  ASSERT_FALSE(screen->ETBtn()->isSelected()) << "the demo month leaves today open";
  const qint64 beansBefore = UserProfile::sharedInstance().userInfo()->score;
  ASSERT_EQ(screen->stripButtons().size(), 3u);
  std::vector<long> packages;
  for (const auto& button : screen->stripButtons()) packages.push_back(button->tag());
  driver->advance(2.5);
  driver->tap(*screen->ETBtn());
  driver->tap(*screen->ETBtn());
  ASSERT_TRUE(waitFor([&] { return requests(QStringLiteral("DailySignInfo")).size() >= 2; }));
  EXPECT_EQ(requests(QStringLiteral("DailySignInfo")).size(), 2u);
  ASSERT_TRUE(waitFor([&] { return screen->ETBtn()->isSelected(); }));
  settleReplies();
  EXPECT_EQ(requests(QStringLiteral("DailySignPost")).size(), 1u) << "one sign-in at a time";
  EXPECT_EQ(log.countEnding(QStringLiteral("tip success :签到成功!")), 1);
  // The refreshed page: today's beans counted, each package once (the strip is built anew, not
  // added to).
  std::vector<long> shown;
  int icons = 0;
  for (const auto& view : screen->ad_scroollView()->subviews()) {
    if (auto button = std::dynamic_pointer_cast<kit::Button>(view)) shown.push_back(button->tag());
    icons += std::dynamic_pointer_cast<kit::ImageView>(view) ? 1 : 0;
  }
  EXPECT_EQ(shown, packages);
  EXPECT_EQ(icons, 3);
  EXPECT_GT(UserProfile::sharedInstance().userInfo()->score, beansBefore);
  EXPECT_EQ(screen->label6()->text(), QString::number(UserProfile::sharedInstance().userInfo()->score));

  // Signed today: a tap says so and sends nothing.
  driver->advance(2.5);
  // Once today is signed, a tap shows the already-signed toast and no further DailySignPost is
  // sent.
  driver->tap(*screen->ETBtn());
  driver->idle();
  EXPECT_EQ(log.errorToasts(QStringLiteral("今日已签到")), 1);
  settleReplies();
  EXPECT_EQ(requests(QStringLiteral("DailySignPost")).size(), 1u);
}

// A reply's beans are added to the score on the request's thread once its success has returned,
// which may be after the page refreshed by that success read the score: the beans shown follow
// every later change of the user's record, whichever thread makes it, and fit their new width.
TEST_F(DailySignIn, TheBeansShownFollowTheScoreChangedAfterThePageWasFilled) {
  // Three changes are applied in order, each followed by idle. The first adds 123456 on a worker
  // thread, the second takes 6 away on the main thread, giving start + 123450, and the third
  // replaces the record with a score of 7. After each one, the label's width must equal its
  // fitting width, so a longer number is not clipped.
  auto screen = open();
  ASSERT_NE(UserProfile::sharedInstance().userInfo(), nullptr);
  const qint64 start = UserProfile::sharedInstance().userInfo()->score;
  const struct {
    const char* what;
    std::function<void()> change;
    qint64 shown;
  } changes[] = {
      {"beans a reply brought, added on a worker",
       [] { std::thread([] { UserProfile::sharedInstance().addToScore(123456); }).join(); }, start + 123456},
      {"beans spent on the main thread", [] { UserProfile::sharedInstance().addToScore(-6); }, start + 123450},
      {"a new record",
       [] {
         UserInfo user = *UserProfile::sharedInstance().userInfo();
         user.score = 7;
         UserProfile::sharedInstance().setUserInfo(std::make_shared<const UserInfo>(user));
       },
       7},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    c.change();
    driver->idle();
    EXPECT_EQ(screen->label6()->text(), QString::number(c.shown));
    EXPECT_DOUBLE_EQ(screen->label6()->frame().width(),
                     screen->label6()->sizeThatFits(kit::Size(100000, 100000)).width);
  }
  // A change after the page has gone reaches nothing.
  std::weak_ptr<Rregister_ViewController> gone = screen;
  navigation->popViewController(false);
  screen.reset();
  driver->settle();
  UserProfile::sharedInstance().addToScore(1);
  driver->idle();
  EXPECT_TRUE(gone.expired()) << "the record's changes keep the page alive";
}

// The sign-in is answered once with code 9999. isload is already true right after the click, and
// when it clears no toast has shown and the button is still unselected. A second click then
// succeeds.
TEST_F(DailySignIn, AFailedSignInIsSilentAndCanBeTriedAgain) {
  auto screen = open();
  answer(QStringLiteral("DailySignPost"), 9999, QVariant(), QStringLiteral("签到失败"), 1);
  driver->advance(2.5);
  screen->ETBtnClick();
  EXPECT_TRUE(screen->isload());
  ASSERT_TRUE(waitFor([&] { return !screen->isload(); }));
  driver->idle();
  EXPECT_EQ(log.allErrorToasts(), 0);
  EXPECT_FALSE(screen->ETBtn()->isSelected());
  screen->ETBtnClick();
  ASSERT_TRUE(waitFor([&] { return screen->ETBtn()->isSelected(); }));
}

// On a computer's keyboard Escape closes the rules card as its close button does; Return has
// nothing to confirm there and leaves it up.
TEST_F(DailySignIn, EscapeClosesTheRulesCardAndReturnLeavesIt) {
  // With the on-screen keyboard turned off, pressKey reports whether the card handled the key.
  // Return is not handled and leaves the card up. Escape is handled, hides the card and removes it
  // from its superview, while the page stays on top.
  auto screen = open();
  driver->window().setShowsOnScreenKeyboard(false);
  screen->ruleBtnClick();
  driver->settle();
  auto card = screen->alert();
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(driver->pressKey(QStringLiteral("Return")));
  driver->settle();
  EXPECT_TRUE(card->isShowing());
  EXPECT_TRUE(driver->pressKey(QStringLiteral("Escape")));
  driver->settle();
  EXPECT_FALSE(card->isShowing());
  EXPECT_EQ(card->superview(), nullptr);
  EXPECT_EQ(navigation->topViewController(), screen) << "the page stays";
}

// The card does not close on a background tap. It is 220x200 and shows ruleStr in a non-editable
// text view. A tap at (10, 500) leaves it up, and only btnClick closes it.
TEST_F(DailySignIn, TheRulesCardClosesOnlyByItsButton) {
  auto screen = open();
  screen->ruleBtnClick();
  driver->settle();
  auto card = screen->alert();
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->closesOnBackgroundTap());
  EXPECT_EQ(card->contentView()->frame().size, kit::Size(220, 200));
  auto rules = driver->findView<kit::TextView>();
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->text(), *screen->ruleStr());
  EXPECT_FALSE(rules->isEditable());
  driver->tapAt(kit::Point(10, 500));
  driver->settle();
  EXPECT_TRUE(card->isShowing());
  screen->btnClick();
  driver->settle();
  EXPECT_FALSE(card->isShowing());
}

}  // namespace
