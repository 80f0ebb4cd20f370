// The profile screen against the stand-in server: the rows filled from the profile, the local
// edits, what "完成" sends, the leave prompt, and the avatar's fallbacks.

#include <QBuffer>
#include <QImage>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "core/service/UseLoginManagerd.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "shell/MyInfo_ViewController.h"
#include "shell/headImage_TableViewCell.h"
#include "shell/sex_TableViewCell.h"
#include "tests/shell/account_harness.h"
#include "tests/support/ServerOverrides.h"
#include "ui/EYInputPopupView.h"
#include "ui/MHDatePicker.h"
#include "ui/MHSelectPickerView.h"
#include "ui/Tip.h"
#include "ui/text_TableViewCell.h"

namespace {

using accounttest::AccountScreenTest;

// A "CustomerDetail" payload: every number the model needs, then the given fields.
QVariantMap detailPayload(const QVariantMap& fields) {
  QVariantMap user{{QStringLiteral("userId"), 1},     {QStringLiteral("sex"), 0},      {QStringLiteral("age"), 0},
                   {QStringLiteral("constellId"), 0}, {QStringLiteral("zodiacId"), 0}, {QStringLiteral("jobTypeId"), 0},
                   {QStringLiteral("provinceId"), 0}, {QStringLiteral("cityId"), 0}};
  for (auto it = fields.begin(); it != fields.end(); ++it) user.insert(it.key(), it.value());
  return QVariantMap{{QStringLiteral("userInfo"), user}};
}

class ProfileScreen : public AccountScreenTest {
protected:
  void TearDown() override {
    screen.reset();
    AccountScreenTest::TearDown();
  }

  // Opens the screen and waits for the profile.
  void open() {
    screen = push(std::make_shared<MyInfo_ViewController>());
    ASSERT_TRUE(waitFor([&] { return screen->tempUserMsgInfoModel().has_value(); }));
    driver->settle();
  }
  bool tapRow(long section, long row) {
    const auto cell = screen->mytableView()->cellForRow(kit::IndexPath(section, row));
    if (!cell) return false;
    const bool tapped = driver->tap(*cell);
    driver->settle();
    return tapped;
  }
  // The nickname card: types the text and confirms it.
  void editNickname(const QString& text) {
    ASSERT_TRUE(tapRow(0, 1));
    auto card = driver->findView<EYInputPopupView>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(driver->isShowing(QStringLiteral("请输入昵称")));
    ASSERT_TRUE(driver->tap(*card->tfContent()));
    if (!text.isEmpty()) ASSERT_TRUE(driver->type(text));
    driver->settle();  // the card has moved up above the keyboard
    ASSERT_TRUE(driver->tap(*card->rightBtn()));
    driver->settle();
  }
  // The birthday sheet: turns the wheels to the date and confirms.
  void chooseBirthday(QDate date) {
    ASSERT_TRUE(tapRow(1, 0));
    auto sheet = driver->findView<MHDatePicker>();
    ASSERT_NE(sheet, nullptr);
    const auto wheel = sheet->pickerView()->datePicker();
    EXPECT_EQ(wheel->datePickerMode(), kit::DatePicker::Mode::Date);
    wheel->setDate(QDateTime(date, QTime(0, 0)));
    wheel->sendActionsForControlEvents(kit::ValueChanged);
    ASSERT_TRUE(driver->tap(*sheet->pickerView()->confirmBtn()));
    driver->settle();
  }
  [[nodiscard]] QVariantMap lastSave() const {
    const auto sent = requests(QStringLiteral("CustomerInfoPost"));
    return sent.empty() ? QVariantMap() : sent.back().params;
  }

  std::shared_ptr<MyInfo_ViewController> screen;
  flowtest::ToastLog log;
};

TEST_F(ProfileScreen, RowsShowTheProfileAsTheServerHasIt) {
  open();
  EXPECT_EQ(screen->title(), QStringLiteral("编辑资料"));
  EXPECT_EQ(screen->nicknameRow()->nameLab()->text(), QStringLiteral("用户1111"));
  EXPECT_EQ(screen->phoneRow()->nameLab()->text(), kMobile);
  EXPECT_TRUE(screen->sexRow()->btn1()->isSelected()) << "the demo user is female";
  EXPECT_FALSE(screen->sexRow()->btn2()->isSelected());
  EXPECT_EQ(screen->birthdayRow()->nameLab()->text(), QStringLiteral("1998-3-5")) << "as the server sent it";
  EXPECT_EQ(screen->residenceRow()->nameLab()->text(), QStringLiteral("广东省深圳市")) << "run together";
  EXPECT_EQ(screen->pId(), 440000);
  EXPECT_EQ(screen->cId(), 440300);
  EXPECT_FALSE(screen->isChanged());
  // The avatar comes from the server's picture, not the placeholder.
  ASSERT_TRUE(waitFor([&] { return screen->avatarRow()->HeadImage()->image().name() != QStringLiteral("headBG"); }));
  EXPECT_FALSE(screen->avatarRow()->HeadImage()->image().isNull());

  auto& table = *screen->mytableView();
  ASSERT_EQ(table.numberOfSections(), 2);
  EXPECT_EQ(table.numberOfRows(0), 4);
  EXPECT_EQ(table.numberOfRows(1), 2);
  EXPECT_DOUBLE_EQ(table.rectForRow(kit::IndexPath(1, 0)).minY(), 4 * 50 + 5)
      << "a 5-point gap before the second group";
  for (const kit::IndexPath path : {kit::IndexPath(0, 2), kit::IndexPath(0, 3)}) {
    EXPECT_EQ(table.cellForRow(path)->selectionStyle(), kit::TableViewCell::SelectionStyle::None);
  }
}

TEST_F(ProfileScreen, BeforeTheProfileArrivesOnlyThePhoneNumberShows) {
  auto& profile = holdAnswers(QStringLiteral("CustomerDetail"));
  screen = push(std::make_shared<MyInfo_ViewController>());
  EXPECT_EQ(screen->phoneRow()->nameLab()->text(), kMobile);
  EXPECT_EQ(screen->nicknameRow()->nameLab()->text(), QString());
  EXPECT_EQ(screen->residenceRow()->nameLab()->text(), QString());
  EXPECT_FALSE(screen->sexRow()->btn1()->isSelected());
  EXPECT_FALSE(screen->sexRow()->btn2()->isSelected());
  EXPECT_EQ(screen->avatarRow()->HeadImage()->image().name(), QStringLiteral("MyInfo_head"));
  EXPECT_TRUE(screen->isBegin());
  EXPECT_TRUE(overlayShowing(screen->view())) << "the spinner";
  screen->requstUserInfo();
  profile.open();
  ASSERT_TRUE(waitFor([&] { return screen->tempUserMsgInfoModel().has_value(); }));
  settleReplies();
  EXPECT_EQ(requests(QStringLiteral("CustomerDetail")).size(), 1u) << "one profile request at a time";
}

TEST_F(ProfileScreen, SavingSendsTheEditsAndBlanksTheFieldsNotShown) {
  open();
  editNickname(QStringLiteral("n13900"));
  EXPECT_EQ(screen->nicknameRow()->nameLab()->text(), QStringLiteral("n13900"));
  ASSERT_TRUE(driver->tap(*screen->sexRow()->btn2()));
  chooseBirthday(QDate(1990, 3, 5));
  EXPECT_EQ(screen->birthdayRow()->nameLab()->text(), QStringLiteral("1990-3-5")) << "no zero padding";
  EXPECT_TRUE(screen->isChanged());

  ASSERT_TRUE(driver->tapText(QStringLiteral("完成")));
  ASSERT_TRUE(waitFor([&] { return !screen->isload() && !screen->isChanged(); }));
  const QVariantMap sent = lastSave();
  const struct {
    const char* key;
    QString value;
  } expected[] = {
      {"nickName", QStringLiteral("n13900")},
      {"realName", QString()},
      {"sex", QStringLiteral("1")},
      {"birthday", QStringLiteral("1990-3-5")},
      {"qq", QString()},
      {"email", QString()},
      {"school", QString()},
      {"userLike", QString()},
      {"constellId", QStringLiteral("0")},
      {"zodiacId", QStringLiteral("0")},
      {"jobTypeId", QStringLiteral("0")},
      {"provinceId", QStringLiteral("440000")},
      {"cityId", QStringLiteral("440300")},
      {"address", QString()},
      {"contactNumber", QString()},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.key);
    ASSERT_TRUE(sent.contains(QString::fromLatin1(e.key)));
    EXPECT_EQ(sent.value(QString::fromLatin1(e.key)).toString(), e.value);
  }
  EXPECT_EQ(overlayText(screen->view()), QStringLiteral("保存成功"));
  EXPECT_EQ(UserProfile::sharedInstance().userInfo()->nickName, QStringLiteral("n13900"))
      << "later readers see the new name";

  // Saved: "完成" again sends nothing.
  ASSERT_TRUE(driver->tapText(QStringLiteral("完成")));
  EXPECT_FALSE(screen->isload());
}

TEST_F(ProfileScreen, WithoutTheProfileAnEditIsNeverSentOverTheFieldsItLacks) {
  answer(QStringLiteral("CustomerDetail"), 1001, QVariant(), QStringLiteral("系统繁忙"));
  screen = push(std::make_shared<MyInfo_ViewController>());
  ASSERT_TRUE(waitFor([&] { return !screen->isBegin(); }));
  driver->settle();
  ASSERT_FALSE(screen->tempUserMsgInfoModel().has_value());
  // The error panel covers the rows; an edit that reaches them anyway must not be saved.
  screen->sexRow()->btn1()->sendActionsForControlEvents(kit::TouchUpInside);
  ASSERT_TRUE(screen->isChanged());
  screen->SaveUserInfo();
  EXPECT_FALSE(screen->isload());
  settleReplies();
  EXPECT_TRUE(requests(QStringLiteral("CustomerInfoPost")).empty()) << "every other field would go blank";
}

TEST_F(ProfileScreen, DoneWithoutEditsDoesNothing) {
  open();
  ASSERT_TRUE(driver->tapText(QStringLiteral("完成")));
  EXPECT_FALSE(screen->isload());
  EXPECT_FALSE(overlayShowing(screen->view()));
}

TEST_F(ProfileScreen, AnEmptyNicknameIsKeptAndSentEmpty) {
  open();
  editNickname(QString());
  EXPECT_TRUE(screen->isChanged());
  EXPECT_EQ(screen->nicknameRow()->nameLab()->text(), QString());
  screen->SaveUserInfo();
  ASSERT_TRUE(waitForRequests(QStringLiteral("CustomerInfoPost"), 1));
  EXPECT_EQ(lastSave().value(QStringLiteral("nickName")).toString(), QString());
}

// The nickname's card takes the keys as soon as it shows, letters and all, and what it shows
// is what is saved.
TEST_F(ProfileScreen, TheNicknameCardTakesTheKeysAtOnce) {
  open();
  ASSERT_TRUE(tapRow(0, 1));
  auto card = driver->findView<EYInputPopupView>();
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->tfContent()->isFirstResponder());
  ASSERT_TRUE(driver->type(QStringLiteral("Ann 2024")));
  EXPECT_EQ(card->tfContent()->text().toStdString(), "Ann 2024");
  ASSERT_TRUE(driver->tap(*card->rightBtn()));
  driver->settle();
  EXPECT_EQ(screen->nicknameRow()->nameLab()->text().toStdString(), "Ann 2024");
  screen->SaveUserInfo();
  ASSERT_TRUE(waitForRequests(QStringLiteral("CustomerInfoPost"), 1));
  EXPECT_EQ(lastSave().value(QStringLiteral("nickName")).toString().toStdString(), "Ann 2024");
}

TEST_F(ProfileScreen, AFailedSaveKeepsTheEditsForAnotherTry) {
  open();
  ASSERT_TRUE(driver->tap(*screen->sexRow()->btn2()));
  answer(QStringLiteral("CustomerInfoPost"), 1001, QVariant(), QStringLiteral("参数错误:sex"), 1);
  screen->SaveUserInfo();
  ASSERT_TRUE(waitFor([&] { return !screen->isload(); }));
  EXPECT_EQ(log.errorToasts(QStringLiteral("参数错误:sex")), 1);
  EXPECT_TRUE(screen->isChanged());
  screen->SaveUserInfo();
  ASSERT_TRUE(waitFor([&] { return !screen->isChanged(); }));
  EXPECT_EQ(requests(QStringLiteral("CustomerInfoPost")).size(), 2u);
}

TEST_F(ProfileScreen, ASexOfNoneTicksNeitherUntilOneIsChosen) {
  answer(QStringLiteral("CustomerDetail"), 0, detailPayload({{QStringLiteral("nickName"), QStringLiteral("阿雾")}}));
  open();
  EXPECT_FALSE(screen->sexRow()->btn1()->isSelected());
  EXPECT_FALSE(screen->sexRow()->btn2()->isSelected());
  EXPECT_FALSE(screen->isChanged());
  ASSERT_TRUE(driver->tap(*screen->sexRow()->btn1()));
  EXPECT_TRUE(screen->isChanged());
  EXPECT_EQ(screen->tempUserMsgInfoModel()->sex, 2);
  EXPECT_EQ(screen->residenceRow()->nameLab()->text(), QString()) << "ids of 0 show no place";
}

TEST_F(ProfileScreen, LeavingAsksWhenThereAreEdits) {
  struct Case {
    const char* button;
    bool saves;
  };
  for (const Case c : {Case{"取消", false}, Case{"确定", true}}) {
    SCOPED_TRACE(c.button);
    server->control().clearRequests();
    open();
    editNickname(QStringLiteral("n8"));
    screen->back();
    driver->settle();
    ASSERT_TRUE(driver->isShowing(QStringLiteral("是否保存修改信息？")));
    // The save's answer waits at the server until the screen has been looked at.
    flowtest::AnswerGate answer;
    server->control().setOverride(QStringLiteral("CustomerInfoPost"), flowtest::heldBy(answer, 1));
    ASSERT_TRUE(driver->tapText(QString::fromUtf8(c.button)));
    driver->settle();
    // The screen goes at once, without waiting for a save.
    EXPECT_NE(navigation->topViewController(), screen);
    EXPECT_EQ(screen->isload(), c.saves);
    answer.open();
    if (c.saves) {
      // The reply reaches the user record even though the screen has gone.
      const std::weak_ptr<MyInfo_ViewController> gone = screen;
      screen.reset();
      ASSERT_TRUE(waitFor([&] { return UserProfile::sharedInstance().userInfo()->nickName == QStringLiteral("n8"); }));
      EXPECT_TRUE(gone.expired());
      EXPECT_EQ(lastSave().value(QStringLiteral("nickName")).toString(), QStringLiteral("n8"));
    } else {
      settleReplies();
      EXPECT_TRUE(requests(QStringLiteral("CustomerInfoPost")).empty()) << "nothing is saved";
    }
  }
  // Without edits there is no question.
  open();
  screen->back();
  driver->settle();
  EXPECT_FALSE(driver->isShowing(QStringLiteral("是否保存修改信息？")));
  EXPECT_NE(navigation->topViewController(), screen);
}

// Saved by the leave prompt, whose screen goes before the reply comes: the outcome, the server's
// refusal with its reason or the success, still shows, on the window over the screen the user
// went back to. Saved by "完成" it shows on the profile screen itself.
TEST_F(ProfileScreen, TheOutcomeOfASaveAnsweredAfterTheScreenWentShowsOnTheWindow) {
  struct Case {
    const char* name;
    QString nickname;
    QString shown;
    bool error;
  };
  const Case cases[] = {
      {"a refusal", QString(205, QLatin1Char('a')), QStringLiteral("昵称不能超过200个字(收到205个字)"), true},
      {"a success", QStringLiteral("n8"), QStringLiteral("保存成功"), false},
  };
  const std::shared_ptr<kit::View> window = driver->windowPointer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    editNickname(c.nickname);
    screen->back();
    driver->settle();
    ASSERT_TRUE(driver->isShowing(QStringLiteral("是否保存修改信息？")));
    auto& reply = holdAnswers(QStringLiteral("CustomerInfoPost"));
    ASSERT_TRUE(driver->tapText(QStringLiteral("确定")));
    ASSERT_TRUE(waitFor([&] { return reply.waiting() == 1; }));
    driver->settle();
    ASSERT_EQ(navigation->topViewController(), root) << "the screen has gone";
    const std::weak_ptr<MyInfo_ViewController> gone = screen;
    screen.reset();
    reply.open();
    settleReplies();
    driver->settle();
    ASSERT_EQ(overlayText(window), c.shown);
    EXPECT_EQ(log.errorToasts(c.shown), c.error ? 1 : 0);
    EXPECT_TRUE(gone.expired()) << "the reply does not keep the screen";
    // The toast goes in its time, leaving the window to the next round.
    driver->advance(Tip::kMessageSeconds + 1);
    driver->settle();
    ASSERT_FALSE(overlayShowing(window));
  }
}

// Saved by "完成", answered while the profile screen is still there: the outcome shows on it while
// it is in front, and on the window over the screen in front once another one has been pushed
// over it or presented over it (the album, say), not on the profile screen under that one.
TEST_F(ProfileScreen, TheOutcomeOfASaveShowsOverTheScreenInFront) {
  struct Case {
    const char* name;
    // Puts another screen in front of the profile screen, or nothing; gives it back.
    std::function<std::shared_ptr<kit::ViewController>()> cover;
    bool onTheScreen;
  };
  const Case cases[] = {
      {"nothing over it", [] { return std::shared_ptr<kit::ViewController>(); }, true},
      {"a screen pushed over it",
       [this] {
         auto other = std::make_shared<kit::ViewController>();
         navigation->pushViewController(other, false);
         return other;
       },
       false},
      {"a screen presented over it",
       [this] {
         auto other = std::make_shared<kit::ViewController>();
         screen->presentViewController(other, false);
         return other;
       },
       false},
  };
  const std::shared_ptr<kit::View> window = driver->windowPointer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    editNickname(QStringLiteral("n9"));
    auto& reply = holdAnswers(QStringLiteral("CustomerInfoPost"));
    ASSERT_TRUE(driver->tapText(QStringLiteral("完成")));
    // (Or answered already: a failed test's held answers go.)
    ASSERT_TRUE(waitFor([&] { return reply.waiting() == 1 || !screen->isload(); }));
    ASSERT_EQ(reply.waiting(), 1);
    const std::shared_ptr<kit::ViewController> other = c.cover();
    driver->settle();
    reply.open();
    ASSERT_TRUE(waitFor([&] { return !screen->isload(); }));
    driver->settle();
    EXPECT_EQ(overlayText(c.onTheScreen ? screen->view() : window), QStringLiteral("保存成功"));
    EXPECT_FALSE(overlayShowing(c.onTheScreen ? window : screen->view()));
    // The toast goes in its time; the screens go, leaving the window to the next round.
    driver->advance(Tip::kMessageSeconds + 1);
    if (other && screen->presentedViewController() == other) screen->dismissViewController(false);
    navigation->popToRootViewController(false);
    driver->settle();
    screen.reset();
  }
}

// "完成" has sent the nickname and its answer is held. Back does not ask about what that save is
// sending: with nothing edited since, the screen goes at once. With an edit since, it asks about that
// one; "确定" sends it once the first save has been answered, with every edit in it. Either way the
// outcome shows on the window over the screen the user went back to, once.
TEST_F(ProfileScreen, BackWhileASaveIsUnderWayAsksOnlyAboutEditsMadeSince) {
  struct Case {
    const char* name;
    bool editSince;
    // The question's button; none when no question may come.
    const char* answer;
    size_t saves;
  };
  const Case cases[] = {
      {"nothing edited since", false, nullptr, 1},
      {"the sex edited since, saved", true, "确定", 2},
      {"the sex edited since, left unsaved", true, "取消", 1},
  };
  const std::shared_ptr<kit::View> window = driver->windowPointer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->control().clearRequests();
    const int successes = log.count(QStringLiteral("tip success :保存成功"));
    open();
    const qint64 sexBefore = screen->tempUserMsgInfoModel()->sex;
    editNickname(QStringLiteral("n7"));
    auto& reply = holdAnswers(QStringLiteral("CustomerInfoPost"));
    ASSERT_TRUE(driver->tapText(QStringLiteral("完成")));
    ASSERT_TRUE(waitFor([&] { return reply.waiting() == 1; }));
    if (c.editSince) ASSERT_TRUE(driver->tap(sexBefore == 2 ? *screen->sexRow()->btn2() : *screen->sexRow()->btn1()));
    const qint64 sexSent = screen->tempUserMsgInfoModel()->sex;
    ASSERT_EQ(sexSent != sexBefore, c.editSince);
    screen->back();
    driver->settle();
    ASSERT_EQ(driver->isShowing(MyInfo_ViewController::kLeavePrompt), c.answer != nullptr);
    if (c.answer) ASSERT_TRUE(driver->tapText(QString::fromUtf8(c.answer)));
    driver->settle();
    ASSERT_EQ(navigation->topViewController(), root) << "the screen goes at once";
    const std::weak_ptr<MyInfo_ViewController> gone = screen;
    screen.reset();

    reply.open();
    // An outcome shows at the end, whichever saves went.
    ASSERT_TRUE(waitFor([&] { return log.count(QStringLiteral("tip success :保存成功")) > successes; }));
    settleReplies();
    driver->settle();
    EXPECT_EQ(requests(QStringLiteral("CustomerInfoPost")).size(), c.saves);
    EXPECT_EQ(lastSave().value(QStringLiteral("nickName")).toString(), QStringLiteral("n7"));
    EXPECT_EQ(lastSave().value(QStringLiteral("sex")).toLongLong(), c.saves == 2 ? sexSent : sexBefore);
    EXPECT_EQ(overlayText(window), QStringLiteral("保存成功"));
    EXPECT_EQ(log.count(QStringLiteral("tip success :保存成功")), successes + 1) << "one outcome";
    EXPECT_TRUE(gone.expired()) << "the replies do not keep the screen";
    driver->advance(Tip::kMessageSeconds + 1);
    driver->settle();
    ASSERT_FALSE(overlayShowing(window));
  }
}

// "完成" has sent the nickname; when its answer comes a dialog stands over the screen. The outcome
// shows over the dialog, in front of everything a tap could reach, and the dialog is still there
// once it has gone.
TEST_F(ProfileScreen, TheOutcomeOfASaveShowsOverADialogInFront) {
  struct Case {
    const char* name;
    // Opens the dialog; what it shows.
    std::function<void()> open;
    QString shows;
    // Closes it.
    std::function<void()> close;
  };
  const Case cases[] = {
      {"the leave question, asking about an edit made since",
       [this] {
         ASSERT_TRUE(driver->tap(*screen->sexRow()->btn1()));
         screen->back();
       },
       MyInfo_ViewController::kLeavePrompt, [this] { ASSERT_TRUE(driver->tapText(QStringLiteral("取消"))); }},
      {"the nickname card", [this] { ASSERT_TRUE(tapRow(0, 1)); }, MyInfo_ViewController::kNicknamePrompt,
       [this] {
         auto card = driver->findView<EYInputPopupView>();
         ASSERT_NE(card, nullptr);
         ASSERT_TRUE(driver->tap(*card->leftBtn()));
       }},
      {"the photo sources", [this] { ASSERT_TRUE(tapRow(0, 0)); }, QStringLiteral("从相册中选取"),
       [this] { ASSERT_TRUE(driver->tapText(QStringLiteral("取消"))); }},
  };
  const std::shared_ptr<kit::View> window = driver->windowPointer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    editNickname(QStringLiteral("n6"));
    auto& reply = holdAnswers(QStringLiteral("CustomerInfoPost"));
    ASSERT_TRUE(driver->tapText(QStringLiteral("完成")));
    ASSERT_TRUE(waitFor([&] { return reply.waiting() == 1; }));
    c.open();
    driver->settle();
    ASSERT_TRUE(driver->isShowing(c.shows));

    reply.open();
    ASSERT_TRUE(waitFor([&] { return !screen->isload(); }));
    driver->settle();
    EXPECT_EQ(overlayText(window), QStringLiteral("保存成功"));
    EXPECT_FALSE(overlayShowing(screen->view())) << "not on the screen under the dialog";
    const auto overlay = ProgressOverlay::overlayForView(*window);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(driver->window().hitTest(driver->window().bounds().center()), overlay)
        << "a tap in the middle meets the outcome first";
    driver->advance(Tip::kMessageSeconds + 1);
    driver->settle();
    EXPECT_FALSE(overlayShowing(window));
    EXPECT_TRUE(driver->isShowing(c.shows)) << "the dialog is still there";
    c.close();
    driver->settle();
    EXPECT_FALSE(driver->isShowing(c.shows));
    navigation->popToRootViewController(false);
    driver->settle();
    screen.reset();
  }
}

// A save or an upload still on its way when the number signs out and another signs in: its answer
// comes once the other is signed in and leaves the other's record as it is, with no toast.
TEST_F(ProfileScreen, AnEditAnsweredAfterItsSessionEndedLeavesTheNextNumbersRecordAlone) {
  struct Case {
    const char* name;
    QString command;
    std::function<void()> send;
  };
  const Case cases[] = {
      {"the nickname", QStringLiteral("CustomerInfoPost"),
       [this] {
         editNickname(QStringLiteral("LATEB"));
         ASSERT_TRUE(driver->tapText(QStringLiteral("完成")));
       }},
      {"the avatar", QStringLiteral("AvatarUpload"),
       [this] {
         screen->summitHeaderImg(MyInfo_ViewController::avatarPicture(kit::Image::named(QStringLiteral("headBG"))));
       }},
  };
  const QString other = QStringLiteral("13900002222");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn();
    open();
    flowtest::AnswerGate& answer = holdAnswers(c.command);
    c.send();
    ASSERT_TRUE(waitFor([&] { return answer.waiting() == 1; }));
    // Back, signed out, and the other number signed in.
    navigation->popViewController(false);
    driver->settle();
    screen.reset();
    UseLoginManagerd::setToLogoutWithoutRequest();
    signIn(other);
    const UserInfo theirs = *UserProfile::sharedInstance().userInfo();
    const int toasts = log.allErrorToasts();

    answer.open();
    ASSERT_TRUE(waitFor([&] { return answer.waiting() == 0; }));
    settleReplies();
    EXPECT_EQ(*UserProfile::sharedInstance().userInfo(), theirs);
    EXPECT_EQ(log.allErrorToasts(), toasts);
  }
}

TEST_F(ProfileScreen, AnAvatarThatCannotLoadFallsBackToTheKeptCopyOrTheEmptyHead) {
  // A red picture kept from an earlier upload, as Base64 lines.
  QImage red(8, 8, QImage::Format_ARGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  const QString kept = QString::fromLatin1(WebService::base64Lines(png));
  ASSERT_TRUE(kept.contains(QStringLiteral("\r\n")) || kept.size() <= 64);

  struct Case {
    const char* name;
    std::optional<QString> headImage;
    bool red;
  };
  const Case cases[] = {
      {"nothing kept", std::nullopt, false},
      {"a kept copy that is not a picture", QStringLiteral("@@not base64@@"), false},
      {"a copy kept", kept, true},
  };
  const QString missing = server->baseUrl() + QStringLiteral("/images/no_such_avatar.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserProfile::sharedInstance().editUserInfo([&](UserInfo& user) { user.headImage = c.headImage; });
    answer(QStringLiteral("CustomerDetail"), 0, detailPayload({{QStringLiteral("iconPath"), missing}}));
    open();
    // A second wait on the same address ends after the screen's own load has ended.
    // Shared with the loader, which outlives the test.
    const auto failed = std::make_shared<bool>(false);
    kit::ImageLoader::shared().loadImage(missing,
                                         [failed](const kit::ImageLoader::Result& r) { *failed = r.image.isNull(); });
    ASSERT_TRUE(waitFor([&] { return *failed; }));
    driver->idle();
    const kit::Image shown = screen->avatarRow()->HeadImage()->image();
    ASSERT_FALSE(shown.isNull());
    if (c.red) {
      EXPECT_EQ(QColor::fromRgba(shown.pixelAt(4, 4)), QColor(Qt::red));
    } else {
      EXPECT_EQ(shown.name(), QStringLiteral("headBG"));
    }
    navigation->popToRootViewController(false);
    driver->settle();
    screen.reset();
  }
}

}  // namespace
