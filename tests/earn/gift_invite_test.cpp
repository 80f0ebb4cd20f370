// The new-user gift (sharing the app, or binding a friend's number and handing over to the SMS
// invitation), the invitation screen, and the built-in invitation text with its download link.
#include "earn/InvitationText.h"
#include "earn/InviteFriendViewController.h"
#include "earn/NewGiftViewController.h"
#include "earn/PlayInviteViewController.h"
#include "earn/SharePopupView.h"
#include "platform/graphics/Pasteboard.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "tests/earn/earn_support.h"
#include "ui/EYInputPopupView.h"

namespace {

// Eleven digits starting with 1, the form that the number checks below accept.
const QString kFriend = QStringLiteral("13912345678");

// Each gift test starts signed in, with navigation shown and sharing installed, so shares are
// recorded and answered with success, and the SMS handoff is the test's own.
class Gift : public earntest::EarnScreenTest {
protected:
  void SetUp() override {
    EarnScreenTest::SetUp();
    signIn();
    showNavigation();
    installSharing();
  }
  // Opens the gift page with the two gift texts; passing std::nullopt leaves that text unset,
  // which the lines test uses to show that nothing missing is printed as null.
  std::shared_ptr<NewGiftViewController> open(bool fromShareView,
                                              std::optional<QString> from = QStringLiteral("50智慧豆"),
                                              std::optional<QString> to = QStringLiteral("30M流量")) {
    auto gift = std::make_shared<NewGiftViewController>();
    gift->setIsFromShareView(fromShareView);
    gift->setFromGift(from);
    gift->setToGift(to);
    return push(gift);
  }
  // Types the number into the popup the give button opens and confirms it.
  void give(NewGiftViewController& gift, const QString& number) {
    driver->advance(2.5);
    driver->tap(*gift.giveButton());
    driver->settle();
    // The number is asked for in an input popup; if it is absent the assertion fails fatally,
    // which is why callers wrap give in ASSERT_NO_FATAL_FAILURE.
    auto popup = driver->findView<EYInputPopupView>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->lbTitle()->text(), QStringLiteral("请输入好友手机号"));
    popup->tfContent()->setText(number);
    driver->tap(*popup->rightBtn());
    driver->settle();
  }
  // Null while the top screen is anything else, for example during the delay before the invitation
  // opens.
  [[nodiscard]] std::shared_ptr<InviteFriendViewController> invitation() const {
    return std::dynamic_pointer_cast<InviteFriendViewController>(navigation->topViewController());
  }
};

TEST_F(Gift, TheLinesSayWhatBothSidesGetAndNothingMissingShowsAsNull) {
  const struct {
    std::optional<QString> from, to;
    const char* fromLine;
    const char* toLine;
  } cases[] = {
      {QStringLiteral("50智慧豆"), QStringLiteral("30M流量"), "您获得50智慧豆", "分享后，TA注册成功即可获得30M流量"},
      {std::nullopt, std::nullopt, "您获得", "分享后，TA注册成功即可获得"},
  };
  // Each case opens its own page and pops it afterwards, so the next case starts again with root
  // alone.
  for (const auto& c : cases) {
    auto gift = open(false, c.from, c.to);
    EXPECT_EQ(gift->title(), QStringLiteral("邀请好友"));
    EXPECT_EQ(gift->fromGiftDesLabel()->text(), QString::fromUtf8(c.fromLine));
    EXPECT_EQ(gift->toGiftDesLabel()->text(), QString::fromUtf8(c.toLine));
    navigation->popViewController(false);
    driver->settle();
  }
}

TEST_F(Gift, FromTheShareListTheButtonSharesTheApp) {
  // From the share list the give button shares the app instead of binding a friend, so no PlayBind
  // request is ever made.
  auto gift = open(true);
  driver->tap(*gift->giveButton());
  ASSERT_TRUE(waitFor([] { return QxShare::sharedInstance().currentSheet() != nullptr; }));
  const auto asked = lastParams(QStringLiteral("ShareWayList"));
  // The app share asks for source code 208 and object id 0, both sent as strings.
  EXPECT_EQ(asked.value(QStringLiteral("sourceCode")).toString(), QStringLiteral("208"));
  EXPECT_EQ(asked.value(QStringLiteral("objId")).toString(), QStringLiteral("0"));
  driver->settle();
  auto sheet = QxShare::sharedInstance().currentSheet();
  EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("分享可得20智慧豆"));
  // Picking the first way and moving on 0.4 seconds lets the recorded share end with success,
  // after which a ShareRecordPost is sent.
  driver->tap(*sheet->wayButtons()[0]);
  driver->advance(0.4);
  ASSERT_TRUE(waitForRequests(QStringLiteral("ShareRecordPost"), 1));
  EXPECT_EQ(lastParams(QStringLiteral("ShareRecordPost")).value(QStringLiteral("objName")).toString(),
            QStringLiteral("雾岚星语站"));
  EXPECT_TRUE(requests(QStringLiteral("PlayBind")).empty());
}

TEST_F(Gift, NumbersAreCheckedBeforeAnythingIsSent) {
  auto gift = open(false);
  const struct {
    const char* number;
    const char* error;
  } cases[] = {
      {"", "请输入手机号"},
      {"1380013800", "请输入正确的手机号码"},
      {"138001380001", "请输入正确的手机号码"},
      {"23800138000", "请输入正确的手机号"},
      {"0380013800n", "请输入正确的手机号"},
  };
  // Each case counts its own toast before and after, because two cases share each message: the
  // ten- and twelve-digit numbers get one, while the eleven-character ones starting with 2 or 0 or
  // holding a letter get the other.
  for (const auto& c : cases) {
    const int before = log.errorToasts(QString::fromUtf8(c.error));
    gift->RequestPlayBindFriend(QString::fromUtf8(c.number));
    driver->idle();
    EXPECT_EQ(log.errorToasts(QString::fromUtf8(c.error)), before + 1) << c.number;
  }
  // Replies are settled before the check, so a PlayBind sent in spite of the errors would already
  // be counted.
  settleReplies();
  EXPECT_TRUE(requests(QStringLiteral("PlayBind")).empty());
}

// The card asks for the friend's phone number: its field takes the keys as soon as it shows and
// types digits only, so letters typed first never push digits out.
TEST_F(Gift, TheNumberCardTypesDigitsOnlyFromTheStart) {
  auto gift = open(false);
  driver->advance(2.5);
  driver->tap(*gift->giveButton());
  driver->settle();
  auto popup = driver->findView<EYInputPopupView>();
  ASSERT_NE(popup, nullptr);
  // The field must hold the keyboard as soon as the popup shows; the call after it only makes sure
  // the typing goes to that field.
  EXPECT_TRUE(popup->tfContent()->isFirstResponder());
  ASSERT_TRUE(popup->tfContent()->becomeFirstResponder());
  // Typing "abc" followed by the eleven digits must leave exactly those eleven digits in the
  // field.
  driver->type(QStringLiteral("abc") + kFriend);
  // Anything else is no number, and nothing would be sent to wait for.
  ASSERT_EQ(popup->tfContent()->text().toStdString(), kFriend.toStdString());
  driver->tap(*popup->rightBtn());
  ASSERT_TRUE(waitForRequests(QStringLiteral("PlayBind"), 1));
  EXPECT_EQ(lastParams(QStringLiteral("PlayBind")).value(QStringLiteral("toMobile")).toString(), kFriend);
}

TEST_F(Gift, ABoundFriendGetsTheServersInvitationAndTheGiftMakesWayForIt) {
  auto gift = open(false);
  ASSERT_NO_FATAL_FAILURE(give(*gift, kFriend));
  // A second confirmation while the first is under way sends nothing.
  gift->RequestPlayBindFriend(kFriend);
  ASSERT_TRUE(waitForRequests(QStringLiteral("PlayBind"), 1));
  EXPECT_EQ(requests(QStringLiteral("PlayBind")).size(), 1u);
  const auto bound = lastParams(QStringLiteral("PlayBind"));
  // A bind from the gift page sends playId 0 and doType 1, both as strings.
  EXPECT_EQ(bound.value(QStringLiteral("playId")).toString(), QStringLiteral("0"));
  EXPECT_EQ(bound.value(QStringLiteral("doType")).toString(), QStringLiteral("1"));
  EXPECT_EQ(bound.value(QStringLiteral("toMobile")).toString(), kFriend);
  ASSERT_TRUE(waitFor([&] { return !gift->isLoading(); }));
  driver->idle();
  EXPECT_EQ(log.countEnding(QStringLiteral("tip success :提交成功")), 1);
  // The invitation opens only after a delay, so right after the reply the gift page is still on
  // top.
  EXPECT_EQ(invitation(), nullptr) << "a second first";
  driver->advance(1.0);
  driver->settle();
  auto invite = invitation();
  ASSERT_NE(invite, nullptr);
  EXPECT_EQ(invite->toMoblie(), kFriend);
  EXPECT_TRUE(invite->msgContent().startsWith(QStringLiteral("我在雾岚星语站赚流量")));
  // Back from the invitation leads below the gift page.
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  // Two screens with root first means the invitation replaced the gift page on the stack instead
  // of being pushed over it.
  EXPECT_EQ(navigation->viewControllers()[0], root);
}

TEST_F(Gift, AFriendInvitedBeforeGetsTheServersTextOrTheBuiltInOne) {
  const struct {
    qint64 iosStatus;
    QVariant serverText;
    // builtIn says whether the built-in text is expected in place of the server's.
    bool builtIn;
  } cases[] = {
      {1, QStringLiteral("服务器的邀请"), false},
      {0, QStringLiteral("服务器的邀请"), true},
      // A text that is no text is not shown: the built-in one is.
      {1, QVariantMap{{QStringLiteral("text"), QStringLiteral("x")}}, true},
      {1, QVariant(), true},
  };
  // A 3001 reply still opens the invitation; only a string reply with iosStatus 1 is used as the
  // text, so the case with iosStatus 0 gets the built-in text even though the server sent a
  // string.
  for (const auto& c : cases) {
    UserProfile::sharedInstance().setIos_status(c.iosStatus);
    // Overrides the PlayBind reply with this code, data and message; clearOverrides at the end of
    // the loop keeps it from reaching the next case.
    answer(QStringLiteral("PlayBind"), 3001, c.serverText, QStringLiteral("该用户已被邀请"));
    const int before = log.errorToasts(QStringLiteral("该用户已被邀请，本次邀请无奖励"));
    auto gift = open(false);
    ASSERT_NO_FATAL_FAILURE(give(*gift, kFriend));
    ASSERT_TRUE(waitFor([&] { return !gift->isLoading(); }));
    // The toast is a longer fixed text, not the server's message alone.
    ASSERT_EQ(log.errorToasts(QStringLiteral("该用户已被邀请，本次邀请无奖励")), before + 1);
    driver->advance(1.0);
    driver->settle();
    auto invite = invitation();
    ASSERT_NE(invite, nullptr);
    EXPECT_EQ(invite->toMoblie(), kFriend);
    if (c.builtIn) {
      EXPECT_EQ(invite->msgContent(), InvitationText::builtIn());
    } else {
      EXPECT_EQ(invite->msgContent(), c.serverText.toString());
    }
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    // Going back to root alone before the next case lets each case open a fresh gift page.
    navigation->setViewControllers({root});
    driver->settle();
    server->control().clearOverrides();
  }
}

TEST_F(Gift, ABindingWhoseReplyCarriesNoTextInvitesWithTheBuiltInText) {
  // A success reply whose data is a map without any text also falls back to the built-in text.
  answer(QStringLiteral("PlayBind"), 0, QVariantMap{{QStringLiteral("desc"), QStringLiteral("ok")}});
  auto gift = open(false);
  ASSERT_NO_FATAL_FAILURE(give(*gift, kFriend));
  ASSERT_TRUE(waitFor([&] { return !gift->isLoading(); }));
  ASSERT_EQ(requests(QStringLiteral("PlayBind")).size(), 1u);
  driver->idle();
  driver->advance(1.0);
  driver->settle();
  auto invite = invitation();
  ASSERT_NE(invite, nullptr);
  EXPECT_EQ(invite->msgContent(), InvitationText::builtIn());
}

TEST_F(Gift, OtherRefusalsSayWhyAndThePageStays) {
  // Code 3002 is neither success nor already-invited: the server's message is shown as the error,
  // and no invitation opens even after 1.5 seconds.
  answer(QStringLiteral("PlayBind"), 3002, QStringLiteral("邀请"), QStringLiteral("该好友还未注册"));
  auto gift = open(false);
  ASSERT_NO_FATAL_FAILURE(give(*gift, kFriend));
  ASSERT_TRUE(waitFor([&] { return !gift->isLoading(); }));
  EXPECT_EQ(log.errorToasts(QStringLiteral("该好友还未注册")), 1);
  driver->advance(1.5);
  driver->settle();
  EXPECT_EQ(navigation->topViewController(), gift);
}

TEST_F(Gift, LeavingDuringTheDelayOpensNothing) {
  auto gift = open(false);
  ASSERT_NO_FATAL_FAILURE(give(*gift, kFriend));
  ASSERT_TRUE(waitFor([&] { return !gift->isLoading(); }));
  driver->idle();
  // Popping the gift page before the delay ends means the delayed open does nothing, leaving root
  // alone.
  navigation->popViewController(false);
  driver->settle();
  driver->advance(1.5);
  driver->settle();
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(Gift, AScreenOpenedOverItDuringTheDelayStaysOnTop) {
  auto gift = open(false);
  ASSERT_NO_FATAL_FAILURE(give(*gift, kFriend));
  ASSERT_TRUE(waitFor([&] { return !gift->isLoading(); }));
  driver->idle();
  // A screen pushed over the gift page during the delay is neither replaced nor covered, because
  // the invitation does not open.
  auto other = std::make_shared<BaseViewController>();
  navigation->pushViewController(other, false);
  driver->settle();
  driver->advance(1.5);
  driver->settle();
  EXPECT_EQ(navigation->topViewController(), other);
  EXPECT_EQ(navigation->viewControllers().size(), 3u) << "root, the gift page and the screen over it";
}

TEST_F(Gift, TheBarButtonOpensTheInvitationRecords) {
  auto gift = open(false);
  gift->ClickRightItem();
  driver->settle();
  auto records = std::dynamic_pointer_cast<PlayInviteViewController>(navigation->topViewController());
  ASSERT_NE(records, nullptr);
  // The records screen opens with doType 1, the same value the bind request sends.
  EXPECT_EQ(records->doType(), 1);
}

// --- The invitation screen ---

TEST_F(Gift, TheInvitationSendsOneSmsAtATimeAndCopiesTheText) {
  auto invite = std::make_shared<InviteFriendViewController>();
  invite->setToMoblie(kFriend);
  invite->setMsgContent(QStringLiteral("来一起玩"));
  push(invite);
  EXPECT_EQ(invite->title(), QStringLiteral("邀请好友"));
  // The message is kept for sending and copying but is never put on screen.
  EXPECT_FALSE(driver->isShowing(QStringLiteral("来一起玩"))) << "the text itself is not shown";
  // Two taps in a row make one PlaySmsSend, because the second tap comes while the first send is
  // still loading.
  invite->clickMessage();
  invite->clickMessage();
  ASSERT_TRUE(waitFor([&] { return !invite->isLoading(); }));
  settleReplies();
  EXPECT_EQ(requests(QStringLiteral("PlaySmsSend")).size(), 1u);
  EXPECT_EQ(lastParams(QStringLiteral("PlaySmsSend")).value(QStringLiteral("toMobile")).toString(), kFriend);
  EXPECT_EQ(log.countEnding(QStringLiteral("tip success :短信已发送")), 1);

  // A failed send shows a fixed retry message and never the server's own message.
  answer(QStringLiteral("PlaySmsSend"), 9999, QVariant(), QStringLiteral("短信通道忙"));
  invite->clickMessage();
  ASSERT_TRUE(waitFor([&] { return !invite->isLoading(); }));
  EXPECT_EQ(log.errorToasts(QStringLiteral("短信发送失败，请重试")), 1);
  EXPECT_EQ(log.errorToasts(QStringLiteral("短信通道忙")), 0);

  // The pasteboard is emptied first, so the check below proves the copy wrote the text.
  kit::Pasteboard::generalPasteboard().setString(QString());
  driver->advance(2.5);
  driver->tap(*invite->copyButton());
  driver->idle();
  EXPECT_EQ(kit::Pasteboard::generalPasteboard().string(), QStringLiteral("来一起玩"));
  EXPECT_EQ(log.countEnding(QStringLiteral("tip success :复制成功")), 1);
}

// With empty settings the host comes from the base address given as the second argument, but its
// port 8081 is not used: the default port 8180 and the default path are.
TEST(InvitationLink, TheDownloadAddressComesFromTheSettings) {
  const struct {
    QVariantMap sharing;
    const char* expected;
  } cases[] = {
      {{}, "http://10.1.2.3:8180/share-wap/wap/play/load2.html"},
      {{{QStringLiteral("invitationScheme"), QStringLiteral("https")},
        {QStringLiteral("invitationHost"), QStringLiteral("dl.example.com")},
        {QStringLiteral("invitationPort"), QStringLiteral("443")}},
       "https://dl.example.com/share-wap/wap/play/load2.html"},
      {{{QStringLiteral("invitationPort"), QStringLiteral("70000")}},
       "http://10.1.2.3:8180/share-wap/wap/play/load2.html"},
      {{{QStringLiteral("invitationPort"), QStringLiteral("8443")},
        {QStringLiteral("invitationPath"), QStringLiteral("d.html")}},
       "http://10.1.2.3:8443/d.html"},
  };
  // A port of 70000 is out of range and falls back to 8180, https with port 443 leaves the port
  // out of the link, and a given path replaces the default one.
  for (const auto& c : cases) {
    EXPECT_EQ(InvitationText::downloadAddress(c.sharing, QStringLiteral("http://10.1.2.3:8081")),
              QString::fromUtf8(c.expected));
  }
  EXPECT_TRUE(InvitationText::builtIn().startsWith(
      QStringLiteral("你的好友通过澄川通信官方客户端雾岚星语站邀请你一起玩，点击下载:http://")));
  EXPECT_TRUE(InvitationText::builtIn().endsWith(QStringLiteral(":8180/share-wap/wap/play/load2.html")));
}

}  // namespace
