// Text typed into the app's real window with the desktop's keyboard: the nickname's card edited
// the way a user does (a deletion in the middle, a digit into a long name, a paste, an emoji with
// its skin tone, one Backspace after an emoji), then saved; what the server receives is exactly
// what the card showed. Keys typed while the app is held up reach it whole, and so do keys typed
// on one key bound anew before each character, in the card and in a web page's field. A save's
// outcome shows where the user looks, over the screen gone back to or over the question in front.
#include <csignal>

#include "tests/window/window_harness.h"

namespace {

using namespace windowtest;

// Where the profile's pieces are, in window points.
const QPoint kDrawerAvatar(55, 105);
const QPoint kNicknameRow(187, 139);
const QPoint kDoneButton(349, 42);
const QRect kNicknameValue(200, 128, 165, 24);
const QPoint kBelowTheCard(187, 500);
// The page under the navigation bar, where the toasts show.
const QRect kBelowTheBar(0, 64, 375, 603);
const QString kSaved = QStringLiteral("保存成功");
// The navigation bar's back button, and the sex row's "女" box.
const QPoint kBackButton(20, 42);
const QPoint kFemaleBox(325, 239);
// The discount offers' list (淘流量 on the home screen) and its first offer, whose page has a form:
// its platform list and the calendar mark of its date field where the page first shows them, its
// account field, and the colour of a field's focus ring.
const QPoint kOffersBlock(270, 465);
const QPoint kFirstOffer(187, 150);
const QPoint kPlatformField(183, 443);
const QPoint kDateMark(318, 508);
const QPoint kAccountField(183, 572);
const QColor kFocusRing(229, 151, 0);
// Persian for "I want", with the zero-width non-joiner its first word needs.
const QString kWant = QStringLiteral("می\u200Cخواهم");
// The left edge of a toast's box with a picture and a short text ("保存成功") in the middle of the
// window, where an alert's card shows too.
const QRect kToastEdge(143, 300, 10, 65);

// A signed-in user on the profile screen, editing the nickname.
class NicknameWindowTest : public RealWindowWheelTest {
protected:
  void openProfile() {
    signIn();
    if (HasFatalFailure()) return;
    startApp();
    ASSERT_TRUE(pollUntil([&] { return landedOnHome(); })) << "the home screen did not come";
    ASSERT_TRUE(openDrawer()) << "the drawer did not open";
    click(kDrawerAvatar);
    ASSERT_TRUE(pollUntil([&] { return !server->control().requests(QStringLiteral("CustomerDetail")).empty(); }))
        << "the profile screen did not open";
    // Once it has slid all the way in: the rounds' taps are meant for it.
    ASSERT_TRUE(pollUntil([&] {
      return standingStill([](const QImage& shot) { return textPixels(shot, kNicknameValue) > 20; });
    })) << "no nickname showed";
  }
  // The nickname's card, open and dimming the screen behind it.
  static bool cardIn(const QImage& shot) {
    return near(QColor(shot.pixel(kBelowTheCard)), QColor(0x7D, 0x7D, 0x7D), 20);
  }
  bool openCard() { return tapWhenStill(kNicknameRow, cardIn); }
  // "完成", once the card has faded out and the bar's button can be reached; the nickname the
  // profile was sent with. Returns once the toast that says it was saved has gone again: it takes
  // the taps while it shows.
  QString save(size_t saves) {
    QImage page;
    if (!pollUntil([&] {
          return standingStill([&](const QImage& shot) {
            page = shot.copy(kBelowTheBar);
            return !cardIn(shot) && textPixels(shot, kNicknameValue) > 20;
          });
        })) {
      return QStringLiteral("(the card stayed)");
    }
    const qsizetype toasts = output().count(QStringLiteral("tip success :") + kSaved);
    click(kDoneButton);
    if (!pollUntil([&] { return server->control().requests(QStringLiteral("CustomerInfoPost")).size() >= saves; })) {
      return QStringLiteral("(nothing sent)");
    }
    if (!pollUntil([&] {
          return output().count(QStringLiteral("tip success :") + kSaved) > toasts &&
                 standingStill([&](const QImage& shot) { return shot.copy(kBelowTheBar) == page; });
        })) {
      return QStringLiteral("(the saved toast stayed)");
    }
    return server->control()
        .requests(QStringLiteral("CustomerInfoPost"))
        .back()
        .params.value(QStringLiteral("nickName"))
        .toString();
  }
};

// Typed on one key bound anew before each character, as on-screen and remote keyboards type what the
// keymap lacks, the text arrives whole in the nickname's card and in a web page's field: each key
// types what it meant when it was pressed, though the window comes to it late (a web page's frame
// takes a while to draw) when the key means another character already. What the field holds is read
// back through the selection.
TEST_F(NicknameWindowTest, EveryCharacterArrivesWhenTheKeymapChangesBetweenKeys) {
  if (!haveProgram(QStringLiteral("xclip"))) GTEST_SKIP() << "xclip is not installed";
  openProfile();
  if (HasFatalFailure()) return;
  {
    SCOPED_TRACE("the nickname card");
    ASSERT_TRUE(openCard()) << "the card did not open";
    typeOnOneKey(kWant);
    EXPECT_EQ(fieldText().toStdString(), kWant.toStdString());
    key(QStringLiteral("Escape"));
  }
  {
    SCOPED_TRACE("a web page's field");
    ASSERT_TRUE(pollUntil([&] { return standingStill([](const QImage& shot) { return !cardIn(shot); }); }))
        << "the card stayed";
    // Back on the home screen: its usage ring's blue panel under the bar.
    ASSERT_TRUE(tapWhenStill(kBackButton, [](const QImage& shot) {
      int blue = 0;
      for (int y = 100; y < 290; y += 5) {
        for (int x = 0; x < 375; x += 5)
          blue += QColor(shot.pixel(x, y)).blue() > 150 && QColor(shot.pixel(x, y)).red() < 80;
      }
      return blue > 38 * 75 * 8 / 10;
    })) << "the home screen did not come";
    click(kOffersBlock);
    ASSERT_TRUE(pollUntil([&] { return !server->control().requests(QStringLiteral("DiscountProductList")).empty(); }))
        << "the offers did not open";
    // The page with its form: the platform list's first name and the date field's calendar mark (the
    // offers' list has a name where the platform's is, and nothing at the mark).
    ASSERT_TRUE(tapWhenStill(kFirstOffer, [](const QImage& shot) {
      return darkPixels(shot, QRect(40, kPlatformField.y() - 10, 80, 20)) > 40 &&
             darkPixels(shot, QRect(kDateMark - QPoint(8, 8), QSize(16, 16))) > 20;
    })) << "the offer's page did not show its form";
    ASSERT_TRUE(tapWhenStill(kAccountField, [](const QImage& shot) {
      return pixelsNear(shot, QRect(40, kAccountField.y() - 17, 280, 1), kFocusRing) > 200;
    })) << "the account field did not take the focus";
    typeOnOneKey(kWant);
    EXPECT_EQ(fieldText().toStdString(), kWant.toStdString());
  }
}

// The nickname's save is held at the server. Back while it is under way asks nothing, as nothing is
// left unsaved, and goes; once the answer comes, "保存成功" shows over the screen the user went back
// to. With the sex changed after the save went, Back asks about that change, and the outcome shows
// over the question, in front of it, which stays for the user to answer.
TEST_F(NicknameWindowTest, TheSavesOutcomeShowsWhereTheUserLooks) {
  openProfile();
  if (HasFatalFailure()) return;
  // The toast's dark box in the middle of the window, over whatever is under it: a strip of it left
  // of its picture and text.
  const auto toastIn = [](const QImage& shot) {
    return darkPixels(shot, kToastEdge, 60) > kToastEdge.width() * kToastEdge.height() * 9 / 10;
  };
  const auto toastsLogged = [&] { return output().count(QStringLiteral("tip success :") + kSaved); };
  // Whether the toast logged after `before` shows. It shows at once and stays two seconds: once it
  // has been logged, the screenshots of that time catch it, and a score more find it gone.
  const auto toastShows = [&](qsizetype before) {
    bool seen = false;
    int afterLog = 0;
    pollUntil([&] {
      seen = toastIn(screen());
      return seen || (toastsLogged() > before && ++afterLog > 40);
    });
    return seen;
  };
  // Edits the nickname and sends it with "完成", its answer held; the gate lets it go.
  const auto saveHeld = [&](const QString& name, flowtest::AnswerGate& gate, size_t saves) {
    ASSERT_TRUE(openCard()) << "the card did not open";
    type(name);
    key(QStringLiteral("Return"));
    ASSERT_TRUE(pollUntil([&] { return standingStill([](const QImage& shot) { return !cardIn(shot); }); }))
        << "the card stayed";
    server->control().setOverride(QStringLiteral("CustomerInfoPost"), flowtest::heldBy(gate, 1));
    click(kDoneButton);
    ASSERT_TRUE(pollUntil([&] {
      return server->control().requests(QStringLiteral("CustomerInfoPost")).size() == saves;
    })) << "nothing was sent";
  };

  {
    SCOPED_TRACE("nothing edited since the save went");
    flowtest::AnswerGate gate;
    saveHeld(QStringLiteral("n5"), gate, 1);
    if (HasFatalFailure()) return;
    click(kBackButton);
    ASSERT_TRUE(waitForHome()) << "the profile screen stayed";
    EXPECT_FALSE(dimmed()) << "no question about the edit being saved";
    const qsizetype before = toastsLogged();
    gate.open();
    EXPECT_TRUE(toastShows(before)) << "the outcome did not show over the home screen";
    ASSERT_TRUE(pollUntil([&] { return standingStill([&](const QImage& shot) { return !toastIn(shot); }); }));
  }
  {
    SCOPED_TRACE("the sex changed since the save went");
    ASSERT_TRUE(openDrawer()) << "the drawer did not open";
    click(kDrawerAvatar);
    ASSERT_TRUE(pollUntil([&] {
      return standingStill([](const QImage& shot) { return darkPixels(shot, kNicknameValue) > 20 && !dimmedIn(shot); });
    })) << "the profile screen did not open again";
    flowtest::AnswerGate gate;
    saveHeld(QStringLiteral("n4"), gate, 2);
    if (HasFatalFailure()) return;
    click(kFemaleBox);
    ASSERT_TRUE(tapWhenStill(kBackButton, dimmedIn)) << "Back did not ask about the change";
    const qsizetype before = toastsLogged();
    gate.open();
    EXPECT_TRUE(toastShows(before)) << "the outcome did not show over the question";
    // Once it has gone, the question is still there; Escape answers "取消", and the screen goes.
    ASSERT_TRUE(pollUntil([&] { return standingStill([&](const QImage& shot) { return !toastIn(shot); }); }));
    EXPECT_TRUE(dimmed()) << "the question went with the toast";
    key(QStringLiteral("Escape"));
    EXPECT_TRUE(waitForHome()) << "the profile screen stayed";
  }
  EXPECT_EQ(server->control().requests(QStringLiteral("CustomerInfoPost")).size(), 2u);
  EXPECT_TRUE(errorToasts().isEmpty()) << errorToasts().join(u'\n').toStdString();
}

// Each round opens the card, edits its field with no click into it first, confirms with Return
// and saves; the name sent is the one the user made. What the field holds is read back after the
// typing and again before Return, so that a key lost on its way shows where it was lost.
TEST_F(NicknameWindowTest, TheCardKeepsEveryCharacterTheEditDoesNotTouch) {
  if (!haveProgram(QStringLiteral("xclip"))) GTEST_SKIP() << "xclip is not installed";
  openProfile();
  if (HasFatalFailure()) return;
  struct Round {
    const char* name;
    std::function<void()> edit;
    QString saved;
  };
  // Types the text and reads back what the field holds then.
  const auto typed = [&](const QString& text, const QString& held) {
    type(text);
    ASSERT_EQ(fieldText().toStdString(), held.toStdString()) << "typing " << text.toStdString();
  };
  const Round rounds[] = {
      {"a deletion in the middle",
       [&] {
         typed(QStringLiteral("Hello World Foo"), QStringLiteral("Hello World Foo"));
         key(QStringLiteral("Home"));
         key(QStringLiteral("Right"));
         key(QStringLiteral("Right"));
         key(QStringLiteral("BackSpace"));
       },
       QStringLiteral("Hllo World Foo")},
      {"a digit into a long name",
       [&] {
         typed(QStringLiteral("Alexander Smith"), QStringLiteral("Alexander Smith"));
         typed(QStringLiteral("5"), QStringLiteral("Alexander Smith"));
       },
       QStringLiteral("Alexander Smith")},
      {"a paste of digits cut to fit",
       [&] {
         ASSERT_TRUE(setClipboard(QStringLiteral("0000000000")));
         typed(QStringLiteral("138"), QStringLiteral("138"));
         key(QStringLiteral("Home"));
         key(QStringLiteral("ctrl+v"));
       },
       QStringLiteral("00000000138")},
      {"an emoji with its skin tone",
       [&] {
         typed(QStringLiteral("A😀B مرحبا C👍🏽D"), QStringLiteral("A😀B مرحبا C👍🏽D"));
         key(QStringLiteral("Home"));
         key(QStringLiteral("Right"));
         key(QStringLiteral("Right"));
         key(QStringLiteral("BackSpace"));
       },
       QStringLiteral("AB مرحبا C👍🏽D")},
  };
  size_t saves = 0;
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.name);
    const QImage before = screen().copy(kNicknameValue);
    ASSERT_TRUE(openCard()) << "the card did not open";
    round.edit();
    if (HasFatalFailure()) return;
    ASSERT_EQ(fieldText().toStdString(), round.saved.toStdString()) << "the field before Return";
    key(QStringLiteral("Return"));
    EXPECT_EQ(save(++saves).toStdString(), round.saved.toStdString());
    // The row shows the new name.
    EXPECT_TRUE(pollUntil([&] {
      return standingStill([&](const QImage& shot) {
        return shot.copy(kNicknameValue) != before && textPixels(shot, kNicknameValue) > 20;
      });
    })) << "the row did not change";
  }
  EXPECT_TRUE(errorToasts().isEmpty()) << errorToasts().join(u'\n').toStdString();
}

// Keys typed while the app is held up (a loaded machine gives it no time) reach it whole when it
// runs again: characters the keymap lacks included, whose keys were bound before typing and stay.
TEST_F(NicknameWindowTest, TextTypedWhileTheAppIsHeldUpArrivesWhole) {
  if (!haveProgram(QStringLiteral("xclip"))) GTEST_SKIP() << "xclip is not installed";
  openProfile();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openCard()) << "the card did not open";
  const QString text = QStringLiteral("ok مرحبا 👍🏽");
  {
    // The app stops until the keys have all been sent, and runs again whatever happens meanwhile.
    struct Resume {
      pid_t pid;
      ~Resume() { ::kill(pid, SIGCONT); }
    } held{pid_t(app->processId())};
    ASSERT_EQ(::kill(held.pid, SIGSTOP), 0);
    type(text);
  }
  EXPECT_EQ(fieldText().toStdString(), text.toStdString());
}

// One Backspace after an emoji takes all of it, whatever it is made of: "ab", the emoji, Backspace,
// "c" saves "abc". The field is read back after each step.
TEST_F(NicknameWindowTest, OneBackspaceTakesAWholeEmoji) {
  if (!haveProgram(QStringLiteral("xclip"))) GTEST_SKIP() << "xclip is not installed";
  openProfile();
  if (HasFatalFailure()) return;
  struct Round {
    const char* name;
    QString emoji;
    // Typed (the joiners too, as a layout that has them sends them), else pasted.
    bool typed;
  };
  const Round rounds[] = {
      {"a thumb with a skin tone", QStringLiteral("\U0001F44D\U0001F3FD"), true},
      {"a flag", QStringLiteral("\U0001F1E8\U0001F1F3"), true},
      {"a family joined by joiners", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), true},
      {"a pasted family", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F466"), false},
      {"a keycap", QStringLiteral("1\uFE0F\u20E3"), false},
  };
  size_t saves = 0;
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.name);
    ASSERT_TRUE(openCard()) << "the card did not open";
    type(QStringLiteral("ab"));
    if (round.typed) {
      type(round.emoji);
    } else {
      ASSERT_TRUE(setClipboard(round.emoji));
      key(QStringLiteral("ctrl+v"));
    }
    ASSERT_EQ(fieldText().toStdString(), (QStringLiteral("ab") + round.emoji).toStdString());
    key(QStringLiteral("BackSpace"));
    type(QStringLiteral("c"));
    ASSERT_EQ(fieldText().toStdString(), "abc") << "one Backspace after the emoji";
    key(QStringLiteral("Return"));
    EXPECT_EQ(save(++saves).toStdString(), "abc");
  }
  EXPECT_TRUE(errorToasts().isEmpty()) << errorToasts().join(u'\n').toStdString();
}

}  // namespace
