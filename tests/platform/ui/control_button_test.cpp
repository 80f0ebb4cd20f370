/*
 * Exercises the button control through its public calls and through simulated touches delivered to
 * a view tree. A helper makes solid-colour images at scale 2. The Screen fixture puts one button
 * inside a root view and records, in order, the name of every touch event the button sends into a
 * shared string list. The tests then check per-state titles, colours and images, the order of sent
 * events, removal of actions while they are being sent, placement of image and title by insets and
 * alignment, fitting sizes, and drawn pixels.
 */
#include <gtest/gtest.h>

#include "platform/graphics/ImageContext.h"
#include "platform/ui/Button.h"
#include "tests/platform/ui/UiTestSupport.h"

using kit::Button;
using kit::Color;
using kit::Control;
using kit::EdgeInsets;
using kit::Image;
using kit::Point;
using kit::Rect;
using kit::Size;
using kit::View;

namespace {

// Fills the whole image with one colour at scale 2, so any pixel a test reads back has that
// colour.
Image solid(Size size, Color color) {
  kit::ImageContext context(size, false, 2);
  context.context().fillRect(Rect(Point(), size), color);
  return context.image();
}

// The button sits at (100, 100) and is 100 x 40, so it spans x 100 to 200 and y 100 to 140. Every
// registered action captures this, so a Screen must stay where it was built: a copy or move would
// leave the actions appending to the old object's list.
struct Screen {
  std::shared_ptr<View> root = std::make_shared<View>(Rect(0, 0, 375, 667));
  std::shared_ptr<Button> button = std::make_shared<Button>(Rect(100, 100, 100, 40));
  QStringList events;
  Screen() {
    root->addSubview(button);
    // Each of the seven touch events is paired with the short name the event list records, so
    // expected sequences can be written as lists of names.
    const std::pair<unsigned, const char*> kinds[] = {
        {kit::TouchDown, "down"},         {kit::TouchUpInside, "upInside"}, {kit::TouchUpOutside, "upOutside"},
        {kit::TouchDragExit, "exit"},     {kit::TouchDragEnter, "enter"},   {kit::TouchCancel, "cancel"},
        {kit::TouchDownRepeat, "repeat"},
    };
    for (const auto& [event, name] : kinds) {
      // The name is converted to a QString once per action and held by value in the lambda, so
      // each action owns its own copy of the text.
      button->addTarget(event, [this, name = QString::fromLatin1(name)](Control&) { events << name; });
    }
  }
};

}  // namespace

// Title and title colour are set for some states only; a state with no value of its own shows the
// Normal value, and the title label follows whatever is current.
TEST(ControlButton, PerStateValuesFallBackToNormal) {
  auto b = Button::make();
  b->setTitle(QStringLiteral("领取"));
  b->setTitle(QStringLiteral("已领取"), kit::Selected);
  b->setTitleColor(Color::redColor());
  b->setTitleColor(Color::blueColor(), kit::Highlighted);
  EXPECT_EQ(b->currentTitle(), QStringLiteral("领取"));
  EXPECT_EQ(b->titleLabel()->text(), QStringLiteral("领取"));
  EXPECT_EQ(b->currentTitleColor(), Color::redColor());
  b->setHighlighted(true);
  EXPECT_EQ(b->currentTitleColor(), Color::blueColor());
  EXPECT_EQ(b->titleLabel()->textColor(), Color::blueColor());
  EXPECT_EQ(b->currentTitle(), QStringLiteral("领取"));  // no highlighted title: the normal one
  b->setHighlighted(false);
  b->setSelected(true);
  // state() is a bit mask; the highlight was cleared first, so it holds Selected alone.
  EXPECT_EQ(b->state(), unsigned(kit::Selected));
  EXPECT_EQ(b->currentTitle(), QStringLiteral("已领取"));
  EXPECT_EQ(b->currentTitleColor(), Color::redColor());
  // Selected and highlighted together has no value of its own: it falls back to normal.
  b->setHighlighted(true);
  EXPECT_EQ(b->currentTitle(), QStringLiteral("领取"));
  b->setHighlighted(false);
  b->setSelected(false);
  b->setEnabled(false);
  EXPECT_EQ(b->state(), unsigned(kit::Disabled));
  EXPECT_EQ(b->currentTitle(), QStringLiteral("领取"));
  // A custom button's title is white until told otherwise.
  EXPECT_EQ(Button::make()->currentTitleColor(), Color::whiteColor());
  EXPECT_EQ(Button::make(Button::Type::System)->currentTitleColor(), Color::systemBlueColor());
}

TEST(ControlButton, ImagesPerStateAndTheAutomaticPressedLook) {
  auto b = Button::make();
  const Image normal = solid(Size(10, 10), Color::whiteColor());
  const Image selected = solid(Size(10, 10), Color::greenColor());
  b->setImage(normal);
  b->setImage(selected, kit::Selected);
  EXPECT_TRUE(b->currentImage().isSameAs(normal));
  b->setSelected(true);
  EXPECT_TRUE(b->currentImage().isSameAs(selected));
  EXPECT_TRUE(b->imageView()->image().isSameAs(selected));
  b->setSelected(false);
  // Pressed without a pressed image: the normal one darkened.
  b->setHighlighted(true);
  // The normal image is pure white, so a red channel below 200 shows the generated pressed image
  // is darker, and alpha 255 shows it is still opaque.
  const QRgb pressed = b->currentImage().pixelAt(5, 5);
  EXPECT_LT(qRed(pressed), 200);
  EXPECT_EQ(qAlpha(pressed), 255);
  b->setAdjustsImageWhenHighlighted(false);
  // With the adjustment turned off, highlighting shows the normal image itself.
  EXPECT_TRUE(b->currentImage().isSameAs(normal));
  b->setHighlighted(false);
  // Disabled without a disabled image: paler.
  b->setEnabled(false);
  EXPECT_LT(qAlpha(b->currentImage().pixelAt(5, 5)), 200);
  // Only a Normal image was set, yet imageForState(Disabled) yields a non-null image, while a
  // fresh button reports no Normal image at all.
  EXPECT_FALSE(b->imageForState(kit::Disabled)->isNull());
  EXPECT_FALSE(Button::make()->imageForState(kit::Normal).has_value());
}

// The action runs when the finger lifts and already sees the highlight cleared; tracking and
// highlight hold only while the finger is down.
TEST(ControlButton, TapSendsTouchDownThenUpInside) {
  Screen s;
  int taps = 0;
  s.button->addTarget(kit::TouchUpInside, [&](Control& sender) {
    ++taps;
    EXPECT_EQ(&sender, s.button.get());
    EXPECT_FALSE(sender.isHighlighted());
  });
  // Presses at a point given in root coordinates and exposes the view that hit-testing chose as
  // target.
  uitest::Gesture g(s.root, Point(150, 120));
  EXPECT_EQ(g.target, s.button);
  EXPECT_TRUE(s.button->isHighlighted());
  EXPECT_TRUE(s.button->isTracking());
  g.lift();
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(s.events, (QStringList{"down", "upInside"}));
  EXPECT_FALSE(s.button->isHighlighted());
  EXPECT_FALSE(s.button->isTracking());
}

// Measured from the bottom edge at y 140, the tolerance lies between 60 and 75 points.
TEST(ControlButton, DraggingAwayBeyondTheToleranceEndsOutside) {
  Screen s;
  uitest::Gesture g(s.root, Point(150, 120));
  g.moveTo(Point(150, 200));  // 60 below the bottom edge: still inside by the tolerance
  EXPECT_TRUE(s.button->isHighlighted());
  g.moveTo(Point(150, 215));  // 75 below: outside
  EXPECT_FALSE(s.button->isHighlighted());
  g.moveTo(Point(150, 150));  // back in
  EXPECT_TRUE(s.button->isHighlighted());
  // (300, 300) is far outside, so this move adds one more exit and the lift sends upOutside; each
  // crossing of the tolerance boundary adds one exit or enter.
  g.moveTo(Point(300, 300));
  g.lift();
  EXPECT_EQ(s.events, (QStringList{"down", "exit", "enter", "exit", "upOutside"}));
}

TEST(ControlButton, CancelAndRepeatAndDisabled) {
  Screen s;
  uitest::Gesture g(s.root, Point(150, 120));
  g.cancel();
  EXPECT_EQ(s.events, (QStringList{"down", "cancel"}));
  EXPECT_FALSE(s.button->isHighlighted());
  s.events.clear();
  // The third argument 2 makes this press a second tap, which adds repeat right after down.
  uitest::Gesture twice(s.root, Point(150, 120), 2);
  twice.lift();
  EXPECT_EQ(s.events, (QStringList{"down", "repeat", "upInside"}));
  // A disabled button sends nothing and is never highlighted; the touch goes up the chain.
  s.events.clear();
  s.button->setEnabled(false);
  uitest::Gesture off(s.root, Point(150, 120));
  // Hit-testing still picks the disabled button, but it sends no events.
  EXPECT_EQ(off.target, s.button);
  EXPECT_FALSE(s.button->isHighlighted());
  off.lift();
  EXPECT_TRUE(s.events.isEmpty());
}

TEST(ControlButton, ActionsCanBeRemovedEvenWhileBeingSent) {
  auto b = Button::make();
  int first = 0, second = 0;
  Control::ActionToken secondToken = 0;
  const auto firstToken = b->addTarget(kit::TouchUpInside, [&](Control& c) {
    ++first;
    c.removeTarget(secondToken);  // the second one must not run any more
  });
  secondToken = b->addTarget(kit::TouchUpInside | kit::ValueChanged, [&](Control&) { ++second; });
  // Both actions listen to TouchUpInside; the second also adds ValueChanged, so the union of
  // registered events is exactly those two.
  EXPECT_EQ(b->actionCount(kit::TouchUpInside), 2u);
  EXPECT_EQ(b->allControlEvents(), unsigned(kit::TouchUpInside | kit::ValueChanged));
  b->sendActionsForControlEvents(kit::TouchUpInside);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  // The second action was already removed, so with the first gone no TouchUpInside action is left
  // and the next send changes nothing.
  b->removeTarget(firstToken);
  b->sendActionsForControlEvents(kit::TouchUpInside);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(b->addTarget(kit::TouchUpInside, nullptr), 0u);  // nothing to call
  // Removing by events drops every action of those events.
  b->addTarget(kit::TouchDown, [](Control&) {});
  b->addTarget(kit::TouchDown | kit::TouchUpInside, [](Control&) {});
  // Before these two additions TouchUpInside has no actions. One action is added for TouchDown
  // only and one for TouchDown and TouchUpInside. Removing TouchDown drops the first action
  // entirely and takes only TouchDown from the second, which still counts once for TouchUpInside.
  b->removeTargets(kit::TouchDown);
  EXPECT_EQ(b->actionCount(kit::TouchDown), 0u);
  EXPECT_EQ(b->actionCount(kit::TouchUpInside), 1u);
}

TEST(ControlButton, AnActionMayDropTheLastReferenceToItsButton) {
  auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto button = std::make_shared<Button>(Rect(0, 0, 50, 50));
  root->addSubview(button);
  std::weak_ptr<Button> weak = button;
  button->addTarget(kit::TouchUpInside, [](Control& c) { c.removeFromSuperview(); });
  // After the reset only root owns the button; the action removes it from root and so drops the
  // last owner while the tap is still being handled. The tap must still finish, after which the
  // weak pointer has expired.
  button.reset();
  uitest::tap(root, Point(10, 10));
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(root->subviews().empty());
}

TEST(ControlButton, ImageAboveTitleByInsets) {
  // The bottom bar's icon-over-label layout: image 24 x 24, title about 36 x 14, spacing 6.
  auto b = std::make_shared<Button>(Rect(0, 0, 94, 49));
  b->setImage(solid(Size(24, 24), Color::redColor()));
  b->setTitle(QStringLiteral("消息"));
  b->setFont(kit::Font::systemFont(12));
  const Size title = b->titleLabel()->sizeThatFits(Size());
  const double s = 6;
  // The title is inset by -24 (the image width) on the left and by -(24 + 6) at the bottom; the
  // image by -(title height + 6) at the top and -(title width) on the right. The test expects this
  // to stack them 6 apart, both centred on x 47 (half of 94), with the pair centred on y 24.5
  // (half of 49).
  b->setTitleEdgeInsets(EdgeInsets(0, -24, -(24 + s), 0));
  b->setImageEdgeInsets(EdgeInsets(-(title.height + s), 0, 0, -title.width));
  b->layoutIfNeeded();
  const Rect image = b->imageView()->frame();
  const Rect text = b->titleLabel()->frame();
  EXPECT_NEAR(image.midX(), 47, 1e-9);  // both centred across the button
  EXPECT_NEAR(text.midX(), 47, 1e-9);
  EXPECT_NEAR(text.minY() - image.maxY(), s, 1e-9);           // the spacing between them
  EXPECT_NEAR((image.minY() + text.maxY()) / 2, 24.5, 1e-9);  // the pair centred vertically
  // titleRect and imageRect report the same frames that layout gave the subviews.
  EXPECT_EQ(b->titleRect(), text);
  EXPECT_EQ(b->imageRect(), image);
}

TEST(ControlButton, ContentAlignmentAndInsetsPlaceTheParts) {
  auto b = std::make_shared<Button>(Rect(0, 0, 200, 40));
  b->setImage(solid(Size(20, 20), Color::redColor()));
  b->setTitle(QStringLiteral("OK"));
  const double tw = b->titleLabel()->sizeThatFits(Size()).width;
  b->layoutIfNeeded();
  // With the default centring, image and title form one run of width 20 + tw centred on x 100, and
  // the title starts exactly where the image ends.
  EXPECT_NEAR(b->imageView()->frame().minX(), 100 - (20 + tw) / 2, 1e-9);
  EXPECT_NEAR(b->titleLabel()->frame().minX(), b->imageView()->frame().maxX(), 1e-9);
  b->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
  b->setContentEdgeInsets(EdgeInsets(0, 10, 0, 0));
  b->setImageEdgeInsets(EdgeInsets(0, 5, 0, 0));
  b->layoutIfNeeded();
  // Left alignment starts the content at the left content inset of 10. The image inset adds 5 to
  // the image alone, giving 15, while the title starts at 10 + 20 = 30, unaffected by the image
  // inset.
  EXPECT_NEAR(b->imageView()->frame().minX(), 15, 1e-9);
  EXPECT_NEAR(b->titleLabel()->frame().minX(), 30, 1e-9);
  b->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Right);
  b->setContentVerticalAlignment(kit::ContentVerticalAlignment::Top);
  b->setImageEdgeInsets(EdgeInsets());
  b->layoutIfNeeded();
  // Right and top alignment put the title's right edge at 200, because the content inset has no
  // right part, and put the image at the top.
  EXPECT_NEAR(b->titleLabel()->frame().maxX(), 200, 1e-9);
  EXPECT_NEAR(b->imageView()->frame().minY(), 0, 1e-9);
  // A long title is cut to the room left beside the image.
  b->setTitle(QStringLiteral("一个很长很长很长很长很长很长很长很长的标题"));
  b->layoutIfNeeded();
  // The title gets at most 200, less the 10 left content inset, less the 20-wide image.
  EXPECT_LE(b->titleLabel()->frame().width(), 200 - 10 - 20 + 1e-9);
  EXPECT_TRUE(b->titleLabel()->displayedLines().front().contains(QChar(0x2026)));
}

TEST(ControlButton, SizeThatFitsAddsContentInsets) {
  auto b = Button::make();
  b->setImage(solid(Size(20, 30), Color::redColor()));
  b->setTitle(QStringLiteral("确定"));
  b->setContentEdgeInsets(EdgeInsets(1, 2, 3, 4));
  const Size title = b->titleLabel()->sizeThatFits(Size());
  const Size fit = b->sizeThatFits(Size());
  // The insets are top 1, left 2, bottom 3, right 4, so the width gains 2 + 4 = 6 and the height 1
  // + 3 = 4. The height comes from the 30-tall image, which the test takes to be taller than the
  // title.
  EXPECT_EQ(fit, Size(20 + title.width + 6, 30 + 4));
  b->sizeToFit();
  EXPECT_EQ(b->bounds().size, fit);
}

TEST(ControlButton, SizeThatFitsShowsTheBackgroundImageWhole) {
  auto b = Button::make();
  b->setBackgroundImage(solid(Size(40, 36), Color::redColor()));
  EXPECT_EQ(b->sizeThatFits(Size()), Size(40, 36));
  // A longer title widens it past the picture.
  b->setTitle(QStringLiteral("一个比背景图片宽的标题"));
  const Size title = b->titleLabel()->sizeThatFits(Size());
  ASSERT_GT(title.width, 40);
  // Without a title the fit is the 40 x 36 background image; a title wider than 40 sets the width,
  // while the image still sets the height of 36.
  EXPECT_EQ(b->sizeThatFits(Size()), Size(title.width, 36));
}

TEST(ControlButton, BackgroundImageAndTitleAreDrawn) {
  auto root = std::make_shared<View>(Rect(0, 0, 100, 40));
  root->setBackgroundColor(Color::whiteColor());
  auto b = std::make_shared<Button>(Rect(0, 0, 100, 40));
  b->setBackgroundImage(solid(Size(4, 4), Color::blueColor()));
  b->setTitle(QStringLiteral("确定"));
  b->setTitleColor(Color::whiteColor());
  root->addSubview(b);
  // Rendered at scale 2, so pixel (4, 4) is point (2, 2), inside the blue background stretched
  // over the whole 100 x 40.
  const QImage img = uitest::render(*root, 2);
  EXPECT_EQ(uitest::pixel(img, 4, 4), QColor(0, 0, 255));  // stretched over the bounds
  // Some white title pixels in the middle.
  int white = 0;
  // Pixels x 60 to 140 and y 20 to 60 are points 30 to 70 by 10 to 30, the middle of the button.
  // Blue has no red, so a red channel over 200 marks a white title pixel.
  for (int y = 20; y < 60; ++y) {
    for (int x = 60; x < 140; ++x) white += uitest::pixel(img, x, y).red() > 200 ? 1 : 0;
  }
  EXPECT_GT(white, 20);
}
