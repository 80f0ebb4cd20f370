// The springy buttons: how each is set up in code and from an interface file, the press
// animations on the virtual clock, the flat buttons' presets and natural size, and the spring
// toggle.

#include <QStringList>

#include <functional>
#include <gtest/gtest.h>

#include "Categories/UIColor_Common.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/ui/ComponentTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/FlimberWrapper.h"
#include "ui/NocornerFlatButton.h"
#include "ui/NormalFlatButton.h"
#include "ui/PressSpring.h"
#include "ui/UpDownPopBtn.h"

namespace {

// Takes channels as 0 to 255, the way the specifications give them, and turns them into the 0 to 1
// fractions that fromRGBA takes.
kit::Color rgb(int r, int g, int b) { return kit::Color::fromRGBA(r / 255.0, g / 255.0, b / 255.0); }

// Only the x scale of the layer's transform is read; the tests take it as the button's press
// scale.
double scaleOf(const kit::Button& button) { return button.layer()->transform().decompose().scaleX; }

class ButtonsTest : public flowtest::VirtualClockTest {
protected:
  // Frame by frame for the seconds: the lowest and highest scale seen, and the last.
  struct Run {
    // Starting low at 10 and high at 0 lets the first sampled frame replace both.
    double low = 10, high = 0, last = 0;
  };
  // Steps the virtual clock in frames of 1/60 s until the time adds up to the seconds, reading the
  // scale after each frame. The sum is a floating-point total, so the frame count can be one more
  // than seconds × 60.
  static Run watch(const kit::Button& button, double seconds) {
    Run run;
    for (double t = 0; t < seconds; t += 1.0 / 60) {
      advance(1.0 / 60);
      const double s = scaleOf(button);
      run.low = std::min(run.low, s);
      run.high = std::max(run.high, s);
      run.last = s;
    }
    return run;
  }
};

TEST_F(ButtonsTest, SetUpInCodeAndFromAnInterfaceFile) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<kit::Button>()> make;
    bool inCode;
    double cornerRadius;
  };
  const kit::Rect frame(0, 0, 120, 44);
  // Only the square flat button differs between the two paths: made in code it has a corner radius
  // of 4, but from an interface file it has 0.
  const Case cases[] = {
      {"press-spring button in code", [] { return UpDownPopBtn::button(); }, true, 4},
      {"press-spring button from a file", [&] { return UpDownPopBtn::fromInterfaceFile(frame); }, false, 4},
      {"flat button in code", [] { return NormalFlatButton::button(); }, true, 4},
      {"flat button from a file", [&] { return NormalFlatButton::fromInterfaceFile(frame); }, false, 4},
      {"square flat button in code", [] { return NocornerFlatButton::button(); }, true, 4},
      {"square flat button from a file", [&] { return NocornerFlatButton::fromInterfaceFile(frame); }, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto button = c.make();
    // Every path gives a Custom button, whatever the file says.
    EXPECT_EQ(button->buttonType(), kit::Button::Type::Custom);
    EXPECT_EQ(button->layer()->cornerRadius(), c.cornerRadius);
    // Every one springs: touch down, drag enter, touch up inside and drag exit have handlers.
    EXPECT_EQ(button->actionCount(kit::TouchDown), 1u);
    EXPECT_EQ(button->actionCount(kit::TouchDragEnter), 1u);
    EXPECT_EQ(button->actionCount(kit::TouchUpInside), 1u);
    EXPECT_EQ(button->actionCount(kit::TouchDragExit), 1u);
    // Set up in code, a button takes its tint colour as its background and gets a white
    // Avenir-Medium 22 title; these values are what tell it apart from one loaded from a file.
    if (c.inCode) {
      EXPECT_EQ(button->backgroundColor(), button->tintColor());
      EXPECT_EQ(button->titleColorForState(kit::Normal), kit::Color::whiteColor());
      EXPECT_EQ(button->font().fontName(), QStringLiteral("Avenir-Medium"));
      EXPECT_EQ(button->font().pointSize(), 22.0);
    } else {
      // The file's colours and font stay.
      EXPECT_FALSE(button->backgroundColor());
      EXPECT_NE(button->font().fontName(), QStringLiteral("Avenir-Medium"));
    }
  }
}

TEST_F(ButtonsTest, PressShrinksReleaseSpringsBackDragOutGlidesBack) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<kit::Button>()> make;
  };
  const Case cases[] = {
      {"press-spring button", [] { return UpDownPopBtn::button(); }},
      {"flat button", [] { return NormalFlatButton::button(); }},
      {"square flat button", [] { return NocornerFlatButton::button(); }},
  };
  // Each release's peak scale is stored in the order of the cases, so that the buttons' bounces
  // can be compared after the loop.
  std::vector<double> overshoots;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto button = c.make();
    button->setFrame(kit::Rect(0, 0, 120, 44));
    int upInside = 0;
    button->addTarget(kit::TouchUpInside, [&](kit::Control&) { ++upInside; });

    // Down: to 95 % by the timed animation, no further.
    button->sendActionsForControlEvents(kit::TouchDown);
    // The shrink is a keyed animation on the button's layer; its key is different from the
    // spring's, which the quick-press case below relies on.
    EXPECT_TRUE(kit::AnimationEngine::shared().animationForKey(button->layer().get(), PressSpring::kSmallKey));
    // 0.6 s is long enough for the shrink to end. The last scale is exactly 0.95, and the lowest
    // never dips under it, so the press does not overshoot.
    Run pressed = watch(*button, 0.6);
    EXPECT_DOUBLE_EQ(pressed.last, 0.95);
    EXPECT_GE(pressed.low, 0.95 - 1e-9);

    // Up inside: past 100 %, then at rest at 100 %.
    button->sendActionsForControlEvents(kit::TouchUpInside);
    EXPECT_EQ(upInside, 1);
    // Three seconds let the spring settle. A peak above 1.005 shows it bounced past full size, and
    // no animation keys remain on the layer once it has settled.
    Run released = watch(*button, 3);
    EXPECT_GT(released.high, 1.005);
    EXPECT_NEAR(released.last, 1.0, 1e-3);
    EXPECT_EQ(kit::AnimationEngine::shared().animationKeys(button->layer().get()).size(), 0);
    overshoots.push_back(released.high);

    // Down, then dragged off: back to 100 % without passing it.
    button->sendActionsForControlEvents(kit::TouchDown);
    (void)watch(*button, 0.6);
    // A drag exit glides back: the highest scale seen stays at 1.0, and it ends at exactly 1.0,
    // not merely near it.
    button->sendActionsForControlEvents(kit::TouchDragExit);
    Run dragged = watch(*button, 1);
    EXPECT_LE(dragged.high, 1.0 + 1e-9);
    EXPECT_DOUBLE_EQ(dragged.last, 1.0);
    // The drag out fires no touch up inside, so the count is still the one from the release above.
    EXPECT_EQ(upInside, 1);

    // A quick press and release: the shrink (its own key) runs on under the spring, which
    // outlasts it, so nothing stays small.
    button->sendActionsForControlEvents(kit::TouchDown);
    // Releasing after a single frame leaves the shrink still running when the spring starts.
    advance(1.0 / 60);
    button->sendActionsForControlEvents(kit::TouchUpInside);
    // Two keys are running at once, the shrink and the spring. The spring outlasts the shrink, so
    // the last scale is the spring's 1.0.
    EXPECT_EQ(kit::AnimationEngine::shared().animationKeys(button->layer().get()).size(), 2);
    EXPECT_NEAR(watch(*button, 3).last, 1.0, 1e-3);
  }
  // The press-spring button bounces harder (velocity 3, bounciness 18) than the flat ones.
  EXPECT_GT(overshoots[0], overshoots[1]);
  // The flat buttons share the same spring settings, so their peaks are equal to the last bit.
  EXPECT_DOUBLE_EQ(overshoots[1], overshoots[2]);
}

TEST_F(ButtonsTest, AReleaseInTheWindowSprings) {
  // The same through real touches: a tap is a press and a release inside.
  auto button = NormalFlatButton::button();
  button->setFrame(kit::Rect(100, 300, 175, 44));
  button->setTitle(QStringLiteral("确定"));
  componenttest::Stage stage;
  stage.view()->addSubview(button);
  int taps = 0;
  button->addTarget(kit::TouchUpInside, [&](kit::Control&) { ++taps; });
  // tapText finds the title on the screen and sends a real press and release inside, which ends in
  // a TouchUpInside just as sendActionsForControlEvents did above.
  ASSERT_TRUE(stage.driver.tapText(QStringLiteral("确定")));
  EXPECT_EQ(taps, 1);
  // Right after the tap, the spring key is on the layer, so the release is what started it.
  EXPECT_TRUE(kit::AnimationEngine::shared().animationForKey(button->layer().get(), PressSpring::kSpringKey));
  EXPECT_NEAR(watch(*button, 3).last, 1.0, 1e-3);
}

TEST_F(ButtonsTest, PressSpringImageCanFillTheButton) {
  auto button = UpDownPopBtn::button();
  button->setFrame(kit::Rect(0, 0, 200, 50));
  button->setTitle(QStringLiteral("完成"));
  button->setImage(kit::Image::named(QStringLiteral("tipSuccess")));
  button->layoutIfNeeded();
  // Without the flag, the layout puts the image view somewhere other than the full bounds.
  EXPECT_NE(button->imageView()->frame(), button->bounds());
  button->setIsImageSizeSameWithButton(true);
  button->layoutIfNeeded();
  EXPECT_EQ(button->imageView()->frame(), button->bounds());
  // And again after the next layout pass, whatever the title.
  button->setTitle(QStringLiteral("一个长一些的标题"));
  button->setFrame(kit::Rect(0, 0, 240, 60));
  button->layoutIfNeeded();
  // The flag holds through later layouts: after the title and frame change, the image view fills
  // the new 240 × 60 bounds.
  EXPECT_EQ(button->imageView()->frame(), kit::Rect(0, 0, 240, 60));
}

TEST_F(ButtonsTest, FlatPresetsSwitchAndColour) {
  struct Case {
    const char* name;
    std::function<void(NormalFlatButton&, bool)> preset;
    bool flag;
    kit::Color background;
    kit::Color title;
  };
  const kit::Color white = kit::Color::whiteColor(), black = kit::Color::blackColor();
  const kit::Color red = rgb(225, 75, 78), orange = rgb(253, 138, 38), off = rgb(168, 168, 168),
                   grey = rgb(186, 186, 186), pale = rgb(219, 219, 218);
  // The white preset appears only switched off here; switched on, it is checked separately below
  // because it keeps the title colour.
  const Case cases[] = {
      {"red on", &NormalFlatButton::redEnable, true, red, white},
      {"red off", &NormalFlatButton::redEnable, false, off, white},
      {"grey in task on", &NormalFlatButton::grayInTaskEnable, true, off, white},
      {"grey in task off", &NormalFlatButton::grayInTaskEnable, false, off, white},
      {"grown on", &NormalFlatButton::grownEnable, true, orange, white},
      {"grown off", &NormalFlatButton::grownEnable, false, off, white},
      {"grey on", &NormalFlatButton::grayEnable, true, grey, white},
      {"grey off", &NormalFlatButton::grayEnable, false, grey, black},
      {"pale grey on", &NormalFlatButton::PrograyEnable, true, pale, rgb(0x25, 0x25, 0x25)},
      {"pale grey off", &NormalFlatButton::PrograyEnable, false, pale, black},
      {"white off", &NormalFlatButton::whiteEnable, false, grey, black},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto button = NormalFlatButton::button();
    // The button starts in the opposite enabled state, so the check below proves that the preset
    // sets isEnabled itself.
    button->setEnabled(!c.flag);
    c.preset(*button, c.flag);
    EXPECT_EQ(button->isEnabled(), c.flag);
    EXPECT_EQ(button->backgroundColor(), c.background);
    EXPECT_EQ(button->titleColorForState(kit::Normal), c.title);
  }
  // White on keeps the title colour; the square twin's grey is black on and off.
  auto white_ = NormalFlatButton::button();
  white_->setTitleColor(kit::Color::blueColor());
  white_->whiteEnable(true);
  EXPECT_EQ(white_->backgroundColor(), kit::Color::whiteColor());
  EXPECT_EQ(white_->titleColorForState(kit::Normal), kit::Color::blueColor());
  // The square button's grey preset gives the same grey background and black title whether it is
  // on or off; only isEnabled follows the flag.
  for (const bool flag : {true, false}) {
    auto square = NocornerFlatButton::button();
    square->grayEnable(flag);
    EXPECT_EQ(square->backgroundColor(), grey);
    EXPECT_EQ(square->titleColorForState(kit::Normal), black);
    EXPECT_EQ(square->isEnabled(), flag);
  }
}

TEST_F(ButtonsTest, WhiteBorderPresetAndTheNothingPreset) {
  auto button = NormalFlatButton::button();
  button->setFrame(kit::Rect(0, 0, 100, 40));
  const auto before = button->backgroundColor();
  button->grown();
  // grown changes neither the background nor the enabled state.
  EXPECT_EQ(button->backgroundColor(), before);
  EXPECT_TRUE(button->isEnabled());

  // Off: only the title greys, the background stays.
  button->whitBorderEnable(false);
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(button->backgroundColor(), before);
  EXPECT_EQ(button->titleColorForState(kit::Normal), rgb(168, 168, 168));

  // On: a red-to-white gradient down the button, white titles.
  button->whitBorderEnable(true);
  ASSERT_TRUE(button->backgroundColor());
  ASSERT_TRUE(button->backgroundColor()->isPattern());
  const kit::Image& pattern = *button->backgroundColor()->patternImage();
  // The gradient is drawn as an image the size of the button's frame, 100 × 40.
  EXPECT_EQ(pattern.size(), kit::Size(100, 40));
  // Near the top, the pixel is strongly red with little green; near the bottom, green is high, so
  // the colour runs from red to nearly white.
  EXPECT_GT(qRed(pattern.pixelAt(50, 1)), 240);
  EXPECT_LT(qGreen(pattern.pixelAt(50, 1)), 30);
  EXPECT_GT(qGreen(pattern.pixelAt(50, 38)), 220);
  EXPECT_EQ(button->titleColorForState(kit::Normal), kit::Color::whiteColor());
  EXPECT_EQ(button->titleColorForState(kit::Highlighted), kit::Color::whiteColor());
}

TEST_F(ButtonsTest, NaturalSizeCountsTheTitleInsets) {
  auto normal = NormalFlatButton::button();
  normal->setTitle(QStringLiteral("取消"));
  auto square = NocornerFlatButton::button();
  square->setTitle(QStringLiteral("取消"));
  for (kit::Button* button : {static_cast<kit::Button*>(normal.get()), static_cast<kit::Button*>(square.get())}) {
    // Calling the base class's version by name skips the override, which gives the size without
    // any title insets.
    const kit::Size plain = button->kit::Button::intrinsicContentSize();
    ASSERT_GT(plain.width, 0);
    // With zero insets, the override returns the base size unchanged.
    EXPECT_EQ(button->intrinsicContentSize(), plain);
    button->setTitleEdgeInsets(kit::EdgeInsets(2, 10, 2, 10));
    // The 10s on the sides add 20 to the width, and the 2s on the top and bottom add 4 to the
    // height.
    EXPECT_EQ(button->intrinsicContentSize(), kit::Size(plain.width + 20, plain.height + 4));
  }
}

TEST_F(ButtonsTest, SpringToggleFollowsTheLastCall) {
  auto wrapper = FlimberWrapper::make();
  // A new wrapper's progress starts at 0.
  EXPECT_EQ(wrapper->popAnimationProgress(), 0.0);
  std::vector<double> seen;
  QStringList completions;
  wrapper->togglePopAnimation(
      true, [&](double p) { seen.push_back(p); },
      [&](bool finished) { completions << QStringLiteral("on %1").arg(finished); });
  advance(3);
  ASSERT_FALSE(seen.empty());
  EXPECT_GT(*std::max_element(seen.begin(), seen.end()), 1.0);  // a bounce past the end
  EXPECT_DOUBLE_EQ(wrapper->popAnimationProgress(), 1.0);
  // arg formats the bool true as "1", so "on 1" means the spring finished.
  EXPECT_EQ(completions, QStringList{QStringLiteral("on 1")});

  // A fresh wrapper on and straight off again: one spring re-aimed, ending at 0.0; only the
  // last completion runs.
  auto quick = FlimberWrapper::make();
  completions.clear();
  // This first completion never runs: the call that re-aims the spring replaces it.
  quick->togglePopAnimation(true, nullptr, [&](bool) { completions << QStringLiteral("first"); });
  advance(0.05);
  EXPECT_GT(quick->popAnimationProgress(), 0.0);
  seen.clear();
  quick->togglePopAnimation(
      false, [&](double p) { seen.push_back(p); },
      [&](bool finished) { completions << QStringLiteral("off %1").arg(finished); });
  // Re-aiming keeps one animation keyed on the wrapper instead of adding a second one.
  EXPECT_EQ(kit::AnimationEngine::shared().animationKeys(quick.get()).size(), 1);
  advance(3);
  EXPECT_DOUBLE_EQ(quick->popAnimationProgress(), 0.0);
  EXPECT_EQ(completions, QStringList{QStringLiteral("off 1")});
  EXPECT_FALSE(seen.empty());
  // The progress callback given last (none) is the one kept.
  seen.clear();
  // Passing nullptr for the progress callback replaces the earlier one, which is why seen stays
  // empty while the spring runs.
  quick->togglePopAnimation(true, nullptr, nullptr);
  advance(3);
  EXPECT_TRUE(seen.empty());
  EXPECT_DOUBLE_EQ(quick->popAnimationProgress(), 1.0);
}

}  // namespace
