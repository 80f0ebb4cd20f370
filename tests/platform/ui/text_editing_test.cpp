// Editing text with a computer's keyboard, alike in a one-line field and a text view: Up and Down
// by lines, typed and pasted text under one rule, no half characters, Backspace over a whole emoji,
// and a text view that may be selected but not edited keeping its text.
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/graphics/Pasteboard.h"
#include "platform/host/Driver.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/KeySteps.h"

using kit::Rect;
using kit::TextRange;

namespace {

// A range as a printable pair: where it starts and where it ends.
std::pair<int, int> ends(TextRange range) { return {range.location, range.end()}; }

class TextEditingTest : public ::testing::Test {
protected:
  void SetUp() override {
    driver.window().setShowsOnScreenKeyboard(false);
    field->setBorderStyle(kit::TextField::BorderStyle::RoundedRect);
    view->setFont(kit::Font::systemFont(15));
    screen->view()->addSubview(field);
    screen->view()->addSubview(view);
    driver.setRootViewController(screen);
  }
  void TearDown() override {
    auto& manager = kit::KeyboardManager::sharedManager();
    manager.setEnable(false);
    manager.setShouldResignOnTouchOutside(false);
  }
  void press(const QString& step) { flowtest::pressStep(driver, step); }
  // The input holding the text with the caret at its end, being edited.
  template <typename Input>
  void edit(Input& input, const QString& text) {
    input.resignFirstResponder();
    input.setText(text);
    ASSERT_TRUE(input.becomeFirstResponder());
  }

  kit::testing::Driver driver;
  std::shared_ptr<kit::ViewController> screen = std::make_shared<kit::ViewController>();
  std::shared_ptr<kit::TextField> field = std::make_shared<kit::TextField>(Rect(20, 100, 335, 40));
  std::shared_ptr<kit::TextView> view = std::make_shared<kit::TextView>(Rect(20, 200, 335, 200));
};

}  // namespace

// Up and Down move the caret a line at the same horizontal place (kept over shorter lines), to
// the start on the first line and to the end on the last; with Shift they select.
TEST_F(TextEditingTest, UpAndDownMoveByLinesInATextView) {
  struct Case {
    QStringList steps;
    QString after;
    TextRange selection;
  };
  const QString three = QStringLiteral("first line\nsecond\nthird line here");
  const Case cases[] = {
      {{"Up"}, three, {17, 0}},
      {{"Up", "Up"}, three, {10, 0}},
      {{"Up", "Up", "Up"}, three, {0, 0}},
      {{"Up", "Up", "Down", "Down"}, three, {33, 0}},
      {{"Down"}, three, {33, 0}},
      {{"Home", "Up"}, three, {11, 0}},
      {{"Home", "Up", "Up", "Down"}, three, {11, 0}},
      {{"Shift+Up"}, three, {17, 16}},
      {{"Shift+Up", "Shift+Up", "Shift+Down"}, three, {17, 16}},
      {{"Up", "Up", "Home", "Shift+Down", "Shift+Down"}, three, {0, 18}},
      // A selection goes: Up from its start, Down from its end.
      {{"Home", "Shift+End", "Up"}, three, {11, 0}},
      {{"Up", "Up", "Shift+Home", "Down"}, three, {17, 0}},
      {{"Up", "Home", "type:x"}, "first line\nxsecond\nthird line here", {12, 0}},
      {{"Up", "Up", "Home", "type:x"}, "xfirst line\nsecond\nthird line here", {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps.join(' ').toStdString());
    edit(*view, three);
    for (const QString& step : c.steps) press(step);
    EXPECT_EQ(view->text().toStdString(), c.after.toStdString());
    EXPECT_EQ(ends(view->selectedRange()), ends(c.selection));
  }
}

// Lines the view wraps are lines too: Up from the end of a wrapped paragraph stays in it, one
// line higher.
TEST_F(TextEditingTest, UpAndDownFollowWrappedLines) {
  view->setFrame(Rect(20, 200, 120, 300));
  edit(*view, QStringLiteral("alpha beta gamma delta epsilon zeta eta theta"));
  ASSERT_GE(view->lineCount(), 3);
  const double bottom = view->caretRect()->y();
  ASSERT_TRUE(driver.pressKey(QStringLiteral("Up")));
  const double one = view->caretRect()->y();
  EXPECT_LT(one, bottom);
  EXPECT_GT(view->selectedRange().location, 0);
  ASSERT_TRUE(driver.pressKey(QStringLiteral("Down")));
  EXPECT_EQ(view->caretRect()->y(), bottom);
  EXPECT_EQ(view->selectedRange().location, int(view->text().size()));
}

// A field has one line: Up goes to its start and Down to its end.
TEST_F(TextEditingTest, UpAndDownGoToTheEndsOfAField) {
  struct Case {
    QStringList steps;
    TextRange selection;
  };
  const Case cases[] = {
      {{"Left", "Left", "Up"}, {0, 0}},
      {{"Home", "Right", "Down"}, {6, 0}},
      {{"Left", "Left", "Shift+Up"}, {0, 4}},
      {{"Home", "Right", "Shift+Down"}, {1, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps.join(' ').toStdString());
    edit(*field, QStringLiteral("abcdef"));
    for (const QString& step : c.steps) press(step);
    EXPECT_EQ(field->text(), QStringLiteral("abcdef"));
    EXPECT_EQ(ends(field->selectedRange()), ends(c.selection));
  }
}

// Text that arrives at once (an input method's commit, or a paste) follows one rule in both
// inputs: a field takes its line breaks as spaces, a view keeps them as line feeds.
TEST_F(TextEditingTest, TypedAndPastedTextFollowOneRule) {
  struct Case {
    QString arriving;
    QString inField;
    QString inView;
  };
  const Case cases[] = {
      {"第一\r\n第二", "第一 第二", "第一\n第二"},
      {"a\rb\nc", "a b c", "a\nb\nc"},
      {"\nline\n", "line", "\nline\n"},
  };
  for (const Case& c : cases) {
    for (const bool pasted : {false, true}) {
      SCOPED_TRACE((c.arriving + (pasted ? " pasted" : " typed")).toStdString());
      kit::Pasteboard::generalPasteboard().setString(c.arriving);
      edit(*field, QString());
      if (pasted) {
        ASSERT_TRUE(driver.pressKey(QStringLiteral("Ctrl+V")));
      } else {
        ASSERT_TRUE(driver.window().insertText(c.arriving));
      }
      EXPECT_EQ(field->text().toStdString(), c.inField.toStdString());
      edit(*view, QString());
      if (pasted) {
        ASSERT_TRUE(driver.pressKey(QStringLiteral("Ctrl+V")));
      } else {
        ASSERT_TRUE(driver.window().insertText(c.arriving));
      }
      EXPECT_EQ(view->text().toStdString(), c.inView.toStdString());
    }
  }
}

// A number pad keeps its own characters, and a view of several lines keeps its return key: the
// line breaks that come in stay whatever the keyboard.
TEST_F(TextEditingTest, APadsViewKeepsItsLineBreaks) {
  view->setKeyboardType(kit::KeyboardType::NumberPad);
  edit(*view, QString());
  for (const QString& step : {"type:12", "Return", "type:3a4"}) press(step);
  EXPECT_EQ(view->text().toStdString(), "12\n34");
  kit::Pasteboard::generalPasteboard().setString(QStringLiteral("5号\r\n6x"));
  press(QStringLiteral("Ctrl+V"));
  EXPECT_EQ(view->text().toStdString(), "12\n345\n6");
}

// Half of a character that comes in (a damaged clipboard, a page's text) is left out: what the
// inputs hold, and hand on, is whole characters.
TEST_F(TextEditingTest, HalfACharacterNeverGoesIn) {
  const QChar high(0xD83D);
  const QChar low(0xDE00);
  struct Case {
    QString arriving;
    QString kept;
  };
  const Case cases[] = {
      {QStringLiteral("A") + high, "A"},
      {QString(low) + QStringLiteral("B"), "B"},
      {QString(high) + QString(high) + low, "😀"},
      {QStringLiteral("😀👍🏽"), "😀👍🏽"},
  };
  for (const Case& c : cases) {
    for (const bool pasted : {false, true}) {
      SCOPED_TRACE(pasted ? "pasted" : "typed");
      for (const bool inView : {false, true}) {
        if (inView) {
          edit(*view, QString());
        } else {
          edit(*field, QString());
        }
        kit::Pasteboard::generalPasteboard().setString(c.arriving);
        if (pasted) {
          ASSERT_TRUE(driver.pressKey(QStringLiteral("Ctrl+V")));
        } else {
          ASSERT_TRUE(driver.window().insertText(c.arriving));
        }
        EXPECT_EQ((inView ? view->text() : field->text()).toStdString(), c.kept.toStdString());
      }
    }
  }
  // A caret put between the halves of a pair by the program moves before the pair, so that
  // what is typed there never splits it.
  for (const bool inView : {false, true}) {
    SCOPED_TRACE(inView ? "view" : "field");
    if (inView) {
      edit(*view, QStringLiteral("a😀b"));
      view->setSelectedRange(TextRange{2, 0});
      EXPECT_EQ(ends(view->selectedRange()), ends(TextRange{1, 0}));
    } else {
      edit(*field, QStringLiteral("a😀b"));
      field->setSelectedRange(TextRange{2, 0});
      EXPECT_EQ(ends(field->selectedRange()), ends(TextRange{1, 0}));
    }
    ASSERT_TRUE(driver.type(QStringLiteral("x")));
    EXPECT_EQ((inView ? view->text() : field->text()).toStdString(), "ax😀b");
  }
}

// One Backspace takes an emoji as the user sees it, with its skin tone, a flag's two letters, a
// family's joined members or a keycap's parts, as Delete does; of a letter with an accent or a
// vowel sign only that mark goes, as on a desktop. Alike in a field and a text view.
TEST_F(TextEditingTest, BackspaceTakesAWholeEmojiAndOfAnAccentedLetterTheAccent) {
  struct Case {
    const char* name;
    QString text;
    QStringList steps;
    QString after;
    int caret;
  };
  const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
  const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
  const Case cases[] = {
      {"a thumb with a skin tone", "ab" + thumb, {"Backspace"}, "ab", 2},
      {"a flag", QStringLiteral("ab\U0001F1E8\U0001F1F3"), {"Backspace"}, "ab", 2},
      {"the second of two flags",
       QStringLiteral("ab\U0001F1E8\U0001F1F3\U0001F1FA\U0001F1F8"),
       {"Backspace"},
       QStringLiteral("ab\U0001F1E8\U0001F1F3"),
       6},
      {"a family joined by joiners", "ab" + family, {"Backspace"}, "ab", 2},
      {"a keycap", QStringLiteral("ab1\uFE0F\u20E3"), {"Backspace"}, "ab", 2},
      {"a heart drawn as an emoji", QStringLiteral("ab\u2764\uFE0F"), {"Backspace"}, "ab", 2},
      {"a worker with a skin tone", QStringLiteral("ab\U0001F469\U0001F3FD\u200D\U0001F4BB"), {"Backspace"}, "ab", 2},
      {"a subdivision's flag of tags",
       QStringLiteral("ab\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"),
       {"Backspace"},
       "ab",
       2},
      {"an emoji of one code point", QStringLiteral("ab\U0001F600"), {"Backspace"}, "ab", 2},
      {"an emoji before the caret in the middle", "a" + thumb + "b", {"Left", "Backspace"}, "ab", 1},
      {"typed, then a letter after it", "ab", {"type:" + thumb, "Backspace", "type:c"}, "abc", 3},
      {"Delete takes the same whole", "a" + family + "b", {"Home", "Right", "Delete"}, "ab", 1},
      {"an accent, then its letter", QStringLiteral("abe\u0301"), {"Backspace"}, "abe", 3},
      {"an accent and its letter", QStringLiteral("abe\u0301"), {"Backspace", "Backspace"}, "ab", 2},
      {"a vowel sign, then its letter", QStringLiteral("ab\u0915\u093F"), {"Backspace"}, QStringLiteral("ab\u0915"), 3},
      {"a letter of the basic plane", QStringLiteral("ab\u4E2D"), {"Backspace"}, "ab", 2},
  };
  for (const Case& c : cases) {
    for (const bool inView : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (inView ? " in a view" : " in a field"));
      if (inView) {
        edit(*view, c.text);
      } else {
        edit(*field, c.text);
      }
      for (const QString& step : c.steps) press(step);
      EXPECT_EQ((inView ? view->text() : field->text()).toStdString(), c.after.toStdString());
      EXPECT_EQ(ends(inView ? view->selectedRange() : field->selectedRange()), ends(TextRange{c.caret, 0}));
    }
  }
}

// A text view the user may select in but not edit (rules, a message) keeps its text whatever
// the keys, the clipboard or the middle button bring; copying out of it still works.
TEST_F(TextEditingTest, AViewThatIsNotEditableTakesNoPaste) {
  view->setText(QStringLiteral("规则第一条"));
  view->setEditable(false);
  view->setSelectable(true);
  ASSERT_TRUE(view->becomeFirstResponder());
  kit::Pasteboard::generalPasteboard().setString(QStringLiteral("pasted"));
  for (const QString& key : {"Ctrl+V", "Shift+Insert", "Backspace", "Delete", "Return"}) {
    SCOPED_TRACE(key.toStdString());
    driver.pressKey(key);
    EXPECT_EQ(view->text().toStdString(), "规则第一条");
  }
  driver.window().insertText(QStringLiteral("typed"));
  EXPECT_EQ(view->text().toStdString(), "规则第一条");
  const kit::Rect shown = driver.visibleRect(*view);
  driver.window().pasteAt(shown.center(), QStringLiteral("middle"));
  EXPECT_EQ(view->text().toStdString(), "规则第一条");
  view->paste(QStringLiteral("called"));
  EXPECT_EQ(view->text().toStdString(), "规则第一条");

  ASSERT_TRUE(driver.pressKey(QStringLiteral("Ctrl+A")));
  ASSERT_TRUE(driver.pressKey(QStringLiteral("Ctrl+C")));
  EXPECT_EQ(kit::Pasteboard::generalPasteboard().string(), QStringLiteral("规则第一条"));
}

// A tap that opens something to type in (a row that shows a card and focuses its field) is no
// tap outside that field: with taps outside ending the editing, the new field keeps the keys.
TEST_F(TextEditingTest, AFieldFocusedByATapKeepsTheKeys) {
  auto& manager = kit::KeyboardManager::sharedManager();
  manager.setEnable(true);
  manager.setShouldResignOnTouchOutside(true);
  auto row = std::make_shared<kit::View>(Rect(20, 450, 335, 44));
  screen->view()->addSubview(row);
  auto opens = std::make_shared<kit::TapGestureRecognizer>(
      [this](kit::GestureRecognizer&) { ASSERT_TRUE(field->becomeFirstResponder()); });
  row->addGestureRecognizer(opens);
  ASSERT_TRUE(driver.tap(*row));
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(driver.type(QStringLiteral("abc")));
  EXPECT_EQ(field->text(), QStringLiteral("abc"));
  // A tap outside the field it was typing in still ends the editing.
  row->removeGestureRecognizer(opens.get());
  ASSERT_TRUE(driver.tap(*row));
  EXPECT_FALSE(field->isFirstResponder());
}
