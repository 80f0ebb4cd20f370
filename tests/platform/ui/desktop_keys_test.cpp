// A window typed on with the computer's keyboard: where keys go once a field has closed its own
// keyboard, how the editing keys, the clipboard and Tab act on text fields and text views, and
// which button Return and Escape press in what is shown in front.
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Pasteboard.h"
#include "platform/host/Driver.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using kit::Rect;
using kit::TextField;

namespace {

// Closes the field's keyboard once it holds `limit` characters (cutting what is past them), and
// moves from one field to the next on Return, as the sign-in form does.
class FormDelegate : public kit::TextFieldDelegate {
public:
  std::shared_ptr<TextField> first;
  std::shared_ptr<TextField> second;
  int limit = 3;
  QStringList returns;

  bool textFieldShouldReturn(TextField& field) override {
    returns << (&field == first.get() ? QStringLiteral("first") : QStringLiteral("second"));
    if (&field == first.get()) second->becomeFirstResponder();
    return false;
  }
};

class DesktopKeysTest : public ::testing::Test {
public:
  void SetUp() override { build(); }
  // A new screen with the two fields, a plain view and a button on the desktop window.
  void build() {
    screen = std::make_shared<kit::ViewController>();
    first = std::make_shared<TextField>(Rect(20, 100, 335, 40));
    second = std::make_shared<TextField>(Rect(20, 160, 335, 40));
    delegate->returns.clear();
    driver.window().setShowsOnScreenKeyboard(false);
    for (const auto& field : {first, second}) {
      field->setBorderStyle(TextField::BorderStyle::RoundedRect);
      field->setDelegate(delegate);
      screen->view()->addSubview(field);
    }
    screen->view()->addSubview(plain);
    screen->view()->addSubview(button);
    delegate->first = first;
    delegate->second = second;
    driver.setRootViewController(screen);
    observer = kit::NotificationCenter::defaultCenter().observe(
        kit::TextFieldTextDidChangeNotification, [this](const kit::Notification& n) {
          const auto* field = std::any_cast<std::shared_ptr<TextField>>(&n.object);
          if (!field || (*field)->text().size() < delegate->limit) return;
          (*field)->setText((*field)->text().left(delegate->limit));
          (*field)->resignFirstResponder();
        });
  }
  void TearDown() override {
    auto& manager = kit::KeyboardManager::sharedManager();
    manager.setEnable(false);
    manager.setShouldResignOnTouchOutside(false);
  }

  kit::testing::Driver driver;
  std::shared_ptr<kit::ViewController> screen;
  std::shared_ptr<TextField> first;
  std::shared_ptr<TextField> second;
  std::shared_ptr<kit::View> plain = std::make_shared<kit::View>(Rect(20, 400, 100, 44));
  std::shared_ptr<kit::Button> button = std::make_shared<kit::Button>(Rect(20, 300, 100, 44));
  std::shared_ptr<FormDelegate> delegate = std::make_shared<FormDelegate>();
  kit::ObserverHandle observer;
};

// A field that closed its own keyboard when it was full still takes Return and the next keys:
// number, Return, code, Return as typed, with no click in between.
TEST_F(DesktopKeysTest, KeysAfterAFullFieldClosedItsKeyboardGoBackToIt) {
  ASSERT_TRUE(driver.tap(*first));
  ASSERT_TRUE(driver.type("123"));
  EXPECT_FALSE(first->isFirstResponder()) << "a full field still closes its keyboard";
  ASSERT_TRUE(driver.pressKey("Return"));
  EXPECT_EQ(delegate->returns, QStringList{"first"});
  EXPECT_TRUE(second->isFirstResponder());
  ASSERT_TRUE(driver.type("ab"));
  EXPECT_EQ(second->text(), "ab");
  ASSERT_TRUE(driver.type("c"));
  EXPECT_FALSE(second->isFirstResponder());
  ASSERT_TRUE(driver.pressKey("Return"));
  EXPECT_EQ(delegate->returns, (QStringList{"first", "second"}));

  // Typing on into the full field keeps it as it is; Backspace mends it.
  EXPECT_TRUE(driver.type("d"));
  EXPECT_EQ(second->text(), "abc");
  EXPECT_TRUE(driver.deleteBackward());
  EXPECT_EQ(second->text(), "ab");
  EXPECT_TRUE(second->isFirstResponder());
}

// The keys stop going back to the field once the user left it, or it can no longer be reached;
// a window with the on-screen keyboard has no keys without it.
TEST_F(DesktopKeysTest, KeysDoNotGoBackToAFieldTheUserLeft) {
  struct Case {
    const char* name;
    std::function<void(DesktopKeysTest&)> after;
  };
  const Case cases[] = {
      {"Escape", [](DesktopKeysTest& t) { t.driver.pressKey("Escape"); }},
      {"tap outside", [](DesktopKeysTest& t) { ASSERT_TRUE(t.driver.tap(*t.plain)); }},
      {"hidden", [](DesktopKeysTest& t) { t.first->setHidden(true); }},
      {"covered",
       [](DesktopKeysTest& t) {
         auto cover = std::make_shared<kit::View>(t.screen->view()->bounds());
         cover->setBackgroundColor(kit::Color::blackColor());
         t.screen->view()->addSubview(cover);
       }},
      {"removed", [](DesktopKeysTest& t) { t.first->removeFromSuperview(); }},
      {"on-screen keyboard", [](DesktopKeysTest& t) { t.driver.window().setShowsOnScreenKeyboard(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    build();
    ASSERT_TRUE(driver.tap(*first));
    ASSERT_TRUE(driver.type("123"));
    ASSERT_FALSE(first->isFirstResponder());
    c.after(*this);
    EXPECT_FALSE(driver.type("4"));
    EXPECT_FALSE(driver.pressKey("Return"));
    EXPECT_TRUE(delegate->returns.isEmpty());
    EXPECT_EQ(first->text(), "123");
    EXPECT_EQ(driver.window().firstResponder(), nullptr);
  }
}

// A tap on a button leaves the field it was typed into as the one the keys go back to (on the
// phone too, a tap on a control keeps the editing).
TEST_F(DesktopKeysTest, AButtonTapKeepsTheFieldForTheKeys) {
  auto& manager = kit::KeyboardManager::sharedManager();
  manager.setEnable(true);
  manager.setShouldResignOnTouchOutside(true);
  ASSERT_TRUE(driver.tap(*first));
  ASSERT_TRUE(driver.type("123"));
  ASSERT_TRUE(driver.tap(*button));
  EXPECT_TRUE(driver.pressKey("Return"));
  EXPECT_TRUE(second->isFirstResponder());
}

}  // namespace

// --- Editing keys ---

namespace {

// One step of a case: a key by its portable name, or text typed when it starts with "type:".
void press(kit::testing::Driver& driver, const QString& step) {
  if (step.startsWith(QStringLiteral("type:"))) {
    EXPECT_TRUE(driver.type(step.mid(5))) << step.toStdString();
  } else {
    EXPECT_TRUE(driver.pressKey(step)) << step.toStdString();
  }
}

// Records the field's change questions; refuses them when told, or holds the text to a limit by
// setting it itself, as the app's number card does.
class RecordingDelegate : public kit::TextFieldDelegate {
public:
  bool allow = true;
  int limit = 0;
  std::vector<std::pair<kit::TextRange, QString>> asked;

  bool shouldChangeCharacters(TextField& field, kit::TextRange range, const QString& replacement) override {
    asked.emplace_back(range, replacement);
    if (!allow) return false;
    QString wouldBe = field.text();
    wouldBe.replace(range.location, range.length, replacement);
    if (limit > 0 && wouldBe.size() > limit) {
      field.setText(wouldBe.left(limit));
      return false;
    }
    return true;
  }
};

class EditingKeysTest : public ::testing::Test {
protected:
  void SetUp() override {
    driver.window().setShowsOnScreenKeyboard(false);
    for (const auto& field : {field, other}) {
      field->setBorderStyle(TextField::BorderStyle::RoundedRect);
      screen->view()->addSubview(field);
    }
    driver.setRootViewController(screen);
  }
  // The field with the text and the caret at its end, being edited.
  void edit(const QString& text, kit::KeyboardType keyboard = kit::KeyboardType::Default) {
    field->resignFirstResponder();
    field->setKeyboardType(keyboard);
    field->setText(text);
    ASSERT_TRUE(field->becomeFirstResponder());
  }

  kit::testing::Driver driver;
  std::shared_ptr<kit::ViewController> screen = std::make_shared<kit::ViewController>();
  std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect(20, 100, 335, 40));
  std::shared_ptr<TextField> other = std::make_shared<TextField>(Rect(20, 160, 335, 40));
};

}  // namespace

TEST_F(EditingKeysTest, ArrowsHomeEndDeleteAndShiftMoveTheCaretAndSelect) {
  struct Case {
    QString text;
    QStringList steps;
    QString after;
    kit::TextRange selection;
  };
  const QString emoji = QStringLiteral("a\U0001F600b");
  const Case cases[] = {
      {"abcdef", {"Left", "Left"}, "abcdef", {4, 0}},
      {"abcdef", {"Home"}, "abcdef", {0, 0}},
      {"abcdef", {"Home", "Right", "End"}, "abcdef", {6, 0}},
      {"abcdef", {"Left", "Left", "Left", "Left", "Left", "Left", "Left"}, "abcdef", {0, 0}},
      {"abcdef", {"Right"}, "abcdef", {6, 0}},
      {"abcdef", {"Home", "Shift+Right", "Shift+Right"}, "abcdef", {0, 2}},
      // A selection collapses to the side the arrow points to.
      {"abcdef", {"Shift+Left", "Shift+Left", "Left"}, "abcdef", {4, 0}},
      {"abcdef", {"Home", "Shift+Right", "Shift+Right", "Right"}, "abcdef", {2, 0}},
      // The selection keeps its anchor: back over it and beyond.
      {"abcdef", {"Left", "Shift+Left", "Shift+Right", "Shift+Right"}, "abcdef", {5, 1}},
      {"abcdef", {"Shift+Home", "Shift+Right"}, "abcdef", {1, 5}},
      {"abcdef", {"Left", "Shift+End"}, "abcdef", {5, 1}},
      {"abcdef", {"Ctrl+A"}, "abcdef", {0, 6}},
      {"abcdef", {"Home", "Delete"}, "bcdef", {0, 0}},
      {"abcdef", {"Delete"}, "abcdef", {6, 0}},
      {"abcdef", {"Left", "Left", "Backspace"}, "abcef", {3, 0}},
      {"abcdef", {"Ctrl+A", "Delete"}, "", {0, 0}},
      {"abcdef", {"Shift+Left", "Shift+Left", "Backspace"}, "abcd", {4, 0}},
      // Typing replaces the selection; mending one digit of a code.
      {"abcdef", {"Shift+Left", "type:x"}, "abcdex", {6, 0}},
      {"123956", {"Left", "Left", "Backspace", "type:4"}, "123456", {4, 0}},
      // A character outside the basic plane is one step.
      {emoji, {"Left", "Left"}, emoji, {1, 0}},
      {emoji, {"Home", "Right", "Shift+Right"}, emoji, {1, 2}},
      {emoji, {"Left", "Backspace"}, "ab", {1, 0}},
      {emoji, {"Home", "Right", "Delete"}, "ab", {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.text + " " + c.steps.join(' ')).toStdString());
    edit(c.text);
    for (const QString& step : c.steps) press(driver, step);
    EXPECT_EQ(field->text(), c.after);
    EXPECT_EQ(field->selectedRange(), c.selection);
  }
}

TEST_F(EditingKeysTest, TheClipboardKeysCopyCutAndPaste) {
  struct Case {
    QString text;
    QStringList steps;
    QString after;
    QString clipboard;
  };
  const Case cases[] = {
      {"abcdef", {"Ctrl+A", "Ctrl+C"}, "abcdef", "abcdef"},
      {"abcdef", {"Shift+Left", "Shift+Left", "Ctrl+X"}, "abcd", "ef"},
      {"abcdef", {"Shift+Left", "Shift+Left", "Ctrl+X", "Home", "Ctrl+V"}, "efabcd", "ef"},
      // The desktop's other bindings for the same.
      {"abcdef", {"Shift+Left", "Ctrl+Insert", "Home", "Shift+Insert"}, "fabcdef", "f"},
      {"abcdef", {"Shift+Home", "Shift+Delete"}, "", "abcdef"},
      // Nothing selected: nothing copied or cut.
      {"abcdef", {"Ctrl+C", "Ctrl+X"}, "abcdef", "before"},
      // A paste replaces the selection.
      {"abcdef", {"Ctrl+A", "Ctrl+V"}, "before", "before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.text + " " + c.steps.join(' ')).toStdString());
    kit::Pasteboard::generalPasteboard().setString(QStringLiteral("before"));
    edit(c.text);
    for (const QString& step : c.steps) press(driver, step);
    EXPECT_EQ(field->text(), c.after);
    EXPECT_EQ(kit::Pasteboard::generalPasteboard().string(), c.clipboard);
  }
  // Secure text is never copied out.
  field->setSecureTextEntry(true);
  kit::Pasteboard::generalPasteboard().setString(QStringLiteral("before"));
  edit("secret");
  for (const QString& step : {"Ctrl+A", "Ctrl+C", "Ctrl+X"}) driver.pressKey(step);
  EXPECT_EQ(kit::Pasteboard::generalPasteboard().string(), QStringLiteral("before"));
  EXPECT_EQ(field->text(), QStringLiteral("secret"));
}

// A paste is one change under the field's own rules: the keyboard's characters, the delegate's
// question (asked once, with the whole text) and the limits it keeps.
TEST_F(EditingKeysTest, APasteIsOneChangeUnderTheFieldsRules) {
  struct Case {
    const char* name;
    kit::KeyboardType keyboard;
    QString before;
    QString pasted;
    QString after;
    std::vector<std::pair<kit::TextRange, QString>> asked;
    int changes;
  };
  const Case cases[] = {
      {"an SMS copied whole into a number pad",
       kit::KeyboardType::NumberPad,
       "",
       "验证码: 123 456\n",
       "123456",
       {{{0, 0}, "123456"}},
       1},
      {"line ends in a one-line field",
       kit::KeyboardType::Default,
       "x",
       "a\nb\r\nc\n",
       "xa b c",
       {{{1, 0}, "a b c"}},
       1},
      // The delegate sets the text itself and refuses the change.
      {"held to eleven by the delegate",
       kit::KeyboardType::NumberPad,
       "138",
       "0013800099",
       "13800138000",
       {{{3, 0}, "0013800099"}},
       0},
      {"nothing the pad can type", kit::KeyboardType::NumberPad, "12", "abc", "12", {}, 0},
      {"an empty clipboard", kit::KeyboardType::Default, "12", "", "12", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->limit = 11;
    field->setDelegate(delegate);
    edit(c.before, c.keyboard);
    kit::Pasteboard::generalPasteboard().setString(c.pasted);
    int changes = 0;
    const auto token = field->addTarget(kit::EditingChanged, [&](kit::Control&) { ++changes; });
    driver.pressKey("Ctrl+V");
    field->removeTarget(token);
    EXPECT_EQ(field->text(), c.after);
    EXPECT_EQ(delegate->asked, c.asked);
    EXPECT_EQ(changes, c.changes);
  }
  // A delegate that refuses the change keeps the text as it is.
  auto refusing = std::make_shared<RecordingDelegate>();
  refusing->allow = false;
  field->setDelegate(refusing);
  edit("12");
  kit::Pasteboard::generalPasteboard().setString(QStringLiteral("34"));
  driver.pressKey("Ctrl+V");
  EXPECT_EQ(field->text(), QStringLiteral("12"));
  EXPECT_EQ(refusing->asked.size(), 1u);
}

TEST_F(EditingKeysTest, TabMovesToTheNextFieldAndRoundAgain) {
  auto third = std::make_shared<TextField>(Rect(20, 220, 335, 40));
  screen->view()->addSubview(third);
  auto hidden = std::make_shared<TextField>(Rect(20, 280, 335, 40));
  hidden->setHidden(true);
  screen->view()->addSubview(hidden);
  auto disabled = std::make_shared<TextField>(Rect(20, 340, 335, 40));
  disabled->setEnabled(false);
  screen->view()->addSubview(disabled);
  // Added last but standing first: the order is the order on the screen.
  auto top = std::make_shared<TextField>(Rect(20, 40, 335, 40));
  screen->view()->addSubview(top);

  ASSERT_TRUE(driver.pressKey("Tab")) << "with nothing edited, the first field";
  EXPECT_TRUE(top->isFirstResponder());
  const std::vector<std::pair<QString, std::shared_ptr<TextField>>> steps = {
      {"Tab", field}, {"Tab", other}, {"Tab", third}, {"Tab", top}, {"Shift+Tab", third}, {"Shift+Tab", other},
  };
  for (const auto& [key, expected] : steps) {
    SCOPED_TRACE(key.toStdString());
    ASSERT_TRUE(driver.pressKey(key));
    EXPECT_TRUE(expected->isFirstResponder());
  }
  // What is typed goes to the field Tab reached; fields behind a cover are out of reach.
  ASSERT_TRUE(driver.type("x"));
  EXPECT_EQ(other->text(), QStringLiteral("x"));
  auto cover = std::make_shared<kit::View>(Rect(0, 150, 375, 400));
  cover->setBackgroundColor(kit::Color::whiteColor());
  screen->view()->addSubview(cover);
  ASSERT_TRUE(driver.pressKey("Tab"));
  EXPECT_TRUE(top->isFirstResponder());
  ASSERT_TRUE(driver.pressKey("Tab"));
  EXPECT_TRUE(field->isFirstResponder());
  ASSERT_TRUE(driver.pressKey("Tab"));
  EXPECT_TRUE(top->isFirstResponder());
}

// A text view edits as a field does, by lines: Home and End go to the ends of the caret's line,
// Return breaks the line, a paste keeps its line breaks.
TEST_F(EditingKeysTest, ATextViewEditsByLines) {
  auto view = std::make_shared<kit::TextView>(Rect(20, 300, 335, 200));
  view->setFont(kit::Font::systemFont(15));
  screen->view()->addSubview(view);
  view->setText(QStringLiteral("first line\nsecond"));
  ASSERT_TRUE(view->becomeFirstResponder());
  struct Step {
    QString key;
    QString text;
    kit::TextRange selection;
  };
  const Step steps[] = {
      {"Home", "first line\nsecond", {11, 0}},       {"Left", "first line\nsecond", {10, 0}},
      {"Shift+Home", "first line\nsecond", {0, 10}}, {"End", "first line\nsecond", {10, 0}},
      {"Delete", "first linesecond", {10, 0}},       {"Return", "first line\nsecond", {11, 0}},
      {"Ctrl+A", "first line\nsecond", {0, 17}},     {"Ctrl+X", "", {0, 0}},
      {"Ctrl+V", "first line\nsecond", {17, 0}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key.toStdString());
    ASSERT_TRUE(driver.pressKey(step.key));
    EXPECT_EQ(view->text(), step.text);
    EXPECT_EQ(view->selectedRange(), step.selection);
  }
}

// Selected text shows as selected: the tint behind it, in a field and in a text view.
TEST_F(EditingKeysTest, SelectedTextIsDrawnAsSelected) {
  auto view = std::make_shared<kit::TextView>(Rect(20, 300, 335, 100));
  view->setFont(kit::Font::systemFont(15));
  view->setText(QStringLiteral("选中的文字"));
  screen->view()->addSubview(view);
  field->setText(QStringLiteral("选中的文字"));
  screen->view()->setBackgroundColor(kit::Color::whiteColor());
  for (const std::shared_ptr<kit::View>& input :
       {std::shared_ptr<kit::View>(field), std::shared_ptr<kit::View>(view)}) {
    SCOPED_TRACE(input == field ? "field" : "text view");
    ASSERT_TRUE(input->becomeFirstResponder());
    driver.idle();
    const Rect r = driver.visibleRect(*input);
    const QRect area(int(r.x()), int(r.y()), int(r.width()), int(r.height()));
    const auto selectedPixels = [&] {
      const QImage picture = driver.render(1);
      int n = 0;
      for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
          const QColor c = picture.pixelColor(x, y);
          // The tint at a quarter over white.
          n += std::abs(c.red() - 191) < 12 && std::abs(c.green() - 223) < 12 && c.blue() > 240 ? 1 : 0;
        }
      }
      return n;
    };
    EXPECT_LT(selectedPixels(), 20) << "nothing selected yet";
    ASSERT_TRUE(driver.pressKey("Ctrl+A"));
    EXPECT_GT(selectedPixels(), 200);
  }
}

// --- Return and Escape in what is shown in front ---

TEST_F(DesktopKeysTest, ReturnAndEscapePressTheAlertsButtons) {
  struct Case {
    std::optional<QString> cancel;
    std::vector<QString> others;
    QString key;
    long pressed;  // -1: none
  };
  const Case cases[] = {
      {"取消", {"确定"}, "Return", 1},
      {"取消", {"确定"}, "Escape", 0},
      {std::nullopt, {"知道了"}, "Return", 0},
      {std::nullopt, {"知道了"}, "Escape", 0},
      {"好的", {}, "Return", 0},
      // Which of several choices Return means is not for the window to guess.
      {"取消", {"拍照", "相册"}, "Return", -1},
      {"取消", {"拍照", "相册"}, "Escape", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.key + " " + c.cancel.value_or("-")).toStdString());
    auto alert = kit::AlertView::make(QString(), QStringLiteral("确认要退出吗？"), c.cancel, c.others);
    long clicked = -1;
    long dismissed = -1;
    alert->setClickedHandler([&](kit::AlertView&, long index) { clicked = index; });
    alert->setDismissHandler([&](kit::AlertView&, long index) { dismissed = index; });
    alert->show();
    driver.settle();
    EXPECT_EQ(driver.pressKey(c.key), c.pressed >= 0);
    driver.settle();
    EXPECT_EQ(clicked, c.pressed);
    EXPECT_EQ(dismissed, c.pressed);
    EXPECT_EQ(alert->isVisible(), c.pressed < 0);
    if (alert->isVisible()) alert->dismissWithClickedButtonIndex(0, false);
  }
}

TEST_F(DesktopKeysTest, EscapeCancelsAnActionSheet) {
  auto sheet = kit::ActionSheet::make(QString(), QStringLiteral("取消"), std::nullopt, {"拍照", "从相册中选取"});
  long clicked = -1;
  sheet->setClickedHandler([&](kit::ActionSheet&, long index) { clicked = index; });
  sheet->showInView(screen->view());
  driver.settle();
  EXPECT_FALSE(driver.pressKey("Return"));
  EXPECT_EQ(clicked, -1);
  EXPECT_TRUE(driver.pressKey("Escape"));
  EXPECT_EQ(clicked, sheet->cancelButtonIndex());
}
// Return and Escape go to the frontmost overlay a tap could reach, and to none behind it, even
// when it has nothing for the key; a field being edited takes Return first when it does something
// with it, and Escape closes what is in front before it ends the editing.
TEST_F(DesktopKeysTest, ReturnAndEscapeGoToTheFrontmostReachableOverlay) {
  QStringList pressed;
  const auto makeButton = [&](const QString& name, Rect frame, const std::shared_ptr<kit::View>& in) {
    auto b = std::make_shared<kit::Button>(frame);
    b->addTarget(kit::TouchUpInside, [&pressed, name](kit::Control&) { pressed << name; });
    in->addSubview(b);
    return b;
  };
  const auto makeOverlay = [&](Rect frame) {
    auto overlay = std::make_shared<kit::View>(frame);
    overlay->setBackgroundColor(kit::Color::whiteColor());
    screen->view()->addSubview(overlay);
    return overlay;
  };
  auto back = makeOverlay(Rect(0, 450, 187, 200));
  auto backCancel = makeButton("back cancel", Rect(10, 10, 80, 44), back);
  auto backOk = makeButton("back ok", Rect(95, 10, 80, 44), back);
  kit::DialogKeys backKeys;
  backKeys.cancel = backCancel;
  backKeys.confirming = {backOk};
  back->setDialogKeys(backKeys);
  auto front = makeOverlay(Rect(188, 450, 187, 200));
  auto frontOk = makeButton("front ok", Rect(10, 10, 80, 44), front);
  auto frontOther = makeButton("front other", Rect(95, 10, 80, 44), front);
  kit::DialogKeys frontKeys;
  frontKeys.confirming = {frontOk, frontOther};
  front->setDialogKeys(frontKeys);

  // The front overlay has two choices and nothing to give up with: neither key does anything,
  // and the one behind is not asked.
  EXPECT_FALSE(driver.pressKey("Return"));
  EXPECT_FALSE(driver.pressKey("Escape"));
  EXPECT_TRUE(pressed.isEmpty());
  frontOther->setHidden(true);
  EXPECT_TRUE(driver.pressKey("Return"));
  EXPECT_TRUE(driver.pressKey("Escape")) << "a notice's only button closes it";
  EXPECT_EQ(pressed, (QStringList{"front ok", "front ok"}));

  // Hidden, or covered: the overlay behind answers, or none.
  pressed.clear();
  front->setHidden(true);
  EXPECT_TRUE(driver.pressKey("Return"));
  EXPECT_TRUE(driver.pressKey("Escape"));
  EXPECT_EQ(pressed, (QStringList{"back ok", "back cancel"}));
  auto cover = std::make_shared<kit::View>(Rect(0, 400, 375, 267));
  screen->view()->addSubview(cover);
  EXPECT_FALSE(driver.pressKey("Return")) << "covered";
  EXPECT_FALSE(driver.pressKey("Escape")) << "covered";
  EXPECT_EQ(pressed.size(), 2);
  cover->removeFromSuperview();

  // A field whose delegate acts on Return keeps it; a plain field passes it on.
  pressed.clear();
  ASSERT_TRUE(driver.tap(*first));
  EXPECT_TRUE(driver.pressKey("Return"));
  EXPECT_TRUE(second->isFirstResponder());
  EXPECT_TRUE(pressed.isEmpty());
  auto plainField = std::make_shared<TextField>(Rect(20, 220, 335, 40));
  screen->view()->addSubview(plainField);
  ASSERT_TRUE(driver.tap(*plainField));
  EXPECT_TRUE(driver.pressKey("Return"));
  EXPECT_EQ(pressed, QStringList{"back ok"});
  EXPECT_TRUE(driver.pressKey("Escape"));
  EXPECT_EQ(pressed, (QStringList{"back ok", "back cancel"}));
  EXPECT_TRUE(plainField->isFirstResponder()) << "Escape closed what was in front";
  back->setDialogKeys(kit::DialogKeys());
  EXPECT_TRUE(driver.pressKey("Escape"));
  EXPECT_FALSE(plainField->isFirstResponder()) << "with nothing to close, Escape ends the editing";
}

// The middle button's paste: into the field under the pointer, which becomes the first
// responder, at the caret the point gives; nowhere else.
TEST_F(EditingKeysTest, APasteAtAPointGoesIntoTheFieldThere) {
  field->setText(QStringLiteral("abcdef"));
  field->setKeyboardType(kit::KeyboardType::NumberPad);
  auto plainView = std::make_shared<kit::View>(Rect(20, 400, 100, 44));
  screen->view()->addSubview(plainView);
  EXPECT_FALSE(driver.window().pasteAt(kit::Point(40, 420), QStringLiteral("123")));
  EXPECT_EQ(driver.window().firstResponder(), nullptr);
  // Left of the text: the caret goes before it; the pad keeps digits only.
  ASSERT_TRUE(driver.window().pasteAt(kit::Point(22, 120), QStringLiteral("验证码 12")));
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_EQ(field->text(), QStringLiteral("12abcdef"));
  EXPECT_EQ(field->selectedRange(), (kit::TextRange{2, 0}));
  // Into the other field, at its end.
  other->setText(QStringLiteral("xy"));
  ASSERT_TRUE(driver.window().pasteAt(kit::Point(340, 180), QStringLiteral("z")));
  EXPECT_TRUE(other->isFirstResponder());
  EXPECT_EQ(other->text(), QStringLiteral("xyz"));
}
