// The input card's field typed on with a computer's keyboard: what a deletion, a digit into a long
// text and a paste leave in it, that no character is ever cut in half, which keyboard a number card
// types with, and that the field takes the keys as soon as the card shows.

#include <QStringList>

#include <gtest/gtest.h>
#include <memory>

#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/KeySteps.h"
#include "tests/support/VirtualClockTest.h"
#include "ui/EYInputPopupView.h"

namespace {

// A range as a printable pair: where it starts and where it ends.
std::pair<int, int> ends(kit::TextRange range) { return {range.location, range.end()}; }

// True when some UTF-16 unit of the text is half of a pair without its other half.
bool hasLoneSurrogate(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate()) {
      if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) return true;
      ++i;
    } else if (text[i].isLowSurrogate()) {
      return true;
    }
  }
  return false;
}

class InputCardTextTest : public flowtest::VirtualClockTest {
protected:
  void SetUp() override {
    VirtualClockTest::SetUp();
    driver = std::make_unique<kit::testing::Driver>(kit::Size(375, 667), 2);
    driver->window().setShowsOnScreenKeyboard(false);
    screen = std::make_shared<kit::ViewController>();
    driver->setRootViewController(screen);
    driver->settle();
  }
  void TearDown() override {
    screen.reset();
    driver.reset();
    VirtualClockTest::TearDown();
  }
  std::shared_ptr<EYInputPopupView> card(const QString& content, int type = 0,
                                         kit::KeyboardType keyboard = kit::KeyboardType::Default) {
    auto popup = EYInputPopupView::makeAndShow(
        QStringLiteral("请输入昵称"), content, type, {},
        [this](EYInputPopupView&, const QString& text) { confirmed << text; }, {}, keyboard);
    driver->settle();
    return popup;
  }
  void press(const QString& step) { flowtest::pressStep(*driver, step); }

  std::unique_ptr<kit::testing::Driver> driver;
  std::shared_ptr<kit::ViewController> screen;
  QStringList confirmed;
};

}  // namespace

// A deletion is taken as it is; digits (and "n") that would pass 11 go in only as far as they fit;
// nothing that is not part of the edit is removed; other text passes unchecked.
TEST_F(InputCardTextTest, AnEditChangesOnlyWhatItEdits) {
  struct Case {
    const char* name;
    QString before;
    QStringList steps;
    QString after;
    kit::TextRange selection;
  };
  const QString mixed = QStringLiteral("A😀B مرحبا C👍🏽D");
  const Case cases[] = {
      {"a deletion in the middle of a long text",
       "Hello World Foo",
       {"Home", "Right", "Right", "Backspace"},
       "Hllo World Foo",
       {1, 0}},
      {"a forward deletion at the start", "Hello World Foo", {"Home", "Delete"}, "ello World Foo", {0, 0}},
      {"a deletion of a selection",
       "Hello World Foo",
       {"Shift+Left", "Shift+Left", "Backspace"},
       "Hello World F",
       {13, 0}},
      {"all of it deleted", "Hello World Foo", {"Ctrl+A", "Backspace"}, "", {0, 0}},
      {"a cut", "Hello World Foo", {"Shift+Home", "Ctrl+X"}, "", {0, 0}},
      {"a digit into a long text", "Alexander Smith", {"type:5"}, "Alexander Smith", {15, 0}},
      {"a digit into a full number", "13800138000", {"Home", "type:9"}, "13800138000", {0, 0}},
      {"digits up to eleven", "1380013800", {"type:12"}, "13800138001", {11, 0}},
      {"a paste of more digits cut to fit", "", {"paste:12345678901234"}, "12345678901", {11, 0}},
      {"a paste before the text", "138", {"Home", "paste:0000000000"}, "00000000138", {8, 0}},
      {"a paste over a selection",
       "13800138000",
       {"Shift+Left", "Shift+Left", "Shift+Left", "paste:12345"},
       "13800138123",
       {11, 0}},
      {"letters pass unchecked", "Hello World Foo", {"type:x"}, "Hello World Foox", {16, 0}},
      // Whole characters: an emoji and its modifier, right-to-left letters.
      {"a deletion after an emoji", mixed, {"Home", "Right", "Right", "Backspace"}, "AB مرحبا C👍🏽D", {1, 0}},
      {"a deletion after a toned emoji", mixed, {"End", "Left", "Backspace"}, "A😀B مرحبا CD", {12, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto popup = card(c.before);
    ASSERT_TRUE(popup->tfContent()->becomeFirstResponder());
    for (const QString& step : c.steps) press(step);
    EXPECT_EQ(popup->tfContent()->text().toStdString(), c.after.toStdString());
    EXPECT_EQ(ends(popup->tfContent()->selectedRange()), ends(c.selection));
    EXPECT_FALSE(hasLoneSurrogate(popup->tfContent()->text()));
    popup->leftBtnClicked();
    driver->settle();
  }
}

// What the card hands its caller is what the field shows, whole characters only.
TEST_F(InputCardTextTest, TheConfirmedTextIsTheEditedOne) {
  auto popup = card(QStringLiteral("A😀B مرحبا C👍🏽D"));
  ASSERT_TRUE(popup->tfContent()->becomeFirstResponder());
  for (const QString& step : {"Home", "Right", "Right", "Backspace"}) press(step);
  ASSERT_TRUE(driver->pressKey(QStringLiteral("Return")));
  driver->settle();
  ASSERT_EQ(confirmed.size(), 1);
  EXPECT_EQ(confirmed[0].toStdString(), "AB مرحبا C👍🏽D");
  EXPECT_FALSE(hasLoneSurrogate(confirmed[0]));
}

// The field of either kind of card takes the keys as soon as the card shows.
TEST_F(InputCardTextTest, TheFieldTakesTheKeysAsSoonAsTheCardShows) {
  for (const int type : {0, 1}) {
    SCOPED_TRACE(type);
    auto popup = card(QString(), type);
    const std::shared_ptr<kit::View> input =
        type == 0 ? std::static_pointer_cast<kit::View>(popup->tfContent()) : popup->tvContent();
    EXPECT_TRUE(input->isFirstResponder());
    ASSERT_TRUE(driver->type(QStringLiteral("昵称1")));
    EXPECT_EQ((type == 0 ? popup->tfContent()->text() : popup->tvContent()->text()).toStdString(), "昵称1");
    popup->leftBtnClicked();
    driver->settle();
  }
}

// A card that asks for a phone number types digits only, as a number pad would: letters typed or
// pasted never push digits out. The nickname's card keeps letters.
TEST_F(InputCardTextTest, ANumberCardTakesDigitsOnly) {
  struct Case {
    kit::KeyboardType keyboard;
    QStringList steps;
    QString after;
  };
  const Case cases[] = {
      {kit::KeyboardType::NumberPad, {"type:abc13800138001"}, "13800138001"},
      {kit::KeyboardType::NumberPad, {"paste:号码 138-0013-8001 n"}, "13800138001"},
      {kit::KeyboardType::NumberPad, {"type:138n"}, "138"},
      {kit::KeyboardType::Default, {"type:abc138"}, "abc138"},
      {kit::KeyboardType::Default, {"type:138n"}, "138n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps.join(' ').toStdString());
    auto popup = card(QString(), 0, c.keyboard);
    for (const QString& step : c.steps) press(step);
    EXPECT_EQ(popup->tfContent()->text().toStdString(), c.after.toStdString());
    EXPECT_EQ(popup->tfContent()->keyboardType(), c.keyboard);
    popup->leftBtnClicked();
    driver->settle();
  }
}
