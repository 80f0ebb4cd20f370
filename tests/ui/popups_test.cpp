// The input and text popups: their geometry on a 320-point screen, the number filter, the order
// of the callbacks and leftLeave, the growing text, the keyboard slide, the pop-in and fade-out,
// and where they go when a screen is presented.

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <ostream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringTable.h"
#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockTest.h"
#include "ui/EYInputPopupView.h"
#include "ui/EYTextPopupView.h"

namespace {

// Long enough that a type-1 text view reaches its 150-point cap and scrolls, in both the input
// card and the text popup; the short texts used elsewhere stay under that cap.
const QString kLong = QStringLiteral(
    "流量券兑换正在处理中，请耐心等候。兑换成功后流量将在二十四小时内到账，届时将以短信通知，请注意查收。"
    "如长时间未到账，请联系客服热线，我们将尽快为您处理。感谢您的耐心与支持，祝您生活愉快，工作顺利。"
    "温馨提示：同一张流量券只能兑换一次，兑换后不可撤销，请在有效期内使用，过期作废。");

// Runs each test against a 320 by 568 window on a virtual clock, with one root screen that every
// popup attaches to unless another screen is presented over it. calls collects each callback's tag
// in the order the callbacks ran.
class PopupTest : public flowtest::VirtualClockTest {
protected:
  void SetUp() override {
    VirtualClockTest::SetUp();
    driver = std::make_unique<kit::testing::Driver>(kit::Size(320, 568), 2);
    screen = std::make_shared<kit::ViewController>();
    driver->setRootViewController(screen);
    driver->settle();
  }
  // Releases the screen before the driver, the reverse of the order SetUp created them in.
  void TearDown() override {
    screen.reset();
    driver.reset();
    VirtualClockTest::TearDown();
  }
  // Shows an input card whose callbacks record themselves. Type 0 gives the one-line field
  // (tfContent) and type 1 gives the growing text view (tvContent). Each tag carries left() as it
  // stands when that callback runs, so "dismiss:L" means leftLeave was already true by the time
  // the dismiss callback fired.
  std::shared_ptr<EYInputPopupView> input(int type, const QString& content = QString()) {
    return EYInputPopupView::makeAndShow(
        QStringLiteral("请输入手机号"), content, type, [this] { calls << QStringLiteral("cancel:%1").arg(left()); },
        [this](EYInputPopupView&, const QString& text) { calls << QStringLiteral("confirm:%1:%2").arg(left(), text); },
        [this] { calls << QStringLiteral("dismiss:%1").arg(left()); });
  }
  // Reads leftLeave from the popup stored in current. A test that never sets current gets "?" in
  // every tag.
  QString left() const {
    auto popup = current.lock();
    return popup ? (popup->leftLeave() ? QStringLiteral("L") : QStringLiteral("R")) : QStringLiteral("?");
  }

  std::unique_ptr<kit::testing::Driver> driver;
  std::shared_ptr<kit::ViewController> screen;
  // Weak, so the fixture never keeps a closed card alive; the checks that a card is freed after
  // its fade rely on this.
  std::weak_ptr<EYPopupView> current;
  QStringList calls;
};

}  // namespace

TEST_F(PopupTest, InputCardOnA320PointScreenIs245By142WithCentredButtons) {
  // Typed on with a computer's keyboard, which covers nothing: the card stays where it shows.
  driver->window().setShowsOnScreenKeyboard(false);
  auto popup = input(0);
  driver->settle();
  EXPECT_EQ(popup->superviewPointer(), screen->view().get());
  // Centring traced: x = (320 - 245) / 2 = 37.5 and y = (568 - 142) / 2 = 213.
  EXPECT_EQ(popup->frame(), kit::Rect((320 - 245) / 2.0, (568 - 142) / 2.0, 245, 142));
  // Two 107-point buttons. The left one runs from 8 to 8 + 107 = 115, then a 15-point gap reaches
  // 130, and 130 + 107 = 237 leaves 8 points on the right of the 245-point card. The field spans
  // the same 8 to 237.
  EXPECT_EQ(popup->leftBtn()->frame(), kit::Rect(8, 92, 107, 40));
  EXPECT_EQ(popup->rightBtn()->frame(), kit::Rect(130, 92, 107, 40));
  EXPECT_EQ(popup->tfContent()->frame(), kit::Rect(8, 46, 229, 34));
  EXPECT_EQ(popup->leftBtn()->currentTitle(), QStringLiteral("取消"));
  EXPECT_EQ(popup->rightBtn()->currentTitle(), QStringLiteral("确定"));
  // Bottom margin traced: the button's bottom in card coordinates is 92 + 40 = 132. The frame's
  // maxY of 355, minus 132, minus the frame's y of 213, leaves 10 points below the buttons.
  EXPECT_EQ(popup->frame().maxY() - popup->leftBtn()->convertRect(popup->leftBtn()->bounds(), popup.get()).maxY() -
                popup->frame().y(),
            10);
  // The backdrop lies just below the card and has risen to half black.
  const auto& subviews = screen->view()->subviews();
  ASSERT_GE(subviews.size(), 2u);
  // The backdrop must be the second-to-last subview, directly beneath the card, which is the last
  // one.
  EXPECT_EQ(subviews[subviews.size() - 2], popup->backImageView());
  EXPECT_DOUBLE_EQ(popup->backImageView()->alpha(), 0.5);
}

// The input card's button titles come from the app's string table, as the coupon list's do.
TEST_F(PopupTest, InputCardButtonTitlesComeFromTheStringTable) {
  // Writes a strings file into a temporary resources folder and points the bundle at it, so the
  // card's titles are looked up through that table.
  QTemporaryDir bundle;
  ASSERT_TRUE(bundle.isValid());
  QFile table(bundle.filePath(QStringLiteral("Localizable.strings")));
  ASSERT_TRUE(table.open(QIODevice::WriteOnly));
  table.write(QStringLiteral("\"取消\" = \"以后再说\";\n\"确定\" = \"好的\";\n").toUtf8());
  table.close();
  const QString previous = kit::Bundle::resourcesPath();
  kit::Bundle::setResourcesPathForTesting(bundle.path());
  // Clearing the cache makes the next lookup read the new file. The second clear, after the old
  // path is restored, keeps the override from reaching later tests.
  kit::StringTable::clearCache();
  auto popup = input(0);
  // The old path is back in place before the titles are checked, and they still show the
  // overridden text, so the card reads its titles when it is made.
  kit::Bundle::setResourcesPathForTesting(previous);
  kit::StringTable::clearCache();
  EXPECT_EQ(popup->leftBtn()->currentTitle(), QStringLiteral("以后再说"));
  EXPECT_EQ(popup->rightBtn()->currentTitle(), QStringLiteral("好的"));
}

TEST_F(PopupTest, PopInGrowsFromNothingOverFourTenths) {
  auto popup = input(0);
  // The layer's presented scale starts at 0.01. After 0.2 seconds it has passed 1, and after 0.45
  // in all it has settled to identity.
  EXPECT_NEAR(popup->layer()->presentation().transform.a, 0.01, 1e-6);
  advance(0.2);
  EXPECT_GT(popup->layer()->presentation().transform.a, 1.0) << "overshoots on the way";
  advance(0.25);
  EXPECT_TRUE(popup->layer()->presentation().transform.isIdentity());
}

// One filter case: the field's text beforehand, the range and replacement handed to
// shouldChangeCharacters, the expected answer, and the field's text afterwards.
struct FilterCase {
  const char* name;
  QString before;
  kit::TextRange range;
  QString replacement;
  bool accepted;
  QString after;  // the field's text after the delegate answered (before an accepted edit applies)
};
// Prints a case by its name field in gtest's output.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class InputFilter : public PopupTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(InputFilter, DigitsAndNGoInAsFarAsElevenOtherTextAndDeletionsPassUnchecked) {
  const FilterCase& c = GetParam();
  auto popup = input(0);
  popup->tfContent()->setText(c.before);
  // Calls the delegate method directly, so an accepted edit is not applied here. The text changes
  // only when the popup refuses a paste and writes the trimmed text itself.
  EXPECT_EQ(popup->shouldChangeCharacters(*popup->tfContent(), c.range, c.replacement), c.accepted);
  EXPECT_EQ(popup->tfContent()->text(), c.after);
}

// Traced cases: "PasteOfFourteen" is refused yet leaves the first 11 digits. "PasteOverASelection"
// replaces "000" at index 8 with "12345", giving 13 characters, and the field keeps the first 11,
// "13800138123". Letters other than n, and Chinese text, pass at any length, and deletions pass
// even from 13 characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputFilter,
    ::testing::Values(
        FilterCase{"TenthDigit", "123456789", {9, 0}, "0", true, "123456789"},
        FilterCase{"EleventhDigit", "1234567890", {10, 0}, "1", true, "1234567890"},
        FilterCase{"TwelfthAtTheEnd", "13800138000", {11, 0}, "5", false, "13800138000"},
        FilterCase{"TwelfthInTheMiddle", "13800138000", {3, 0}, "9", false, "13800138000"},
        FilterCase{"PasteOfFourteen", "", {0, 0}, "12345678901234", false, "12345678901"},
        FilterCase{"PasteOverASelection", "13800138000", {8, 3}, "12345", false, "13800138123"},
        FilterCase{"LetterN", "13800138000", {11, 0}, "n", false, "13800138000"},
        FilterCase{"OtherLetterAnyLength", "13800138000", {11, 0}, "x", true, "13800138000"},
        FilterCase{"ChineseAnyLength", "13800138000abc", {14, 0}, QStringLiteral("号码"), true, "13800138000abc"},
        FilterCase{"DeletionFromThirteen", "1234567890123", {12, 1}, "", true, "1234567890123"},
        FilterCase{"DeletionFromEleven", "12345678901", {10, 1}, "", true, "12345678901"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupTest, TypingIntoTheFieldGoesThroughTheFilter) {
  auto popup = input(0);
  driver->settle();
  ASSERT_TRUE(driver->tap(*popup->tfContent()));
  // Twelve digits are typed one by one; the twelfth is refused, which leaves eleven.
  ASSERT_TRUE(driver->type(QStringLiteral("138001380001")));
  EXPECT_EQ(popup->tfContent()->text(), QStringLiteral("13800138000"));
}

// Covers cancel, confirm with a number, and confirm with an empty field. In each case the dismiss
// callback runs before the button's own, and leftLeave is already set (L for the left button, R
// for the right) when both run.
TEST_F(PopupTest, ButtonsRunTheDismissCallbackFirstThenTheirOwn) {
  struct Case {
    bool confirm;
    QString typed;
    QStringList expected;
  };
  for (const Case& c :
       {Case{false, "", {"dismiss:L", "cancel:L"}}, Case{true, "13800138000", {"dismiss:R", "confirm:R:13800138000"}},
        Case{true, "", {"dismiss:R", "confirm:R:"}}}) {
    calls.clear();
    auto popup = input(0);
    // Storing the card in current lets left() report its leftLeave in the tags.
    current = popup;
    driver->settle();
    popup->tfContent()->setText(c.typed);
    ASSERT_TRUE(driver->tap(c.confirm ? *popup->rightBtn() : *popup->leftBtn()));
    EXPECT_EQ(calls, c.expected);
    // Right after the tap the card is still attached, because it fades out before it is removed.
    EXPECT_EQ(popup->superviewPointer(), screen->view().get()) << "still fading";
    std::weak_ptr<EYInputPopupView> weak = popup;
    // Once the test's reference is dropped, only the view tree holds the card; after the
    // 0.45-second fade it is removed and freed.
    popup.reset();
    advance(0.45);
    EXPECT_TRUE(weak.expired()) << "removed after the fade and released";
  }
}

// For a type-1 card, the card is 108 points taller than its text view. The view grows with its
// text until it reaches 150 and then scrolls, so the tallest card is 150 + 108 = 258.
TEST_F(PopupTest, TextViewGrowsWithItsTextUpTo150AndThenScrolls) {
  auto shortOne = input(1, QStringLiteral("好友昵称"));
  EXPECT_LT(shortOne->tvContent()->frame().height(), 150);
  EXPECT_FALSE(shortOne->tvContent()->isScrollEnabled());
  EXPECT_EQ(shortOne->frame().height(), shortOne->tvContent()->frame().height() + 108);
  // With a text view the buttons sit ten points apart and centred: (245 - 2 × 107 - 10) / 2 =
  // 10.5.
  EXPECT_EQ(shortOne->leftBtn()->frame().x(), (245 - 2 * 107 - 10) / 2.0) << "ten apart with a text view";

  auto longOne = input(1, kLong);
  EXPECT_EQ(longOne->tvContent()->frame().height(), 150);
  EXPECT_TRUE(longOne->tvContent()->isScrollEnabled());
  EXPECT_EQ(longOne->frame().height(), 258);

  // Typing resizes the card.
  shortOne->tvContent()->setText(kLong);
  // Setting text in code does not resize the card; calling the change handler does, as typing
  // would.
  shortOne->textViewDidChange(*shortOne->tvContent());
  EXPECT_EQ(shortOne->frame().height(), 258);
}

// While the field is first responder the card sits at y 80, and within 0.25 seconds of resigning
// it returns to y 213, the vertical middle.
TEST_F(PopupTest, TheCardSlidesUpWhileEditingAndComesBackToTheMiddle) {
  // The field is edited from the start, so the card rises with the keyboard at once.
  auto popup = input(0);
  driver->settle();
  ASSERT_TRUE(popup->tfContent()->isEditing());
  EXPECT_EQ(popup->frame().y(), 80);
  popup->tfContent()->resignFirstResponder();
  advance(0.25);
  EXPECT_EQ(popup->frame().y(), (568 - 142) / 2.0);
  ASSERT_TRUE(driver->tap(*popup->tfContent()));
  advance(0.25);
  EXPECT_EQ(popup->frame().y(), 80);
  popup->tfContent()->resignFirstResponder();
  advance(0.25);

  // The tap handler resigns first, and closes (without the cancel callback) only after.
  current = popup;
  ASSERT_TRUE(driver->tap(*popup->tfContent()));
  // handleTapPress works in two steps. The first call only resigns the editing field. The second
  // closes the card, running the dismiss callback alone, with leftLeave set.
  popup->handleTapPress();
  EXPECT_FALSE(popup->tfContent()->isFirstResponder());
  EXPECT_TRUE(calls.isEmpty());
  popup->handleTapPress();
  EXPECT_EQ(calls, QStringList({"dismiss:L"}));
}

// Typed on with the computer's keyboard, whose keyboard covers nothing: the card stays in the
// middle while its field is edited (the keyboard notifications say how far it must move).
TEST_F(PopupTest, WithAKeyboardOfNoHeightTheCardStaysInTheMiddle) {
  // With the on-screen keyboard off, the keyboard notifications report no height, so the card has
  // no distance to move.
  driver->window().setShowsOnScreenKeyboard(false);
  for (const int type : {0, 1}) {
    SCOPED_TRACE(type);
    auto popup = input(type);
    driver->settle();
    const kit::Rect middle = popup->frame();
    // Taps the field for type 0 and the text view for type 1. Both must leave the frame where it
    // was before editing.
    ASSERT_TRUE(driver->tap(type == 0 ? static_cast<kit::View&>(*popup->tfContent())
                                      : static_cast<kit::View&>(*popup->tvContent())));
    ASSERT_TRUE(driver->window().firstResponder());
    driver->settle();
    EXPECT_EQ(popup->frame(), middle);
    driver->window().firstResponder()->resignFirstResponder();
    driver->settle();
    EXPECT_EQ(popup->frame(), middle);
    // Closes each card before the next type is shown, so the two rounds never share a popup.
    popup->leftBtnClicked();
    driver->settle();
  }
}

// Return confirms the card with what was typed, Escape cancels it, also while its field is
// being edited.
TEST_F(PopupTest, ReturnConfirmsAndEscapeCancelsTheCard) {
  driver->window().setShowsOnScreenKeyboard(false);
  struct Case {
    bool editing;
    QString key;
    QStringList calls;
  };
  // Each key is tried both with the field still editing and after it resigns. The callbacks, the
  // removal and the absence of any first responder must be the same either way.
  const Case cases[] = {
      {true, "Return", {"dismiss:R", "confirm:R:138"}},
      {false, "Return", {"dismiss:R", "confirm:R:138"}},
      {true, "Escape", {"dismiss:L", "cancel:L"}},
      {false, "Escape", {"dismiss:L", "cancel:L"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.key + (c.editing ? " editing" : "")).toStdString());
    calls.clear();
    auto popup = input(0);
    current = popup;
    driver->settle();
    ASSERT_TRUE(driver->tap(*popup->tfContent()));
    ASSERT_TRUE(driver->type(QStringLiteral("138")));
    if (!c.editing) popup->tfContent()->resignFirstResponder();
    EXPECT_TRUE(driver->pressKey(c.key));
    driver->settle();
    EXPECT_EQ(calls, c.calls);
    // Checked right after settle, so closing by key completes within one settle.
    EXPECT_EQ(popup->superview(), nullptr);
    EXPECT_EQ(driver->window().firstResponder(), nullptr);
  }
}

// The text popup: Return is its right button, Escape its left, else its close mark; a lone right
// button without a close mark takes both.
TEST_F(PopupTest, ReturnAndEscapePressTheTextPopupsButtons) {
  struct Case {
    std::optional<QString> left;
    bool hideClose;
    QString key;
    QStringList calls;
  };
  // Without a left button, Escape falls to the close mark and runs dismiss alone. With the close
  // mark hidden as well, Escape presses the lone right button instead.
  const Case cases[] = {
      {QStringLiteral("取消"), false, "Return", {"dismiss", "right"}},
      {QStringLiteral("取消"), false, "Escape", {"dismiss", "left"}},
      {std::nullopt, false, "Return", {"dismiss", "right"}},
      {std::nullopt, false, "Escape", {"dismiss"}},
      {std::nullopt, true, "Return", {"dismiss", "right"}},
      {std::nullopt, true, "Escape", {"dismiss", "right"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.key + " " + c.left.value_or("-") + (c.hideClose ? " no close mark" : "")).toStdString());
    calls.clear();
    // The arguments are, in order: title, content, optional left title, right title, whether the
    // close mark is hidden, then the left, right and dismiss callbacks.
    auto card = EYTextPopupView::makeAndShow(
        QStringLiteral("温馨提示"), QStringLiteral("内容"), c.left, QStringLiteral("好的"), c.hideClose,
        [this] { calls << QStringLiteral("left"); }, [this] { calls << QStringLiteral("right"); },
        [this] { calls << QStringLiteral("dismiss"); });
    driver->settle();
    EXPECT_TRUE(driver->pressKey(c.key));
    driver->settle();
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(card->superview(), nullptr);
  }
}

// With a screen presented over the root, both the card and its backdrop go into the presented
// screen's view.
TEST_F(PopupTest, PopupsGoOverThePresentedScreen) {
  auto presented = std::make_shared<kit::ViewController>();
  screen->presentViewController(presented, false);
  driver->settle();
  auto popup = input(0);
  EXPECT_EQ(popup->superviewPointer(), presented->view().get());
  EXPECT_EQ(popup->backImageView()->superviewPointer(), presented->view().get());
}

// A card taken away while it fades out (its screen goes) is freed: the fade does not keep it.
TEST_F(PopupTest, ACardTakenAwayDuringItsFadeIsFreed) {
  std::weak_ptr<EYTextPopupView> weak;
  {
    // Empty callbacks are accepted; this test only tracks the card's lifetime.
    auto card = EYTextPopupView::makeAndShow(QStringLiteral("温馨提示"), QStringLiteral("内容"), std::nullopt,
                                             QStringLiteral("好的"), false, {}, {}, {});
    driver->settle();
    weak = card;
    ASSERT_TRUE(driver->tap(*card->closeButtonForTesting()));
    advance(0.1);
    ASSERT_TRUE(card->superview()) << "still fading";
    // Detaching the card mid-fade leaves nothing in the view tree holding it. The weak check after
    // the scope shows the fade kept no strong reference to it.
    card->removeFromSuperview();
  }
  EXPECT_TRUE(weak.expired());
}

TEST_F(PopupTest, TextPopupButtonsAndCloseMark) {
  auto two = EYTextPopupView::makeAndShow(
      QStringLiteral("温馨提示"), QStringLiteral("流量券兑换正在处理中，请耐心等候"), QStringLiteral("取消"),
      QStringLiteral("确定"), true, [this] { calls << "left"; }, [this] { calls << "right"; },
      [this] { calls << "dismiss"; });
  driver->settle();
  ASSERT_TRUE(two->leftBtn());
  // The same centred pair as the type-1 input card: 10.5, and 10.5 + 107 + 10 = 127.5.
  EXPECT_EQ(two->leftBtn()->frame().x(), 10.5);
  EXPECT_EQ(two->rightBtn()->frame().x(), 127.5);
  EXPECT_EQ(two->leftBtn()->frame().size, kit::Size(107, 40));
  EXPECT_TRUE(two->closeButtonForTesting()->isHidden());
  EXPECT_EQ(two->frame().height(), two->tvContent()->frame().height() + 108);
  EXPECT_FALSE(two->tvContent()->isScrollEnabled());
  ASSERT_TRUE(driver->tap(*two->rightBtn()));
  EXPECT_EQ(calls, QStringList({"dismiss", "right"}));
  // The right button leaves leftLeave false. Advancing 0.5 seconds lets this card's fade finish
  // before the next card is shown.
  EXPECT_FALSE(two->leftLeave());
  advance(0.5);

  calls.clear();
  auto one = EYTextPopupView::makeAndShow(
      QStringLiteral("温馨提示"), kLong, std::nullopt, QStringLiteral("邀请"), false, [this] { calls << "left"; },
      [this] { calls << "right"; }, [this] { calls << "dismiss"; });
  driver->settle();
  EXPECT_FALSE(one->leftBtn());
  // A lone right button is 160 wide, centred at (245 - 160) / 2 = 42.5, and placed twelve points
  // below the text view.
  EXPECT_EQ(one->rightBtn()->frame(), kit::Rect((245 - 160) / 2.0, one->tvContent()->frame().maxY() + 12, 160, 40));
  EXPECT_EQ(one->tvContent()->frame().height(), 150);
  EXPECT_EQ(one->frame().height(), 258);
  ASSERT_FALSE(one->closeButtonForTesting()->isHidden());
  // The close mark is a 32-point square in the card's top-right corner, at x = 245 - 32 = 213.
  EXPECT_EQ(one->closeButtonForTesting()->frame(), kit::Rect(245 - 32, 0, 32, 32));
  ASSERT_TRUE(driver->tap(*one->closeButtonForTesting()));
  EXPECT_EQ(calls, QStringList({"dismiss"})) << "the close mark runs only the dismiss callback";
}
