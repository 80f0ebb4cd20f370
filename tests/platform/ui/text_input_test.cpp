// Text fields and text views: becoming the window's one first responder, keys through KeyInput,
// the delegate's veto and its own length rules, keyboards that only type digits, secure entry,
// the clear button, the return key, and what is drawn.
#include <QImage>

#include <gtest/gtest.h>

#include "gesture_harness.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"

using namespace kit;

namespace {

// Counts the field events and answers the delegate questions as told.
class FieldWatcher : public TextFieldDelegate {
public:
  // The answer given when the field asks to begin editing; set to false, a tap or
  // becomeFirstResponder leaves the field not editing.
  bool allowBegin = true;
  // Set to false, the field refuses to resign, so another input's becomeFirstResponder fails and
  // this field keeps the keys.
  bool allowEnd = true;
  // Set to false, a tap on the clear button leaves the text as it is.
  bool allowClear = true;
  bool allowReturn = true;
  // Decides each proposed change; when empty, every change is allowed.
  std::function<bool(TextField&, TextRange, const QString&)> change;
  // Every range and replacement the field asked about, in order, including those that were
  // refused.
  std::vector<std::pair<TextRange, QString>> asked;
  int returns = 0;

  bool textFieldShouldBeginEditing(TextField&) override { return allowBegin; }
  bool textFieldShouldEndEditing(TextField&) override { return allowEnd; }
  bool textFieldShouldClear(TextField&) override { return allowClear; }
  // Counts each ask, whatever the answer, so a return the delegate refused still counts.
  bool textFieldShouldReturn(TextField&) override {
    ++returns;
    return allowReturn;
  }
  // The ask is recorded before it is answered, so a veto still shows up in asked.
  bool shouldChangeCharacters(TextField& field, TextRange range, const QString& text) override {
    asked.emplace_back(range, text);
    return change ? change(field, range, text) : true;
  }
};

// The rule of the app's one-line input card: digits and "n" are kept to 11 characters by the
// delegate itself; anything else goes through unchecked.
bool elevenDigits(TextField& field, TextRange range, const QString& text) {
  // A single character outside this set lets the whole insertion through unchecked, so "abc" after
  // eleven digits gives fourteen characters.
  const QString allowed = QStringLiteral("0123456789n");
  for (const QChar c : text) {
    if (!allowed.contains(c)) return true;
  }
  // Builds the text as it would be after the edit. For "12345678901" with the caret at 2 and "9"
  // typed, this is "129345678901", which is twelve characters.
  QString wouldBe = field.text();
  wouldBe.replace(range.location, range.length, text);
  // Over eleven, the delegate writes the first eleven itself and answers false so that the field
  // does not apply the edit again; "129345678901" becomes "12934567890".
  if (wouldBe.size() >= 12) {
    field.setText(wouldBe.left(11));
    return false;
  }
  return true;
}

// The window, tap and render used below come from h8test::UiTest.
class TextTest : public h8test::UiTest {
protected:
  // Each call adds one more field to the window, with a rounded border, at the given frame.
  std::shared_ptr<TextField> addField(Rect frame = Rect(20, 100, 300, 40)) {
    auto field = std::make_shared<TextField>(frame);
    field->setBorderStyle(TextField::BorderStyle::RoundedRect);
    window->addSubview(field);
    return field;
  }
  // Keys go to whatever the window's first responder is, as the window sends them.
  void type(const QString& text) {
    // Text goes straight to the first responder's KeyInput::insertText, the way the window hands
    // it on, without going through key events. If nothing is first responder, the helper's
    // assertion fails.
    auto responder = Responder::firstResponderOf(window.get());
    ASSERT_TRUE(responder) << "nothing takes keys";
    auto* input = dynamic_cast<KeyInput*>(responder.get());
    ASSERT_TRUE(input);
    input->insertText(text);
  }
  void backspace() {
    // Deletes through the first responder's deleteBackward; it asserts that a KeyInput holds the
    // keys.
    auto* input = dynamic_cast<KeyInput*>(Responder::firstResponderOf(window.get()).get());
    ASSERT_TRUE(input);
    input->deleteBackward();
  }
  // Converts the view's bounds with a null target and takes the middle, giving the point that tap
  // is given.
  Point centerOf(const View& view) { return view.convertRect(view.bounds(), nullptr).center(); }
};

}  // namespace

TEST_F(TextTest, TapMakesTheFieldTheFirstResponderAndKeysReachIt) {
  auto field = addField();
  QStringList events;
  field->addTarget(EditingDidBegin, [&](Control&) { events << "begin"; });
  field->addTarget(EditingChanged, [&](Control&) { events << "changed"; });
  field->addTarget(EditingDidEnd, [&](Control&) { events << "end"; });
  int notified = 0;
  auto observer =
      NotificationCenter::defaultCenter().observe(TextFieldTextDidChangeNotification, [&](const Notification& n) {
        // The pointer form of any_cast gives null when the object is not a shared_ptr<TextField>,
        // so notifications from other senders are ignored.
        const auto* object = std::any_cast<std::shared_ptr<TextField>>(&n.object);
        if (object && object->get() == field.get()) ++notified;
      });

  tap(centerOf(*field));
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(field->isEditing());
  type("ab");
  type("中文");
  EXPECT_EQ(field->text(), QStringLiteral("ab中文"));
  // "ab中文" is four UTF-16 units, so the caret sits at 4.
  EXPECT_EQ(field->selectedRange(), (TextRange{4, 0}));
  // One notification for each insertText call, however many characters it carries.
  EXPECT_EQ(notified, 2);
  EXPECT_TRUE(field->resignFirstResponder());
  EXPECT_EQ(h8test::joined(events), "begin, changed, changed, end");
  EXPECT_EQ(Responder::firstResponderOf(window.get()), nullptr);
}

TEST_F(TextTest, TheWindowKeepsOneFirstResponder) {
  auto first = addField(Rect(20, 100, 300, 40));
  auto second = addField(Rect(20, 200, 300, 40));
  int firstEnded = 0;
  first->addTarget(EditingDidEnd, [&](Control&) { ++firstEnded; });
  tap(centerOf(*first));
  // Tapping the second field ends editing in the first one, which sends exactly one EditingDidEnd.
  tap(centerOf(*second));
  EXPECT_FALSE(first->isFirstResponder());
  EXPECT_FALSE(first->isEditing());
  EXPECT_EQ(firstEnded, 1);
  EXPECT_TRUE(second->isFirstResponder());
  type("x");
  EXPECT_EQ(second->text(), "x");
  EXPECT_EQ(first->text(), "");

  // A field that will not stop editing keeps the keys.
  auto stubborn = std::make_shared<FieldWatcher>();
  stubborn->allowEnd = false;
  second->setDelegate(stubborn);
  // The second field's delegate will not let editing end, so the first field cannot take over.
  EXPECT_FALSE(first->becomeFirstResponder());
  EXPECT_TRUE(second->isFirstResponder());
}

TEST_F(TextTest, FieldsOutsideAWindowDisabledOrRefusedDoNotEdit) {
  auto loose = std::make_shared<TextField>(Rect(0, 0, 100, 30));
  // A field that is in no window cannot become first responder.
  EXPECT_FALSE(loose->becomeFirstResponder());

  auto disabled = addField();
  disabled->setEnabled(false);
  tap(centerOf(*disabled));
  EXPECT_FALSE(disabled->isEditing());

  auto refused = addField(Rect(20, 300, 300, 40));
  auto watcher = std::make_shared<FieldWatcher>();
  watcher->allowBegin = false;
  refused->setDelegate(watcher);
  tap(centerOf(*refused));
  EXPECT_FALSE(refused->isEditing());
  // Neither the disabled field nor the refused field took the keys.
  EXPECT_EQ(Responder::firstResponderOf(window.get()), nullptr);
}

TEST_F(TextTest, DelegateVetoesAndHoldsTheLengthItself) {
  auto field = addField();
  auto watcher = std::make_shared<FieldWatcher>();
  watcher->change = elevenDigits;
  field->setDelegate(watcher);
  int changes = 0;
  field->addTarget(EditingChanged, [&](Control&) { ++changes; });
  ASSERT_TRUE(field->becomeFirstResponder());

  struct Case {
    const char* name;
    QString start;
    TextRange caret;
    QString typed;
    QString expected;
  };
  const Case cases[] = {
      {"a digit after ten", "1234567890", {10, 0}, "1", "12345678901"},
      {"a twelfth digit at the end is refused", "12345678901", {11, 0}, "2", "12345678901"},
      {"in the middle the last digit drops out", "12345678901", {2, 0}, "9", "12934567890"},
      {"pasting fourteen digits keeps eleven", "", {0, 0}, "13800138000123", "13800138000"},
      {"letters go through at any length", "12345678901", {11, 0}, "abc", "12345678901abc"},
  };
  for (const auto& c : cases) {
    field->setText(c.start);
    field->setSelectedRange(c.caret);
    // Cleared so that each case must ask exactly once, even when fourteen digits arrive in one
    // insertion.
    watcher->asked.clear();
    type(c.typed);
    EXPECT_EQ(field->text(), c.expected) << c.name;
    ASSERT_EQ(watcher->asked.size(), 1u) << c.name;
    EXPECT_EQ(watcher->asked[0].first, c.caret) << c.name;
    EXPECT_EQ(watcher->asked[0].second, c.typed) << c.name;
  }
  // Only the edits the delegate let through count as changes.
  EXPECT_EQ(changes, 2);

  // A deletion is asked as an empty replacement of the character before the caret.
  field->setText("13800138000");
  watcher->asked.clear();
  backspace();
  ASSERT_EQ(watcher->asked.size(), 1u);
  // Backspace at the end of eleven characters asks for {10, 1}. Because the replacement is empty,
  // elevenDigits checks no characters, the result has ten characters, and the answer is true.
  EXPECT_EQ(watcher->asked[0].first, (TextRange{10, 1}));
  EXPECT_EQ(watcher->asked[0].second, QString());
  EXPECT_EQ(field->text(), "1380013800");
}

TEST_F(TextTest, PadKeyboardsTypeOnlyTheirCharacters) {
  struct Case {
    KeyboardType keyboard;
    QString typed;
    QString expected;
  };
  const Case cases[] = {
      {KeyboardType::NumberPad, "12ab3", "123"},
      {KeyboardType::NumberPad, "abc", ""},
      {KeyboardType::PhonePad, "+86 138-0013", "+861380013"},
      {KeyboardType::DecimalPad, "3.5元", "3.5"},
      {KeyboardType::Default, "a1 中", "a1 中"},
  };
  for (const auto& c : cases) {
    // A new field is used for each keyboard type; it is removed at the end of the case so that the
    // fields do not pile up at one frame.
    auto field = addField();
    field->setKeyboardType(c.keyboard);
    int changes = 0;
    field->addTarget(EditingChanged, [&](Control&) { ++changes; });
    ASSERT_TRUE(field->becomeFirstResponder());
    type(c.typed);
    EXPECT_EQ(field->text(), c.expected) << c.typed.toStdString();
    // An insertion whose characters are all filtered out sends no EditingChanged; one that keeps
    // some of them sends one.
    EXPECT_EQ(changes, c.expected.isEmpty() ? 0 : 1);
    field->removeFromSuperview();
  }
}

TEST_F(TextTest, BackspaceTakesAWholeCharacterAndTheSelection) {
  auto field = addField();
  ASSERT_TRUE(field->becomeFirstResponder());
  // The emoji is a surrogate pair, so "a😀" is three UTF-16 units.
  type(QStringLiteral("a😀"));
  EXPECT_EQ(field->text().size(), 3);
  // One backspace removes both halves of the pair.
  backspace();
  EXPECT_EQ(field->text(), "a");
  type("bcd");
  // Selects "bc" in "abcd"; backspace deletes the selection and leaves the caret where it began.
  field->setSelectedRange(TextRange{1, 2});
  backspace();
  EXPECT_EQ(field->text(), "ad");
  EXPECT_EQ(field->selectedRange(), (TextRange{1, 0}));
  field->setSelectedRange(TextRange{0, 0});
  backspace();
  EXPECT_EQ(field->text(), "ad") << "nothing before the caret";
}

TEST_F(TextTest, SecureEntryIsDrawnAsDots) {
  auto secret = addField(Rect(20, 100, 300, 40));
  secret->setSecureTextEntry(true);
  secret->setText("pass");
  // One U+2022 bullet is shown for each character, while text() keeps the real characters.
  EXPECT_EQ(secret->displayedText(), QString(4, QChar(0x2022)));
  EXPECT_EQ(secret->text(), "pass");
  auto dots = addField(Rect(20, 200, 300, 40));
  dots->setText(QString(4, QChar(0x2022)));
  auto plain = addField(Rect(20, 300, 300, 40));
  plain->setText("pass");
  // The render is at twice the point scale: the field at (20, 100), 300 by 40 points, is the 600
  // by 80 pixel block at (40, 200).
  const QImage image = render("text_secure");
  const QImage a = image.copy(40, 200, 600, 80);
  const QImage b = image.copy(40, 400, 600, 80);
  const QImage c = image.copy(40, 600, 600, 80);
  // The secure field is compared with a field whose real text is bullets.
  EXPECT_EQ(a, b) << "the secure field looks like dots";
  EXPECT_NE(a, c) << "and not like its text";
}

TEST_F(TextTest, ClearButtonEmptiesTheFieldWhenItShows) {
  auto field = addField();
  field->setClearButtonMode(TextField::ViewMode::WhileEditing);
  field->setText("13800138000");
  EXPECT_FALSE(field->isClearButtonShown()) << "only while editing";
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_TRUE(field->isClearButtonShown());
  int changes = 0;
  field->addTarget(EditingChanged, [&](Control&) { ++changes; });
  const Rect button = field->clearButtonRect(field->bounds());
  // The 0.01 allows for rounding where the text rect meets the button.
  EXPECT_LT(field->textRect(field->bounds()).maxX(), button.x() + 0.01) << "the text stops before the button";

  auto watcher = std::make_shared<FieldWatcher>();
  watcher->allowClear = false;
  field->setDelegate(watcher);
  // The button's centre is converted into window coordinates, which is where tap expects its
  // point.
  tap(field->convertPoint(button.center(), nullptr));
  EXPECT_EQ(field->text(), "13800138000");

  watcher->allowClear = true;
  tap(field->convertPoint(button.center(), nullptr));
  EXPECT_EQ(field->text(), "");
  // Only the clear that the delegate allowed counts as a change.
  EXPECT_EQ(changes, 1);
  // With the field now empty, the button is expected to be hidden.
  EXPECT_FALSE(field->isClearButtonShown());
}

TEST_F(TextTest, ReturnKeyAsksTheDelegateAndEndsEditingWhenAskedTo) {
  auto field = addField();
  auto watcher = std::make_shared<FieldWatcher>();
  field->setDelegate(watcher);
  ASSERT_TRUE(field->becomeFirstResponder());
  // A line feed sent as text asks textFieldShouldReturn and is not inserted.
  type("\n");
  EXPECT_EQ(watcher->returns, 1);
  EXPECT_EQ(field->text(), "") << "a one-line field takes no line break";
  // The delegate answered yes, but with no EditingDidEndOnExit target editing goes on; once a
  // target is added below, a yes ends editing.
  EXPECT_TRUE(field->isEditing()) << "nothing asked to end on return";

  int exits = 0;
  field->addTarget(EditingDidEndOnExit, [&](Control&) { ++exits; });
  watcher->allowReturn = false;
  // A refused return sends no EditingDidEndOnExit.
  type("\n");
  EXPECT_EQ(exits, 0);
  watcher->allowReturn = true;
  type("\n");
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(field->isEditing());
}

TEST_F(TextTest, AFieldTakenOutOfTheWindowStopsEditing) {
  auto field = addField();
  int ended = 0;
  field->addTarget(EditingDidEnd, [&](Control&) { ++ended; });
  ASSERT_TRUE(field->becomeFirstResponder());
  // Taking the field out of the window ends editing, sends one EditingDidEnd and leaves the window
  // with no first responder.
  field->removeFromSuperview();
  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(Responder::firstResponderOf(window.get()), nullptr);
}

TEST_F(TextTest, CaretFollowsTheTextAndIsDrawnInTheTint) {
  // Text kept 9 points from each side, as the input card's field does.
  class InsetField : public TextField {
  public:
    using TextField::TextField;
    // Text is inset 9 points on the left and right, so the caret of an empty field is at x 9.
    Rect textRect(const Rect& bounds) const override { return bounds.inset(EdgeInsets(0, 9, 0, 9)); }
    // Editing uses the same rect, so the caret and the drawn text line up.
    Rect editingRect(const Rect& bounds) const override { return textRect(bounds); }
  };
  window->setBackgroundColor(Color::whiteColor());
  auto field = std::make_shared<InsetField>(Rect(20, 100, 300, 40));
  window->addSubview(field);
  field->setTintColor(Color::redColor());
  ASSERT_TRUE(field->becomeFirstResponder());
  ASSERT_TRUE(field->caretRect());
  EXPECT_EQ(field->caretRect()->x(), 9);
  type("138");
  const Rect caret = *field->caretRect();
  // After "138" the caret has moved more than 20 points past the inset.
  EXPECT_GT(caret.x(), 9 + 20);
  const QImage image = render("text_field_caret");
  const Rect inWindow = field->convertRect(caret, nullptr);
  // The caret's middle is read at twice its window coordinates, matching the render scale, and
  // must be in the red tint.
  const QRgb px = image.pixel(int(inWindow.midX() * 2), int(inWindow.midY() * 2));
  EXPECT_GT(qRed(px), 200);
  EXPECT_LT(qGreen(px), 80);
  // No text left of the inset.
  for (int y = 200; y < 280; ++y) {
    // Pixels 41 to 55 are window x 20.5 to 27.5, inside the field's 9-point inset, so they must
    // still show the white window.
    for (int x = 41; x < 56; ++x) ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
  }
  field->resignFirstResponder();
  // With editing ended there is no caret rect.
  EXPECT_FALSE(field->caretRect());
}

namespace {
class ViewWatcher : public TextViewDelegate {
public:
  int changes = 0;
  QString refuse;
  // With refuse set to "!", an insertion of exactly "!" is refused, while "a!" would pass.
  bool shouldChangeText(TextView&, TextRange, const QString& text) override { return text != refuse; }
  void textViewDidChange(TextView&) override { ++changes; }
};
}  // namespace

TEST_F(TextTest, TextViewWrapsGrowsAndScrollsToTheCaret) {
  auto view = std::make_shared<TextView>(Rect(20, 100, 200, 60));
  view->setFont(Font::systemFont(15));
  window->addSubview(view);
  auto watcher = std::make_shared<ViewWatcher>();
  watcher->refuse = QStringLiteral("!");
  view->setDelegate(watcher);
  // The height of the empty view at width 200, used as the height of one line.
  const double oneLine = view->sizeThatFits(Size(200, 1000)).height;

  tap(centerOf(*view));
  ASSERT_TRUE(view->isFirstResponder());
  type("第一行");
  type("\n");
  type("second line");
  EXPECT_EQ(view->text(), QStringLiteral("第一行\nsecond line"));
  EXPECT_EQ(view->lineCount(), 2);
  // One textViewDidChange for each accepted insertion, the line feed included.
  EXPECT_EQ(watcher->changes, 3);
  type("!");
  EXPECT_EQ(watcher->changes, 3) << "the delegate refused";

  const double twoLines = view->sizeThatFits(Size(200, 1000)).height;
  EXPECT_GT(twoLines, oneLine + 10);
  view->setText(QString(300, QLatin1Char('w')));
  EXPECT_GT(view->sizeThatFits(Size(200, 1000)).height, 150);
  // The wrapped text is taller than the 60-point frame, so the view has room to scroll.
  EXPECT_GT(view->contentSize().height, 60);

  // Typing at the end keeps the caret in view.
  type("x");
  const Rect caret = *view->caretRect();
  EXPECT_GE(caret.y(), view->contentOffset().y);
  // The caret's bottom must lie within the 60 visible points below the offset; 0.01 allows for
  // rounding.
  EXPECT_LE(caret.maxY(), view->contentOffset().y + 60 + 0.01);
  EXPECT_GT(view->contentOffset().y, 0);

  // Making the view not editable ends the editing in progress.
  view->setEditable(false);
  EXPECT_FALSE(view->isEditing());
  // Calling insertText directly on the view is ignored once it is not editable.
  view->insertText("y");
  EXPECT_FALSE(view->text().endsWith('y'));
}
