// The share road: the ways from the server, the sheet, the platform share or the SMS composer,
// and the share record with its exact parameters and every message the user reads.
#include <QUrlQuery>

#include "core/service/UseLoginManagerd.h"
#include "earn/QxShare.h"
#include "earn/SharePopupView.h"
#include "earn/SocialShare.h"
#include "platform/services/MessageComposeViewController.h"
#include "platform/services/ShareQrPanel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "products/AddFlowResultViewController.h"
#include "tests/earn/earn_support.h"

namespace {

using earntest::SharingScreen;
using Service = kit::SocialShareService;

// Builds one entry of a ShareWayList reply. The content and url keys are inserted only when given,
// so leaving them out yields a way that has no such keys at all, not one with empty strings; every
// other key is fixed here.
QVariantMap way(int id, int typeId, const QString& name, const std::optional<QString>& content = std::nullopt,
                const std::optional<QString>& url = std::nullopt) {
  QVariantMap map{{QStringLiteral("id"), id},
                  {QStringLiteral("shareTypeId"), typeId},
                  {QStringLiteral("shareTypeName"), name},
                  {QStringLiteral("shareTypeIcon"), QStringLiteral("")},
                  {QStringLiteral("title"), QStringLiteral("方式标题")},
                  {QStringLiteral("iconPath"), QStringLiteral("http://img/way.png")}};
  if (content) map.insert(QStringLiteral("content"), *content);
  if (url) map.insert(QStringLiteral("url"), *url);
  return map;
}

// Wraps ways in the shape of a ShareWayList reply. The score is the number the sheet title
// announces (see TheSheetTitleAnnouncesTheBeansOfOneOrMore); it defaults to 10, while maxScore and
// the copy text are fixed.
QVariantMap waysReply(const QVariantList& ways, qint64 score = 10) {
  return {{QStringLiteral("shareTypeList"), ways},
          {QStringLiteral("score"), score},
          {QStringLiteral("maxScore"), 50},
          {QStringLiteral("theCopyContent"), QStringLiteral("复制这段话")}};
}

// Every test starts signed in as the test number, with navigation shown, the sharing service
// installed and a SharingScreen pushed. Its successes counter tells how many shares reached the
// screen's success callback.
class ShareRoad : public earntest::EarnScreenTest {
protected:
  void SetUp() override {
    EarnScreenTest::SetUp();
    signIn();
    showNavigation();
    installSharing();
    // The screen is kept in the fixture so tests can read its successes counter and later pop back
    // to it with popToViewController.
    screen = push(std::make_shared<SharingScreen>());
  }
  void TearDown() override {
    // Drops the fixture's own reference before the base teardown runs.
    screen.reset();
    EarnScreenTest::TearDown();
  }

  // Starts a share from the screen and waits for the sheet.
  std::shared_ptr<SharePopupView> share(std::int32_t source, std::int32_t objId, const QString& name,
                                        const QString& content = QString(), const QString& url = QString()) {
    // The two empty strings fill arguments the tests never vary; content and url stay null
    // QStrings unless given.
    screen->shareWithSourceId(source, objId, name, QString(), QString(), content, url);
    // A timeout is only reported here, so the method can still return null; callers ASSERT_NE on
    // the result before using it.
    EXPECT_TRUE(waitFor([] { return QxShare::sharedInstance().currentSheet() != nullptr; })) << "the sheet";
    // Settles before returning so the sheet is in place when the caller reads its labels or taps
    // its buttons.
    driver->settle();
    return QxShare::sharedInstance().currentSheet();
  }
  // Picks the way by its name in the sheet and lets the sheet close and the share run.
  // The subscriber's beans: as the server keeps them, and as the app holds them.
  [[nodiscard]] qint64 serverBeans() const {
    // -1 is only the starting value; the store callback overwrites it with the score the server
    // holds for the test number.
    qint64 beans = -1;
    // Reading through withStore gives the server's own count, independent of what the app was
    // told.
    server->withStore([&](ServerStore& store) { beans = store.userByMobile(earntest::kMobile)->score; });
    return beans;
  }
  // The app's copy of the score, which EachRecordedShareRaisesTheBeansUntilTheDaysCap checks
  // against the server's after each record.
  [[nodiscard]] static qint64 appBeans() { return UserProfile::sharedInstance().userInfo()->score; }

  void pick(const QString& name) {
    auto sheet = QxShare::sharedInstance().currentSheet();
    ASSERT_NE(sheet, nullptr);
    std::shared_ptr<kit::Button> button;
    // wayLabels and wayButtons run in parallel by index, so the label's index picks the button. If
    // two labels share a name, the later one wins.
    for (std::size_t i = 0; i < sheet->wayLabels().size(); ++i) {
      if (sheet->wayLabels()[i]->text() == name) button = sheet->wayButtons()[i];
    }
    ASSERT_NE(button, nullptr) << name.toStdString();
    ASSERT_TRUE(driver->tap(*button)) << name.toStdString();
    // Advances past the sheet's animation time plus 0.05 s so the sheet is gone and the picked way
    // has started; idle then runs the queued work.
    driver->advance(SharePopupView::kAnimationSeconds + 0.05);
    driver->idle();
  }

  std::shared_ptr<SharingScreen> screen;
};

// Checks the name-to-platform mapping. A name extended past a known one, such as "短信分享给朋友" or
// "新浪微博(推荐)", keeps that name's type. "QQ" and "微信" alone, the empty name and "腾讯微博" map to
// nothing.
TEST(SocialShareNames, ThePlatformIsTheFirstPrefixThatMatches) {
  const struct {
    const char* name;
    std::optional<qint32> type;
  } cases[] = {
      {"新浪微博", 1},
      {"人人网", 7},
      {"QQ好友", 24},
      {"QQ空间", 6},
      {"微信好友", 22},
      {"微信朋友圈", 23},
      {"短信", 19},
      {"短信分享给朋友", 19},
      {"手机通讯录", 100},
      {"新浪微博(推荐)", 1},
      {"腾讯微博", std::nullopt},
      {"QQ", std::nullopt},
      {"", std::nullopt},
      {"微信", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SocialShare::platformTypeForName(QString::fromUtf8(c.name)), c.type) << c.name;
  }
}

TEST_F(ShareRoad, ANameThatMatchesNoPlatformShowsItsErrorAndSharesNothing) {
  // The lookup on its own, with no share, already raises the unsupported-way toast once idle runs.
  EXPECT_EQ(SocialShare::shareTypeOfName(QStringLiteral("腾讯微博")), SocialShare::kUnknownType);
  driver->idle();
  EXPECT_EQ(log.errorToasts(QStringLiteral("暂不支持该分享方式")), 1);

  // Counts calls to both the success and the failure callback, so any callback at all would show
  // up.
  int calls = 0;
  // The full share call with an unmatched name toasts a second time, records nothing with the
  // service, and calls neither callback.
  SocialShare::shareContenttitleurlimageUrlsocialNamesucessfailure(
      QStringLiteral("t"), QString(), QString(), QString(), QStringLiteral("好友动态"), [&] { ++calls; },
      [&](const QString&) { ++calls; });
  driver->idle();
  EXPECT_EQ(log.errorToasts(QStringLiteral("暂不支持该分享方式")), 2);
  EXPECT_TRUE(shares()->records().isEmpty());
  EXPECT_EQ(calls, 0);
}

TEST_F(ShareRoad, TheWrapperFillsTheContentObjectAsTheServiceExpectsIt) {
  const struct {
    QString title, url, image;
    QString sentTitle;
    std::optional<QString> sentUrl;
    QString sentImage;
  } cases[] = {
      {QStringLiteral("标题"), QStringLiteral("http://l/"), QStringLiteral("http://i.png"), QStringLiteral("标题"),
       QStringLiteral("http://l/"), QStringLiteral("http://i.png")},
      {QString(), QString(), QString(), QStringLiteral("雾岚星语站"), std::nullopt, QString()},
  };
  // The first case passes every field through unchanged. In the second, an empty title becomes the
  // app's name, an empty url is sent as no url at all, and an empty image stays an empty string.
  for (const auto& c : cases) {
    SocialShare::shareContenttitleurlimageUrlsocialNamesucessfailure(QStringLiteral("正文"), c.title, c.url, c.image,
                                                                     QStringLiteral("QQ好友"), {}, {});
  }
  driver->idle();
  // The service's share list follows call order, so index i matches cases[i].
  const auto recorded = shares()->shares();
  ASSERT_EQ(recorded.size(), 2);
  for (int i = 0; i < 2; ++i) {
    const auto& content = recorded[i].content;
    // The platform type 24 comes from the name "QQ好友" through the mapping tested above.
    EXPECT_EQ(recorded[i].platformType, 24);
    EXPECT_EQ(content.text, QStringLiteral("正文"));
    // The body goes into both text and description; defaultText and mediaType 2 are the same for
    // every call.
    EXPECT_EQ(content.description, QStringLiteral("正文"));
    EXPECT_EQ(content.defaultText, QStringLiteral("默认内容"));
    EXPECT_EQ(content.mediaType, 2);
    EXPECT_EQ(content.title, cases[i].sentTitle);
    EXPECT_EQ(content.url, cases[i].sentUrl);
    EXPECT_EQ(content.imageUrl, cases[i].sentImage);
  }
}

TEST_F(ShareRoad, APlatformShareIsRecordedWithTheWayAndTheObjectAndCallsTheScreenBack) {
  auto sheet = share(QxShare::kSourceShareList, 5, QStringLiteral("流量节狂欢"), QStringLiteral("订购流量包赢智慧豆"));
  ASSERT_NE(sheet, nullptr);
  // The way list is requested with the source and object id as strings; kSourceShareList is sent
  // as "201".
  const auto asked = lastParams(QStringLiteral("ShareWayList"));
  EXPECT_EQ(asked.value(QStringLiteral("sourceCode")).toString(), QStringLiteral("201"));
  EXPECT_EQ(asked.value(QStringLiteral("objId")).toString(), QStringLiteral("5"));
  // The title's 10 is the score in the server's default way list; the default list has seven ways.
  EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("分享可得10智慧豆"));
  ASSERT_EQ(sheet->wayLabels().size(), 7u);

  pick(QStringLiteral("微信好友"));
  ASSERT_TRUE(waitForRequests(QStringLiteral("ShareRecordPost"), 1));
  // The caller's text wins over the way's; the way gives the title, link and picture.
  const auto recorded = shares()->shares();
  ASSERT_EQ(recorded.size(), 1);
  EXPECT_EQ(recorded[0].platformType, 22);
  EXPECT_EQ(recorded[0].content.text, QStringLiteral("订购流量包赢智慧豆"));
  EXPECT_EQ(recorded[0].content.title, QStringLiteral("雾岚星语站"));
  // The link and picture come from the server's default way, so both are built on the test
  // server's base url.
  EXPECT_EQ(recorded[0].content.url, server->baseUrl() + QStringLiteral("/pages/download.html"));
  EXPECT_EQ(recorded[0].content.imageUrl, server->baseUrl() + QStringLiteral("/images/share_logo.png"));

  // The record's parameters are compared as strings. type "0" marks a platform share, while the
  // SMS test expects "3". account goes empty.
  const QVariantMap record = lastParams(QStringLiteral("ShareRecordPost"));
  const QVariantMap expected{
      {QStringLiteral("objId"), QStringLiteral("5")},         {QStringLiteral("objName"), QStringLiteral("流量节狂欢")},
      {QStringLiteral("sourceCode"), QStringLiteral("201")},  {QStringLiteral("shareTypeId"), QStringLiteral("22")},
      {QStringLiteral("shareConfigId"), QStringLiteral("1")}, {QStringLiteral("account"), QStringLiteral("")},
      {QStringLiteral("type"), QStringLiteral("0")}};
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    EXPECT_EQ(record.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
  }
  // The screen hears of success only after the record request has been answered.
  ASSERT_TRUE(waitFor([&] { return screen->successes == 1; }));
  driver->idle();
  // A platform share shows the fixed "分享成功" tip exactly once.
  EXPECT_EQ(log.countEnding(QStringLiteral("tip success :分享成功")), 1);
}

TEST_F(ShareRoad, EachRecordedShareRaisesTheBeansUntilTheDaysCap) {
  // A share from the share list earns 10 beans, at most 50 a day; the app adds what the server
  // says the record earned.
  const qint64 serverStart = serverBeans();
  const qint64 appStart = appBeans();
  // Five shares at 10 beans reach the day's cap of 50, so the sixth is still recorded but earns 0.
  const qint64 earned[] = {10, 10, 10, 10, 10, 0};
  qint64 total = 0;
  for (std::size_t i = 0; i < std::size(earned); ++i) {
    SCOPED_TRACE(i);
    share(QxShare::kSourceShareList, 5, QStringLiteral("流量节狂欢"));
    pick(QStringLiteral("微信好友"));
    // Request counts add up over the test, so the i-th share waits for i + 1 records in all.
    ASSERT_TRUE(waitForRequests(QStringLiteral("ShareRecordPost"), i + 1));
    ASSERT_TRUE(waitFor([&] { return screen->successes == int(i) + 1; }));
    total += earned[i];
    EXPECT_EQ(serverBeans(), serverStart + total);
    // The app's score moves by the same amount as the server's after every record, including the
    // capped one.
    EXPECT_EQ(appBeans(), appStart + total);
    driver->advance(3);
  }
  // A share the platform did not carry is not recorded and earns nothing.
  shares()->setState(kit::SocialShareService::Fail);
  share(QxShare::kSourceShareList, 5, QStringLiteral("流量节狂欢"));
  pick(QStringLiteral("微信好友"));
  settleReplies();
  // Still six records, one for each of the earlier shares, and the app's beans are unchanged.
  EXPECT_EQ(requests(QStringLiteral("ShareRecordPost")).size(), std::size(earned));
  EXPECT_EQ(appBeans(), appStart + total);
}

TEST_F(ShareRoad, TheSheetTitleAnnouncesTheBeansOfOneOrMore) {
  const struct {
    qint64 score;
    const char* title;
  } cases[] = {{0, "分享"}, {-3, "分享"}, {1, "分享可得1智慧豆"}, {25, "分享可得25智慧豆"}};
  for (const auto& c : cases) {
    // Each case answers the way list with a single way and its own score.
    answer(QStringLiteral("ShareWayList"), 0, waysReply({way(1, 22, QStringLiteral("微信好友"))}, c.score));
    auto sheet = share(201, 1, QStringLiteral("x"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->titleLabel()->text(), QString::fromUtf8(c.title));
    sheet->cancelClicked();
    driver->advance(0.5);
    // After cancelling and letting the sheet close, the coordinator is reset so the next case
    // starts a fresh share.
    QxShare::sharedInstance().resetForTesting();
  }
  // No ways: title and cancel only.
  answer(QStringLiteral("ShareWayList"), 0, waysReply({}));
  auto empty = share(201, 1, QStringLiteral("x"));
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->wayButtons().empty());
  EXPECT_TRUE(driver->isShowing(QStringLiteral("取消")));
}

TEST_F(ShareRoad, AFailedWayListShowsItsReasonAndNoSheet) {
  // Answers the way list with a non-zero code and a message.
  answer(QStringLiteral("ShareWayList"), 7001, QVariant(), QStringLiteral("活动已结束"));
  // Calls the screen directly, since share() expects a sheet to appear.
  screen->shareWithSourceId(201, 1, QStringLiteral("x"), QString(), QString(), QString(), QString());
  ASSERT_TRUE(waitFor([&] { return log.errorToasts(QStringLiteral("活动已结束")) >= 1; }));
  // The server's message is toasted exactly once, and no sheet is left.
  EXPECT_EQ(log.errorToasts(QStringLiteral("活动已结束")), 1);
  EXPECT_EQ(QxShare::sharedInstance().currentSheet(), nullptr);
}

TEST_F(ShareRoad, OutcomesOfThePlatformAndOfTheRecord) {
  const struct {
    const char* what;
    int platformState;
    bool recordFails;
    int records;
    int successes;
    const char* errorToast;
  } cases[] = {
      {"shared and saved", Service::Success, false, 1, 1, nullptr},
      {"platform failed", Service::Fail, false, 0, 0, "分享失败，请重试"},
      {"platform neither", Service::Cancel, false, 0, 0, nullptr},
      // The server's own words about a failed record are not shown.
      {"record refused", Service::Success, true, 1, 0, "分享失败，请重试"},
  };
  // The request log is never cleared between cases, only the overrides are, so the expected record
  // count adds up case by case.
  int recordsSoFar = 0;
  for (const auto& c : cases) {
    shares()->setState(c.platformState);
    if (c.recordFails) {
      answer(QStringLiteral("ShareRecordPost"), 9001, QVariant(), QStringLiteral("分享方式不存在"));
    }
    // Snapshots are taken before each case so the checks measure only what this case adds.
    const int toastsBefore = log.allErrorToasts();
    const int namedBefore = c.errorToast ? log.errorToasts(QString::fromUtf8(c.errorToast)) : 0;
    const int successesBefore = screen->successes;
    share(201, 3, QStringLiteral("签到赢流量"));
    pick(QStringLiteral("QQ空间"));
    recordsSoFar += c.records;
    // Waits only when a record is expected; otherwise settleReplies below gives any stray request
    // time to show.
    if (c.records) ASSERT_TRUE(waitForRequests(QStringLiteral("ShareRecordPost"), std::size_t(recordsSoFar))) << c.what;
    settleReplies();
    EXPECT_EQ(int(requests(QStringLiteral("ShareRecordPost")).size()), recordsSoFar) << c.what;
    EXPECT_EQ(screen->successes - successesBefore, c.successes) << c.what;
    if (c.errorToast) {
      // Exactly one new error toast appears, and it is the named one. For a refused record this is
      // the generic text, not the server's message.
      EXPECT_EQ(log.allErrorToasts() - toastsBefore, 1) << c.what;
      EXPECT_EQ(log.errorToasts(QString::fromUtf8(c.errorToast)), namedBefore + 1) << c.what;
    } else {
      EXPECT_EQ(log.allErrorToasts(), toastsBefore) << c.what;
    }
    // Drops the refusing answer so it cannot affect a later case.
    server->control().clearOverrides();
  }
  // Across all cases, the server's own refusal message was never shown.
  EXPECT_EQ(log.errorToasts(QStringLiteral("分享方式不存在")), 0);
}

TEST_F(ShareRoad, OnePickPerSheetEvenWhileItCloses) {
  auto sheet = share(201, 2, QStringLiteral("x"));
  ASSERT_NE(sheet, nullptr);
  const auto button = sheet->wayButtons()[0];
  driver->tap(*button);
  // Only 0.1 s has passed, so the sheet is still closing when the second way is pressed below.
  driver->advance(0.1);
  // The sheet is sliding away; a second tap on a way starts nothing more.
  sheet->socialButtonClicked(*sheet->wayButtons()[1]);
  driver->advance(0.5);
  driver->idle();
  ASSERT_TRUE(waitForRequests(QStringLiteral("ShareRecordPost"), 1));
  settleReplies();
  // One platform share and one record: the second press started nothing.
  EXPECT_EQ(shares()->shares().size(), 1);
  EXPECT_EQ(requests(QStringLiteral("ShareRecordPost")).size(), 1u);
  EXPECT_EQ(sheet->superview(), nullptr);
}

TEST_F(ShareRoad, CancellingTheSheetEndsTheShareSilently) {
  auto sheet = share(201, 2, QStringLiteral("x"));
  ASSERT_NE(sheet, nullptr);
  // A tap on the panel's free area closes the sheet like the cancel button.
  driver->tapAt(kit::Point(sheet->bounds().width() / 2, sheet->contentView()->frame().y() + 5));
  driver->advance(0.5);
  EXPECT_EQ(sheet->superview(), nullptr);
  settleReplies();
  // Nothing reached the service, and no error toast was shown.
  EXPECT_TRUE(shares()->records().isEmpty());
  EXPECT_EQ(log.allErrorToasts(), 0);
}

// On the desktop the two messengers' ways show their link as a QR code. On a computer's keyboard
// Return is the panel's "已分享" (the share is recorded and earns its beans) and Escape its
// "关闭" (nothing is recorded), from the order's success page ("晒一晒") as from the share list.
TEST_F(ShareRoad, TheQrPanelTakesReturnAsSharedAndEscapeAsClosed) {
  // Switches the sharing connector to desktop, so the messenger ways show a QR panel instead of
  // calling the platform service.
  SocialShare::useSharingSettings({{QStringLiteral("connector"), QStringLiteral("desktop")}});
  kit::SmsHandoff::setCurrent(sms);
  // Turns off the on-screen keyboard so the key presses below act as keys on a computer's
  // keyboard.
  driver->window().setShowsOnScreenKeyboard(false);
  struct Case {
    const char* from;
    const char* way;
    const char* key;
    bool recorded;
  };
  const Case cases[] = {
      {"order success", "微信好友", "Escape", false},
      {"order success", "微信好友", "Return", true},
      {"share list", "微信朋友圈", "Escape", false},
      {"share list", "微信朋友圈", "Return", true},
  };
  std::size_t records = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ", " + c.way + ", " + c.key);
    const int sharedBefore = log.countEnding(QStringLiteral("tip success :分享成功"));
    // The case's origin decides whether the sheet is opened from the order result page or through
    // share().
    if (QByteArray(c.from) == "order success") {
      auto result = std::make_shared<AddFlowResultViewController>();
      result->setIsSuccessOrFail(true);
      result->setMainTitleString(QStringLiteral("100M省内流量包"));
      push(result);
      // The result page is set up as a success, and its "晒一晒" text is tapped to open the sheet.
      ASSERT_TRUE(driver->tapText(QStringLiteral("晒一晒")));
      ASSERT_TRUE(waitFor([] { return QxShare::sharedInstance().currentSheet() != nullptr; })) << "the sheet";
      driver->settle();
    } else {
      share(QxShare::kSourceShareList, 5, QStringLiteral("流量节狂欢"));
    }
    pick(QString::fromUtf8(c.way));
    driver->settle();
    // After the pick, the messenger way must have brought up its QR panel.
    auto panel = driver->findView<kit::ShareQrPanel>();
    ASSERT_NE(panel, nullptr) << "the QR code of the link";
    EXPECT_TRUE(driver->pressKey(QString::fromLatin1(c.key)));
    driver->settle();
    // Either key closes the panel.
    EXPECT_EQ(driver->findView<kit::ShareQrPanel>(), nullptr);
    // Only Return records the share; the record count is kept across cases like the request log.
    if (c.recorded) {
      ++records;
      ASSERT_TRUE(waitForRequests(QStringLiteral("ShareRecordPost"), records));
      EXPECT_TRUE(
          waitFor([&] { return log.countEnding(QStringLiteral("tip success :分享成功")) == sharedBefore + 1; }));
    }
    settleReplies();
    EXPECT_EQ(requests(QStringLiteral("ShareRecordPost")).size(), records);
    EXPECT_EQ(log.countEnding(QStringLiteral("tip success :分享成功")), sharedBefore + (c.recorded ? 1 : 0));
    EXPECT_EQ(log.allErrorToasts(), 0);
    // Pops back to the fixture's screen without animation, removing any result page, so every case
    // starts from the same place.
    navigation->popToViewController(screen.get(), false);
    driver->settle();
  }
}

// A share under way when one number signs out and another signs in was the first number's: the
// coordinator lets go of its screen and callback, a sheet still up goes, and what its platform or
// its SMS composer reports afterwards records nothing for the next number.
TEST_F(ShareRoad, AShareUnderWayGoesWithTheNumberItWasStartedFor) {
  // The messengers' ways wait for the panel's "已分享", the SMS way for the composer's send.
  SocialShare::useSharingSettings({{QStringLiteral("connector"), QStringLiteral("desktop")}});
  kit::SmsHandoff::setCurrent(sms);
  driver->window().setShowsOnScreenKeyboard(false);
  // The second number that signs in during each case.
  const QString next = QStringLiteral("13900139000");
  struct Case {
    const char* name;
    // The way picked before the switch; none: the sheet is still up.
    const char* way;
  };
  // Covers the three stages a share can be in: the sheet still up, a QR panel waiting for "已分享",
  // or an SMS composer waiting for send.
  const Case cases[] = {
      {"the sheet up", nullptr}, {"the link's QR code up", "微信好友"}, {"the SMS composer up", "短信"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each loop signs the test number in again, since the previous case ended signed in as the
    // next number.
    signIn();
    const int tipsBefore = log.count(QStringLiteral("tip success"));
    // A separate screen is pushed so that, once released, the weak_ptr can show whether anything
    // still holds it.
    auto sharing = push(std::make_shared<SharingScreen>());
    sharing->shareWithSourceId(QxShare::kSourceShareList, 5, QStringLiteral("流量节狂欢"), QString(), QString(),
                               QString(), QString());
    ASSERT_TRUE(waitFor([] { return QxShare::sharedInstance().currentSheet() != nullptr; })) << "the sheet";
    driver->settle();
    const auto sheet = QxShare::sharedInstance().currentSheet();
    if (c.way) pick(QString::fromUtf8(c.way));
    driver->settle();
    const auto composer =
        std::dynamic_pointer_cast<kit::MessageComposeViewController>(navigation->presentedViewController());
    // A composer is presented only for the SMS way, matched by its exact name kSmsWayName.
    ASSERT_EQ(composer != nullptr, c.way && QString::fromUtf8(c.way) == QxShare::kSmsWayName);
    // The screen that asked is closed, and the next number signs in.
    navigation->popToViewController(screen.get(), false);
    driver->settle();
    const std::weak_ptr<SharingScreen> asked = sharing;
    // After the pop and this reset, only the coordinator could still hold the screen.
    sharing.reset();
    // Replaces the session and signs in the next number inside the replacement callback.
    UseLoginManagerd::replaceSession(std::nullopt, [&](UserProfile&) { signIn(next); });
    driver->idle();
    EXPECT_TRUE(asked.expired()) << "the screen of the number before is still held";
    // The coordinator holds no base controller for the new number.
    EXPECT_EQ(QxShare::sharedInstance().baseController(), nullptr);

    // Whatever comes of the share now is nobody's.
    if (!c.way) {
      EXPECT_EQ(sheet->superview(), nullptr) << "the sheet is still up";
      // Presses a way on the sheet even though it has already been taken down.
      sheet->socialButtonClicked(*sheet->wayButtons()[0]);
      driver->advance(SharePopupView::kAnimationSeconds + 0.05);
    } else if (composer) {
      driver->tap(*composer->sendButton());
    } else {
      ASSERT_NE(driver->findView<kit::ShareQrPanel>(), nullptr);
      EXPECT_TRUE(driver->pressKey(QStringLiteral("Return")));
    }
    driver->settle();
    settleReplies();
    // None of the three ways of finishing produces a record or a success tip for the new number.
    EXPECT_EQ(requests(QStringLiteral("ShareRecordPost")).size(), 0u);
    EXPECT_EQ(log.count(QStringLiteral("tip success")), tipsBefore);
    // Clears the request log so the next case again counts from zero.
    server->control().clearRequests();
    // Dismisses any composer still presented so the next case starts with nothing on screen.
    if (navigation->presentedViewController()) navigation->dismissViewController(false);
    driver->settle();
  }
}

TEST_F(ShareRoad, AnSmsShareCarriesTheWaysOwnTextAndRecordsTypeThree) {
  // The caller passes its own content, but the SMS way uses its own text, as the body check shows.
  share(201, 4, QStringLiteral("邀请好友"), QStringLiteral("调用者的内容"));
  pick(QStringLiteral("短信"));
  driver->settle();
  auto composer = std::dynamic_pointer_cast<kit::MessageComposeViewController>(navigation->presentedViewController());
  ASSERT_NE(composer, nullptr);
  EXPECT_EQ(composer->topNavigationItem()->title(), QStringLiteral("邀请短信"));
  EXPECT_TRUE(composer->recipients().isEmpty());
  const QString inviteCode = UserProfile::sharedInstance().inviteCode().value_or(QString());
  // The body is the way's text with the app's name, the download link on the server's base url and
  // the user's invite code filled in; an absent code becomes an empty string here.
  EXPECT_EQ(composer->body(), QStringLiteral("我在雾岚星语站赚流量,快来一起玩 %1/pages/download.html 邀请码:%2")
                                  .arg(server->baseUrl(), inviteCode));
  // messageType is set while the SMS way is pending and cleared once the send has been recorded.
  ASSERT_TRUE(QxShare::sharedInstance().messageType());
  driver->tap(*composer->sendButton());
  ASSERT_TRUE(waitForRequests(QStringLiteral("ShareRecordPost"), 1));
  const QVariantMap record = lastParams(QStringLiteral("ShareRecordPost"));
  // SMS records use type "3" and the SMS way's own type and config ids, unlike the "0" of a
  // platform share.
  EXPECT_EQ(record.value(QStringLiteral("type")).toString(), QStringLiteral("3"));
  EXPECT_EQ(record.value(QStringLiteral("shareTypeId")).toString(), QStringLiteral("18"));
  EXPECT_EQ(record.value(QStringLiteral("shareConfigId")).toString(), QStringLiteral("6"));
  EXPECT_EQ(record.value(QStringLiteral("objName")).toString(), QStringLiteral("邀请好友"));
  EXPECT_FALSE(QxShare::sharedInstance().messageType());
  ASSERT_TRUE(waitFor([&] { return screen->successes == 1; }));
  driver->idle();
  // The server words the outcome, not "分享成功".
  EXPECT_EQ(log.countEnding(QStringLiteral("tip success :分享成功")), 0);
  // The tip shows the server's message with the beans earned, not the fixed text.
  EXPECT_EQ(log.count(QStringLiteral("tip success :分享成功,获得10智慧豆")), 1);
  ASSERT_EQ(sms->sent().size(), 1);
  // The SMS went through the handoff, and nothing went through the platform service.
  EXPECT_TRUE(shares()->shares().isEmpty());
}

TEST_F(ShareRoad, SmsOutcomesEachSayWhatHappened) {
  const struct {
    const char* what;
    bool canSend;
    bool handOver;
    bool cancel;
    const char* message;
    int records;
  } cases[] = {
      {"no SMS program", false, true, false, "tip msg :该设备不支持短信功能", 0},
      {"hand-over failed", true, false, false, "tip msg :信息发送失败", 0},
      {"cancelled", true, true, true, nullptr, 0},
  };
  for (const auto& c : cases) {
    // canSend and handOver choose whether a composer appears at all and whether handing the
    // message over succeeds.
    sms->setCanSend(c.canSend);
    sms->setHandOverSucceeds(c.handOver);
    const int messagesBefore = log.count(QStringLiteral("tip msg :"));
    share(201, 4, QStringLiteral("x"));
    pick(QStringLiteral("短信"));
    driver->settle();
    // No composer appears when the device cannot send; in the other cases it is sent or cancelled
    // according to the case.
    if (auto composer =
            std::dynamic_pointer_cast<kit::MessageComposeViewController>(navigation->presentedViewController())) {
      driver->tap(c.cancel ? *composer->cancelButton() : *composer->sendButton());
      driver->settle();
    }
    settleReplies();
    // Each outcome leaves no composer presented.
    EXPECT_EQ(navigation->presentedViewController(), nullptr) << c.what;
    if (c.message) {
      EXPECT_EQ(log.count(QString::fromUtf8(c.message)), 1) << c.what;
    } else {
      // A cancel adds no "tip msg" line.
      EXPECT_EQ(log.count(QStringLiteral("tip msg :")), messagesBefore) << c.what;
    }
    // A failed or cancelled SMS leaves messageType set, and it stays until the next share.
    EXPECT_TRUE(QxShare::sharedInstance().messageType()) << c.what << ": the SMS way stays until the next one";
  }
  flowtest::settleReplies();
  // None of the three outcomes recorded a share.
  EXPECT_TRUE(requests(QStringLiteral("ShareRecordPost")).empty());
}

TEST_F(ShareRoad, AWayNamedLikeSmsButLongerGoesToThePlatformAsSms) {
  // A way named longer than the SMS way but with type 19, whose content holds the app-name
  // placeholder.
  answer(QStringLiteral("ShareWayList"), 0,
         waysReply({way(9, 19, QStringLiteral("短信分享"), QStringLiteral("来%!system_app!%"))}));
  share(201, 1, QStringLiteral("x"));
  pick(QStringLiteral("短信分享"));
  // Only the exact SMS name opens the composer; this way goes to the platform service.
  EXPECT_EQ(navigation->presentedViewController(), nullptr);
  ASSERT_TRUE(waitForRequests(QStringLiteral("ShareRecordPost"), 1));
  ASSERT_EQ(shares()->shares().size(), 1);
  EXPECT_EQ(shares()->shares()[0].platformType, 19);
  EXPECT_EQ(shares()->shares()[0].content.text, QStringLiteral("来雾岚星语站"));
  // It is filled and recorded as a platform share: type 19, placeholder replaced, type "0".
  EXPECT_EQ(lastParams(QStringLiteral("ShareRecordPost")).value(QStringLiteral("type")).toString(),
            QStringLiteral("0"));
}

TEST_F(ShareRoad, AMissingObjectNameTravelsAsTheServerKnowsIt) {
  // No object name and object id 0, under source 205.
  screen->shareWithSourceId(205, 0, QString(), QString(), QString(), QString(), QString());
  ASSERT_TRUE(waitFor([] { return QxShare::sharedInstance().currentSheet() != nullptr; }));
  driver->settle();
  pick(QStringLiteral("新浪微博"));
  ASSERT_TRUE(waitForRequests(QStringLiteral("ShareRecordPost"), 1));
  // The missing name is sent as the literal "(null)".
  EXPECT_EQ(lastParams(QStringLiteral("ShareRecordPost")).value(QStringLiteral("objName")).toString(),
            QStringLiteral("(null)"));
  EXPECT_EQ(lastParams(QStringLiteral("ShareRecordPost")).value(QStringLiteral("sourceCode")).toString(),
            QStringLiteral("205"));
}

// --- The share text ---

class ShareText : public earntest::EarnScreenTest {};

TEST_F(ShareText, PlaceholdersAreReplacedInTheirOrderWithoutNullsForTheReader) {
  ShareContentType w;
  w.url = QStringLiteral("http://d/");
  const struct {
    const char* what;
    std::optional<QString> content;
    std::optional<QString> objName;
    std::optional<QString> inviteCode;
    std::optional<QString> url;
    std::optional<QString> expected;
  } cases[] = {
      {"all", QStringLiteral("%!system_app!%|%!link_url!%|%!obj_name!%|%!invite_code!%"), QStringLiteral("名"),
       QStringLiteral("Q123"), QStringLiteral("http://d/"), QStringLiteral("雾岚星语站| http://d/ |名|Q123")},
      {"every occurrence", QStringLiteral("%!system_app!%%!system_app!%"), std::nullopt, std::nullopt, std::nullopt,
       QStringLiteral("雾岚星语站雾岚星语站")},
      {"no code keeps it", QStringLiteral("码:%!invite_code!%"), std::nullopt, std::nullopt, std::nullopt,
       QStringLiteral("码:%!invite_code!%")},
      {"empty name is nothing", QStringLiteral("[%!obj_name!%]"), QStringLiteral(""), std::nullopt, std::nullopt,
       QStringLiteral("[]")},
      {"absent name keeps it", QStringLiteral("[%!obj_name!%]"), std::nullopt, std::nullopt, std::nullopt,
       QStringLiteral("[%!obj_name!%]")},
      {"no link, no (null)", QStringLiteral("a%!link_url!%b"), std::nullopt, std::nullopt, std::nullopt,
       QStringLiteral("a  b")},
      // The name is filled after the link and before the code: a name that spells the link
      // placeholder stays as it is, one that spells the code's is filled.
      {"order", QStringLiteral("%!obj_name!%"), QStringLiteral("%!link_url!%/%!invite_code!%"), QStringLiteral("Q9"),
       QStringLiteral("http://d/"), QStringLiteral("%!link_url!%/Q9")},
      {"no text", std::nullopt, QStringLiteral("名"), QStringLiteral("Q1"), QStringLiteral("http://d/"), std::nullopt},
  };
  for (const auto& c : cases) {
    // The invite code is set per case, and absent in most of them.
    UserProfile::sharedInstance().setInviteCode(c.inviteCode);
    ShareContentType shareWay;
    shareWay.content = c.content;
    shareWay.url = c.url;
    // With a null base controller, this call only sets the object name that evaluateContent reads
    // next.
    QxShare::sharedInstance().shareWithBaseViewController(nullptr, 201, 1, c.objName, std::nullopt, std::nullopt,
                                                          std::nullopt, std::nullopt, {});
    // Each placeholder is replaced at every occurrence. The link comes with a space on each side,
    // or as just the spaces when absent; an absent name or code leaves its placeholder, an empty
    // name removes it, and no content gives no text.
    EXPECT_EQ(QxShare::sharedInstance().evaluateContent(shareWay), c.expected) << c.what;
  }
}

}  // namespace
