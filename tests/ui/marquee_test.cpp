// The running-text strip on the virtual clock (pass times and distances, restarts when a pass is
// ended by removing its animations, still text) and the label with a tail image.

#include <QCoreApplication>

#include <functional>
#include <gtest/gtest.h>

#include "platform/graphics/ImageContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/ScrollView.h"
#include "tests/support/VirtualClockTest.h"
#include "ui/CustomMarqueeLabel.h"
#include "ui/ImageLabel.h"

namespace {

const QString kLong = QStringLiteral("本月流量已用 312M,剩余 712M,智慧豆可兑换流量包");
const QString kShort = QStringLiteral("签到");

kit::Image square(double side) {
  kit::ImageContext context(kit::Size(side, side), true, 1);
  context.context().fillRect(kit::Rect(0, 0, side, side), kit::Color::redColor());
  return context.image();
}

class MarqueeTest : public flowtest::VirtualClockTest {
protected:
  // The offset that shows now (the animation's, not the model's).
  static double shownOffset(const CustomMarqueeLabel& marquee) {
    return marquee.backScrollView()->layer()->presentation().bounds.x();
  }
  // The animations the scroll view's layer runs now.
  static std::vector<std::shared_ptr<kit::LayerAnimation>> running(const CustomMarqueeLabel& marquee) {
    std::vector<std::shared_ptr<kit::LayerAnimation>> found;
    const auto& layer = *marquee.backScrollView()->layer();
    for (const QString& key : layer.animationKeys()) found.push_back(layer.animationForKey(key));
    return found;
  }
  // Lets the main loop run its posted work round by round, as the window system's event loop
  // does, without moving the clock: true once the running animations stay the same for a few
  // rounds. Passes that keep replacing each other never let it (the loop would never go idle).
  static bool goesQuiet(const CustomMarqueeLabel& marquee) {
    auto last = running(marquee);
    int unchanged = 0;
    for (int round = 0; round < 200 && unchanged < 5; ++round) {
      QCoreApplication::sendPostedEvents();
      auto now = running(marquee);
      unchanged = now == last ? unchanged + 1 : 0;
      last = std::move(now);
    }
    return unchanged >= 5;
  }
  // Moves on frame by frame for the seconds.
  static void frames(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) advance(std::min(1.0 / 60, seconds - t));
  }
};

TEST_F(MarqueeTest, APassTakesTheWidthOverTheSpeedAndMovesWidthPlus25) {
  struct Case {
    float speed;
    double pointsPerSecond;
  };
  for (const Case& c : {Case{0, 50}, Case{-3, 50}, Case{100, 100}, Case{25, 25}}) {
    SCOPED_TRACE(c.speed);
    auto marquee = CustomMarqueeLabel::make(kit::Rect(0, 0, 120, 30), c.speed);
    marquee->setText(kLong);
    const double width = marquee->frontLB()->frame().width();
    ASSERT_GT(width, 120);
    const double pass = width / c.pointsPerSecond;
    EXPECT_DOUBLE_EQ(marquee->passDuration(), pass);
    EXPECT_TRUE(marquee->permitScrolling());
    // Two copies 25 points apart; at the pass's end the second stands where the first began.
    EXPECT_EQ(marquee->frontLB()->frame().x(), 0);
    EXPECT_EQ(marquee->behindLB()->frame().x(), width + 25);
    EXPECT_FALSE(marquee->behindLB()->isHidden());
    EXPECT_DOUBLE_EQ(marquee->backScrollView()->contentOffset().x, width + 25);
    // Linear: a quarter of the way after a quarter of the time, in the second pass too.
    frames(pass / 4);
    EXPECT_NEAR(shownOffset(*marquee), (width + 25) / 4, 1e-6);
    frames(pass * 3 / 4);
    idle();
    frames(pass / 2);
    EXPECT_NEAR(shownOffset(*marquee), (width + 25) / 2, 1e-6);
    kit::RunLoop::main().discardPending();
  }
}

TEST_F(MarqueeTest, TextThatFitsStandsStillInTheMiddle) {
  auto marquee = CustomMarqueeLabel::make(kit::Rect(10, 0, 120, 30));
  marquee->setText(kShort);
  EXPECT_FALSE(marquee->permitScrolling());
  EXPECT_TRUE(marquee->behindLB()->isHidden());
  EXPECT_DOUBLE_EQ(marquee->frontLB()->center().x, 60);
  EXPECT_FALSE(marquee->backScrollView()->layer()->hasAnimations());
  advance(5);
  EXPECT_EQ(shownOffset(*marquee), 0);
  // Wider text starts at once.
  marquee->setText(kLong);
  EXPECT_TRUE(marquee->backScrollView()->layer()->hasAnimations());
  // And narrow again: the pass ends and no other starts.
  frames(0.5);
  marquee->setText(kShort);
  idle();
  EXPECT_FALSE(marquee->permitScrolling());
  EXPECT_FALSE(marquee->backScrollView()->layer()->hasAnimations());
  EXPECT_EQ(marquee->backScrollView()->contentOffset().x, 0);
}

TEST_F(MarqueeTest, EndingAPassByItsAnimationsStartsOneFromTheBeginning) {
  auto marquee = CustomMarqueeLabel::make(kit::Rect(0, 0, 120, 30));
  marquee->setText(kLong);
  const double width = marquee->frontLB()->frame().width();
  const double pass = marquee->passDuration();
  frames(pass / 2);
  ASSERT_NEAR(shownOffset(*marquee), (width + 25) / 2, 1e-6);

  // The same text: the pass starts again from 0; the labels are not laid out again.
  marquee->behindLB()->setFrame(kit::Rect(width + 25, 0, 10, 30));  // a mark a new layout would undo
  marquee->setText(kLong);
  idle();
  EXPECT_NEAR(shownOffset(*marquee), 0, 1e-6);
  EXPECT_EQ(marquee->behindLB()->frame().width(), 10);
  frames(pass / 4);
  EXPECT_NEAR(shownOffset(*marquee), (width + 25) / 4, 1e-6);

  // Without the comparison the labels are laid out again.
  marquee->setTextCompare(kLong, false);
  idle();
  EXPECT_EQ(marquee->behindLB()->frame().width(), width);
  EXPECT_NEAR(shownOffset(*marquee), 0, 1e-6);

  // A new speed ends the pass and the next one takes the new time.
  marquee->setSpeed(100);
  idle();
  EXPECT_DOUBLE_EQ(marquee->passDuration(), width / 100);
  frames(width / 100 / 2);
  EXPECT_NEAR(shownOffset(*marquee), (width + 25) / 2, 1e-6);

  // Scrolling switched off: the pass runs to its end and none follows.
  marquee->setPermitScrolling(false);
  frames(width / 100 / 2);
  idle();
  frames(0.5);
  EXPECT_FALSE(marquee->backScrollView()->layer()->hasAnimations());
}

TEST_F(MarqueeTest, OnlyTheNewestPassGoesOnWhenOneTurnEndsAPassAndStartsAnother) {
  const QString kOther = QStringLiteral("签到领智慧豆,连续签到七天再送流量券一张,快来参加");
  struct Case {
    const char* name;
    std::function<void(CustomMarqueeLabel&)> turn;
    QString shown;
  };
  const Case cases[] = {
      {"short text, then other long text",
       [&](CustomMarqueeLabel& marquee) {
         marquee.setText(kShort);
         marquee.setText(kOther);
       },
       kOther},
      {"scrolling off and on again",
       [](CustomMarqueeLabel& marquee) {
         marquee.setPermitScrolling(false);
         marquee.setPermitScrolling(true);
       },
       kLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto marquee = CustomMarqueeLabel::make(kit::Rect(0, 0, 120, 30));
    marquee->setText(kLong);
    frames(marquee->passDuration() / 2);
    c.turn(*marquee);
    ASSERT_TRUE(goesQuiet(*marquee)) << "two chains of passes cancel each other without end";
    idle();
    // One pass runs, from the beginning of the text shown.
    EXPECT_EQ(marquee->text(), c.shown);
    const double width = marquee->frontLB()->frame().width();
    const double pass = marquee->passDuration();
    EXPECT_NEAR(shownOffset(*marquee), 0, 1e-6);
    frames(pass / 4);
    EXPECT_NEAR(shownOffset(*marquee), (width + 25) / 4, 1e-6);
    // And the next one follows it as always.
    frames(pass * 3 / 4);
    idle();
    frames(pass / 2);
    EXPECT_NEAR(shownOffset(*marquee), (width + 25) / 2, 1e-6);
    kit::RunLoop::main().discardPending();
  }
}

// A pass ended by a text that fits, with scrolling allowed before its end is delivered: the text
// that fits stands still in the middle; no pass of it starts.
TEST_F(MarqueeTest, TextThatFitsNeverScrollsWhateverEndedThePassBefore) {
  struct Case {
    const char* name;
    std::function<void(CustomMarqueeLabel&)> turn;
  };
  const Case cases[] = {
      {"short text, then scrolling allowed",
       [](CustomMarqueeLabel& marquee) {
         marquee.setText(kShort);
         marquee.setPermitScrolling(true);
       }},
      {"scrolling off, short text, scrolling on",
       [](CustomMarqueeLabel& marquee) {
         marquee.setPermitScrolling(false);
         marquee.setText(kShort);
         marquee.setPermitScrolling(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto marquee = CustomMarqueeLabel::make(kit::Rect(10, 0, 120, 30));
    marquee->setText(kLong);
    frames(marquee->passDuration() / 2);
    c.turn(*marquee);
    ASSERT_TRUE(goesQuiet(*marquee)) << "passes of the short text follow each other without end";
    idle();
    frames(2);
    idle();
    EXPECT_FALSE(marquee->backScrollView()->layer()->hasAnimations());
    EXPECT_EQ(shownOffset(*marquee), 0);
    EXPECT_DOUBLE_EQ(marquee->frontLB()->center().x, 60);
    EXPECT_TRUE(marquee->behindLB()->isHidden());
    EXPECT_FALSE(marquee->permitScrolling());
    // Wider text set again scrolls as always.
    marquee->setText(kLong);
    EXPECT_TRUE(marquee->backScrollView()->layer()->hasAnimations());
    kit::RunLoop::main().discardPending();
  }
}

TEST_F(MarqueeTest, FontsAndColoursGoToBothCopies) {
  auto marquee = CustomMarqueeLabel::make(kit::Rect(0, 0, 120, 30));
  marquee->setText(kLong);
  const double before = marquee->frontLB()->frame().width();
  // A new font alone does not resize the copies.
  marquee->setTextColorFont(kit::Color::yellowColor(), kit::Font::systemFont(30));
  EXPECT_EQ(marquee->frontLB()->frame().width(), before);
  EXPECT_EQ(marquee->behindLB()->font().pointSize(), 30);
  EXPECT_EQ(marquee->behindLB()->textColor(), kit::Color::yellowColor());
  // A font size does, in "Helvetica".
  marquee->setFontSize(30);
  EXPECT_EQ(marquee->frontLB()->font().fontName(), QStringLiteral("Helvetica"));
  EXPECT_GT(marquee->frontLB()->frame().width(), before);
  marquee->setTextColorBackColor(kit::Color::greenColor(), kit::Color::blackColor());
  EXPECT_EQ(marquee->frontLB()->textColor(), kit::Color::greenColor());
  EXPECT_EQ(marquee->backgroundColor(), kit::Color::blackColor());
  kit::RunLoop::main().discardPending();
}

TEST(ImageLabel, MakesRoomForItsTailImage) {
  auto label = std::make_shared<ImageLabel>(kit::Rect(5, 6, 200, 30));
  label->setText(QStringLiteral("流量"));
  const kit::Size text = label->kit::Label::sizeThatFits(kit::Size());
  EXPECT_EQ(label->sizeThatFits(kit::Size()), text);
  label->setTailImage(square(16));
  EXPECT_EQ(label->sizeThatFits(kit::Size()).width, text.width + 20);
  EXPECT_EQ(label->intrinsicContentSize().width, text.width + 20);
  // A quarter of the image's width after the text.
  EXPECT_EQ(label->tailImageView()->frame().x(), double(float(text.width + 4)));
  label->sizeToFit();
  EXPECT_EQ(label->frame().width(), label->tailImageView()->frame().maxX() + 2);
  EXPECT_EQ(label->frame().origin, kit::Point(5, 6));
  // A second image replaces the first in the same view, sized to it.
  const auto view = label->tailImageView();
  label->setTailImage(square(10));
  EXPECT_EQ(label->tailImageView(), view);
  EXPECT_EQ(view->frame().size, kit::Size(10, 10));
}

TEST(ImageLabel, TheTailImageFollowsATextSetThroughAPlainLabel) {
  auto label = std::make_shared<ImageLabel>(kit::Rect(0, 0, 300, 30));
  label->setText(QStringLiteral("流量"));
  label->setTailImage(square(16));
  const double shortX = label->tailImageView()->frame().x();
  // As code that only knows labels sets it.
  kit::Label& plain = *label;
  plain.setText(QStringLiteral("本月流量已用 312M"));
  const double longX = label->tailImageView()->frame().x();
  EXPECT_GT(longX, shortX);
  EXPECT_EQ(longX, double(float(label->kit::Label::sizeThatFits(kit::Size(10000, 30)).width + 4)));
  plain.setAttributedText(kit::AttributedString(QStringLiteral("流")));
  EXPECT_LT(label->tailImageView()->frame().x(), shortX);
}

TEST(ImageLabel, PlacesTheImageByItsAlignment) {
  const double h = 30, image = 16;
  auto probe = std::make_shared<ImageLabel>(kit::Rect(0, 0, 200, h));
  probe->setText(QStringLiteral("流量"));
  const kit::Size text = probe->kit::Label::sizeThatFits(kit::Size(10000, h));
  struct Case {
    std::uint64_t alignment;
    double x, y;
  };
  const double after = text.width + 4;
  const Case cases[] = {
      {0, after, 0},
      {1, after, (h - image) / 2},
      {2, after, 14},
      {3, after, (h - text.height) / 2},
      {4, after, (h + text.height) / 2 - image},
      {5, (text.width + 200) / 2 + 4, (h - image) / 2},
      {9, after, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    auto label = std::make_shared<ImageLabel>(kit::Rect(0, 0, 200, h));
    label->setText(QStringLiteral("流量"));
    label->setTailImageAlignment(c.alignment);
    label->setTailImage(square(image));
    EXPECT_EQ(label->tailImageView()->frame().origin, kit::Point(double(float(c.x)), double(float(c.y))));
  }
  // Alignment changes wait for the next placing; an interface file's label starts at the top.
  auto label = ImageLabel::fromInterfaceFile(kit::Rect(0, 0, 200, h));
  EXPECT_EQ(label->tailImageAlignment(), 0u);
  label->setTailImage(square(image));
  label->setTailImageAlignment(2);
  EXPECT_EQ(label->tailImageView()->frame().y(), 0);
  label->layoutImage();
  EXPECT_EQ(label->tailImageView()->frame().y(), 14);
}

}  // namespace
