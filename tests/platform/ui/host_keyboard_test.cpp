/*
 * Drives the on-screen keyboard through the test Driver on a 375 by 667 window. A text input that
 * becomes first responder brings up a 216-point keyboard at y 451 and posts will-show, then
 * did-show once the animation duration has passed; resigning hides it with the matching pair. The
 * fixture puts two text inputs, at y 100 and y 600, a button and a plain view on one screen, and
 * records the name and end frame of every keyboard notification. KeyboardManager is shared, so
 * TearDown puts its settings back after each test, and switchOn turns on lifting and resigning on
 * a tap outside.
 */
#include <QRectF>

#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/KeyboardView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

using kit::KeyboardManager;
using kit::Rect;
using screentest::TextInputView;

namespace {

class KeyboardTest : public ::testing::Test {
protected:
  kit::testing::Driver driver;
  std::shared_ptr<kit::ViewController> screen = std::make_shared<kit::ViewController>();
  std::shared_ptr<TextInputView> top = std::make_shared<TextInputView>(Rect(20, 100, 335, 40));
  // top lies well above the keyboard, but low's bottom at 640 is below the keyboard's top at 451,
  // so only low needs lifting.
  std::shared_ptr<TextInputView> low = std::make_shared<TextInputView>(Rect(20, 600, 335, 40));
  std::shared_ptr<kit::Button> button = std::make_shared<kit::Button>(Rect(20, 300, 100, 44));
  std::shared_ptr<kit::View> plain = std::make_shared<kit::View>(Rect(20, 400, 100, 44));
  QStringList posted;
  std::vector<QRectF> frames;
  kit::ObserverHandle observer;

  void SetUp() override {
    for (const auto& v : std::vector<std::shared_ptr<kit::View>>{top, low, button, plain})
      screen->view()->addSubview(v);
    driver.setRootViewController(screen);
    // Only names starting with Keyboard are kept, and one end frame is stored for each, so posted
    // and frames stay index for index.
    observer = kit::NotificationCenter::defaultCenter().observe({}, [this](const kit::Notification& n) {
      if (!n.name.startsWith("Keyboard")) return;
      posted << n.name;
      frames.push_back(n.userInfo.value(kit::keyboard::FrameEndKey).toRectF());
    });
  }
  // Puts the shared manager back after every test. Without this, the settings from switchOn would
  // carry into tests that expect the behaviour off.
  void TearDown() override {
    auto& m = KeyboardManager::sharedManager();
    m.setEnable(false);
    m.setShouldResignOnTouchOutside(false);
    m.setShouldToolbarUsesTextFieldTintColor(false);
    m.setEnableAutoToolbar(true);
    m.setKeyboardDistanceFromTextField(10);
  }
  // The start-up settings.
  static void switchOn() {
    auto& m = KeyboardManager::sharedManager();
    m.setEnable(true);
    m.setShouldResignOnTouchOutside(true);
    m.setShouldToolbarUsesTextFieldTintColor(true);
    m.setEnableAutoToolbar(false);
  }
};

TEST_F(KeyboardTest, KeyboardComesWithATextInputAndKeysGoToIt) {
  EXPECT_FALSE(driver.type("x")) << "no first responder takes text";
  ASSERT_TRUE(top->becomeFirstResponder());
  EXPECT_EQ(driver.window().firstResponder(), top);
  // idle runs the pending work that brings the keyboard up. Until the animation duration is
  // advanced, only will-show has been posted.
  driver.idle();
  EXPECT_TRUE(driver.window().isKeyboardVisible());
  EXPECT_EQ(driver.window().keyboardFrame(), Rect(0, 667 - 216, 375, 216));
  EXPECT_EQ(posted, QStringList{kit::keyboard::WillShowNotification});
  EXPECT_EQ(frames.back(), QRectF(0, 451, 375, 216));
  driver.advance(kit::keyboard::AnimationDuration);
  EXPECT_EQ(posted.last(), kit::keyboard::DidShowNotification);
  EXPECT_TRUE(driver.isVisible(*driver.window().keyboardView()));

  EXPECT_TRUE(driver.type("138ab中文"));
  // Deleting two characters removes the two ideographs, and the newline counts as a return rather
  // than text, which leaves 138ab.
  EXPECT_TRUE(driver.deleteBackward(2));
  EXPECT_TRUE(driver.type("\n"));
  EXPECT_EQ(top->text, "138ab");
  EXPECT_EQ(top->returns, 1);

  top->resignFirstResponder();
  driver.idle();
  EXPECT_FALSE(driver.window().isKeyboardVisible());
  EXPECT_EQ(posted.last(), kit::keyboard::WillHideNotification);
  driver.advance(kit::keyboard::AnimationDuration);
  EXPECT_EQ(posted.last(), kit::keyboard::DidHideNotification);
  // Once hidden, the keyboard view is detached from the window.
  EXPECT_EQ(driver.window().keyboardView()->superview(), nullptr);
  EXPECT_FALSE(driver.type("x"));
}

TEST_F(KeyboardTest, MovingTheFocusKeepsTheKeyboardUp) {
  top->becomeFirstResponder();
  driver.settle();
  posted.clear();
  low->becomeFirstResponder();
  driver.settle();
  // Moving the focus between two inputs posts no hide and show pair at all.
  EXPECT_TRUE(posted.isEmpty());
  EXPECT_TRUE(driver.window().isKeyboardVisible());
  driver.type("9");
  EXPECT_EQ(low->text, "9");
  EXPECT_EQ(top->text, "");
}

TEST_F(KeyboardTest, LiftsTheScreenSoTheFieldShowsAboveTheKeyboard) {
  switchOn();
  low->becomeFirstResponder();
  driver.settle();
  // The field's bottom (640) goes 10 points above the keyboard's top (451).
  EXPECT_EQ(KeyboardManager::sharedManager().liftedBy(), 640 + 10 - 451);
  EXPECT_EQ(screen->view()->frame().y(), -(640 + 10 - 451));
  // Lifted by 199, the field's bottom is at 640 - 199 = 441, the keyboard's top of 451 less the
  // 10-point distance.
  EXPECT_NEAR(driver.visibleRect(*low).maxY(), 441, 1e-9);
  // Moving to a field that shows anyway lets the screen back down.
  top->becomeFirstResponder();
  driver.settle();
  EXPECT_EQ(screen->view()->frame().y(), 0);
  low->becomeFirstResponder();
  driver.settle();
  low->resignFirstResponder();
  driver.settle();
  EXPECT_EQ(screen->view()->frame().y(), 0);
  EXPECT_EQ(KeyboardManager::sharedManager().liftedBy(), 0);
}

// Typed on with the computer's keyboard, which covers nothing, no field moves the screen: not one
// at the window's bottom edge, nor one within the keyboard's distance of it, nor a field as tall as
// the screen below its bar (a web page's).
TEST_F(KeyboardTest, AKeyboardThatCoversNothingLiftsNothing) {
  switchOn();
  driver.window().setShowsOnScreenKeyboard(false);
  // These are a field at the bottom edge (627 + 40 = 667), one within 10 points of it (620 + 42 =
  // 662), and one from 64 down to 667.
  const Rect fields[] = {Rect(20, 627, 335, 40), Rect(20, 620, 335, 42), Rect(0, 64, 375, 603)};
  for (const Rect& frame : fields) {
    SCOPED_TRACE(frame.y());
    auto field = std::make_shared<TextInputView>(frame);
    screen->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    driver.settle();
    ASSERT_TRUE(driver.window().isKeyboardVisible());
    EXPECT_EQ(screen->view()->frame().y(), 0);
    EXPECT_EQ(KeyboardManager::sharedManager().liftedBy(), 0);
    // Each field is resigned and removed before the next one, so each case starts with nothing
    // lifted.
    field->resignFirstResponder();
    field->removeFromSuperview();
    driver.settle();
  }
}

TEST_F(KeyboardTest, NothingIsLiftedWhileTheBehaviourIsOff) {
  low->becomeFirstResponder();
  driver.settle();
  EXPECT_EQ(screen->view()->frame().y(), 0);
  // And a tap outside keeps the editing.
  driver.tapAt({60, 420});
  EXPECT_TRUE(low->isFirstResponder());
}

TEST_F(KeyboardTest, TapOutsideEndsTheEditingButNotOnAControlOrTheKeyboard) {
  switchOn();
  top->becomeFirstResponder();
  driver.settle();
  driver.tap(*button);
  EXPECT_TRUE(top->isFirstResponder()) << "a control keeps the editing";
  // The point (100, 600) lies in the keyboard's area, below its top at 451.
  driver.tapAt({100, 600});
  EXPECT_TRUE(top->isFirstResponder()) << "the keyboard keeps the editing";
  driver.tap(*top);
  EXPECT_TRUE(top->isFirstResponder()) << "the field itself keeps the editing";
  // A drag is not a tap.
  driver.swipe({60, 410}, {60, 200}, 0.2);
  EXPECT_TRUE(top->isFirstResponder());
  // plain is neither a control, the keyboard nor the field, so a tap on it ends the editing.
  driver.tap(*plain);
  EXPECT_FALSE(top->isFirstResponder());
  driver.settle();
  EXPECT_FALSE(driver.window().isKeyboardVisible());
}

TEST_F(KeyboardTest, ATappedTextFieldGetsTheKeyboardAndTheKeys) {
  switchOn();
  auto field = std::make_shared<kit::TextField>(Rect(20, 500, 335, 44));
  field->setPlaceholder("请输入验证码");
  screen->view()->addSubview(field);
  ASSERT_TRUE(driver.tap(*field));
  driver.settle();
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(driver.window().isKeyboardVisible());
  EXPECT_TRUE(driver.type("123456"));
  EXPECT_EQ(field->text(), "123456");
  // The field sits above the keyboard, lifted with its screen.
  EXPECT_LE(driver.visibleRect(*field).maxY(), 667 - 216 - 10 + 1e-9);
  driver.tap(*plain);
  driver.settle();
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_FALSE(driver.window().isKeyboardVisible());
  EXPECT_EQ(screen->view()->frame().y(), 0);
}

TEST_F(KeyboardTest, ToolbarSettingsAreKeptAsSet) {
  switchOn();
  const auto& m = KeyboardManager::sharedManager();
  // The getters return the values switchOn set.
  EXPECT_TRUE(m.isEnabled());
  EXPECT_TRUE(m.shouldResignOnTouchOutside());
  EXPECT_TRUE(m.shouldToolbarUsesTextFieldTintColor());
  EXPECT_FALSE(m.enableAutoToolbar());
  top->becomeFirstResponder();
  driver.settle();
  // No toolbar: the keyboard's top is the only edge above it.
  EXPECT_EQ(driver.window().keyboardFrame().height(), kit::keyboard::Height);
}

}  // namespace
