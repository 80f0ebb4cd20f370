// The tag view: where chips go (the wrap rule at its exact boundary), duplicates, colour turns,
// the add button, the wobbling delete mode and relayout after deletions; the capsule tag label.

#include "ui/TagView.h"

#include <QStringList>

#include <gtest/gtest.h>

#include "Categories/UIView_Common.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/ui/ComponentTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/DLTagItemView.h"
#include "ui/TagItemView.h"

using namespace UIView_Common;

namespace {

// What the tag view told its delegate, in order.
class Recorder : public TagViewDelegatge {
public:
  // Each delegate call appends one line such as "pressed 1", so tests compare whole sequences,
  // order included.
  QStringList events;
  void tagItemPressedInTagView(TagView&, long index) override { events << QStringLiteral("pressed %1").arg(index); }
  void tagViewAddPressed() override { events << QStringLiteral("add"); }
  void TagViewDelegateFinishedbyIndex(long index) override { events << QStringLiteral("deleted %1").arg(index); }
  void TagViewDelegateFinished() override { events << QStringLiteral("finished"); }
};

// Three colour sets that differ in every colour, so a chip given the wrong turn shows up in any of
// its three checks.
std::vector<TagColorSet> threeSets() {
  return {{kit::Color::fromRGBA(1, 0, 0), kit::Color::fromRGBA(0.5, 0, 0), kit::Color::fromRGBA(0.49, 0, 0)},
          {kit::Color::fromRGBA(0, 1, 0), kit::Color::fromRGBA(0, 0.5, 0), kit::Color::fromRGBA(0.27, 0, 0)},
          {kit::Color::fromRGBA(0, 0, 1), kit::Color::fromRGBA(0, 0, 0.5), kit::Color::fromRGBA(0.9, 0, 0)}};
}

// The width a chip takes for a title (as the tag view would make it).
double chipWidth(const QString& title, bool longPress = false) {
  auto chip = TagItemView::make(kit::Rect(0, 0, 50, 27));
  chip->setPermitLongPress(longPress);
  chip->setTitle(title, threeSets()[0]);
  return width(*chip);
}

class TagViewTest : public flowtest::VirtualClockTest {
protected:
  // The view keeps x 20, y 30 and the given width, and the height of 100 is replaced by the
  // content's height; every view shares the fixture's recorder.
  std::shared_ptr<TagView> tags(double width, bool addBtn = false, bool longPress = false) {
    auto view = TagView::make(kit::Rect(20, 30, width, 100), threeSets(), addBtn, longPress);
    view->setDelegate(recorder);
    return view;
  }
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(TagViewTest, AChipThatFitsExactlyStaysOnTheRowAndOnePointMoreWraps) {
  const QString a = QStringLiteral("流量"), b = QStringLiteral("智慧豆兑换");
  const double wa = chipWidth(a), wb = chipWidth(b);
  ASSERT_GT(wa, 2);
  struct Case {
    const char* name;
    double viewWidth;
    kit::Rect second;
    double height;
  };
  // Left margin 10, first chip, 10-point gap, second chip: no right margin is counted, so a view
  // of exactly this width still fits both.
  const double exact = 10 + wa + 10 + wb;
  // Rows are 27 high starting at y 5 with 5 points between them, so one row gives 5 + 27 + 5 = 37
  // and two rows give 37 + 27 + 5 = 69, with the second row at y 37.
  const Case cases[] = {
      {"exactly the remaining space", exact, kit::Rect(10 + wa + 10, 5, wb, 27), 37},
      {"one point short", exact - 1, kit::Rect(10, 37, wb, 27), 69},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = tags(c.viewWidth);
    view->setTagItems({a, b}, false);
    ASSERT_EQ(view->tagItems().size(), 2u);
    EXPECT_EQ(view->tagItems()[0]->frame(), kit::Rect(10, 5, wa, 27));
    EXPECT_EQ(view->tagItems()[1]->frame(), c.second);
    // The view keeps its left, top and width; its height follows the content.
    EXPECT_EQ(view->frame(), kit::Rect(20, 30, c.viewWidth, c.height));
  }
}

TEST_F(TagViewTest, DuplicatesAreIgnoredAndColoursGoInTurn) {
  auto view = tags(600, true);
  view->setTagItems({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("二"),
                     QStringLiteral("四"), QStringLiteral("五")},
                    false);
  // The second "二" is dropped, and the later titles keep their order.
  EXPECT_EQ(view->tagTitles(), (QStringList{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                            QStringLiteral("四"), QStringLiteral("五")}));
  // Five chips and the add button, which is last and takes no colour turn.
  ASSERT_EQ(view->tagItems().size(), 6u);
  EXPECT_EQ(view->tagItems().back(), view->addButton());
  // Colours go round by chip position among the distinct titles: five chips with three sets use 0,
  // 1, 2, 0, 1.
  const int expectedSet[] = {0, 1, 2, 0, 1};
  for (int i = 0; i < 5; ++i) {
    const auto chip = std::dynamic_pointer_cast<TagItemView>(view->tagItems()[size_t(i)]);
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->titleLabel()->backgroundColor(), threeSets()[size_t(expectedSet[i])].back) << i;
    EXPECT_EQ(chip->titleLabel()->layer()->borderColor(), threeSets()[size_t(expectedSet[i])].border) << i;
    EXPECT_EQ(chip->titleLabel()->layer()->borderWidth(), 0.5);
    EXPECT_EQ(chip->titleLabel()->textColor(), threeSets()[size_t(expectedSet[i])].text) << i;
  }
  const double height = UIView_Common::height(*view);
  // Adding a title that is already shown adds no chip and does not change the height.
  view->setTagItem(QStringLiteral("三"), true);
  EXPECT_EQ(view->tagItems().size(), 6u);
  EXPECT_EQ(UIView_Common::height(*view), height);
}

TEST_F(TagViewTest, TheAddButtonShowsAloneAndThenFollowsTheLastChip) {
  auto view = tags(200, true);
  // The add button is made with the view but is only added once a list is set.
  EXPECT_EQ(view->addButton()->superview(), nullptr);  // made, not shown yet
  view->setTagItems({}, false);
  EXPECT_EQ(view->addButton()->superview(), view);
  // With no chips, the 73 by 27 button takes the first slot at (10, 5), and the view is one row
  // high.
  EXPECT_EQ(view->addButton()->frame(), kit::Rect(10, 5, 73, 27));
  EXPECT_EQ(UIView_Common::height(*view), 37);

  // A chip that leaves no room for the button pushes it to the next row.
  const QString title = QStringLiteral("每日签到");
  const double w = chipWidth(title);
  view->setTagItem(title, false);
  const double next = 10 + w + 10;
  // Both outcomes are worked out from the measured width, so the check holds for any font: the
  // button wraps only when its right edge would pass 200, and exactly 200 still fits.
  const kit::Rect expected = next + 73 > 200 ? kit::Rect(10, 37, 73, 27) : kit::Rect(next, 5, 73, 27);
  EXPECT_EQ(view->addButton()->frame(), expected);
  // The height is the button's bottom plus the 5-point bottom margin.
  EXPECT_EQ(UIView_Common::height(*view), bottom(*view->addButton()) + 5);

  view->addBtn();
  EXPECT_EQ(recorder->events, QStringList{QStringLiteral("add")});

  // Reset: nothing shown, a fresh button waiting.
  const auto old = view->addButton();
  // reset removes every subview and makes a new add button, which is then the only entry in
  // tagItems.
  view->reset();
  EXPECT_TRUE(view->subviews().empty());
  EXPECT_TRUE(view->tagTitles().isEmpty());
  ASSERT_EQ(view->tagItems().size(), 1u);
  EXPECT_NE(view->addButton(), old);
}

TEST_F(TagViewTest, DeletingRelaysOutWhatFollows) {
  // Four chips of two characters with delete room on a view exactly two chips wide: rows of two.
  const double cw = chipWidth(QStringLiteral("流量"), true);
  // Two chips with delete room plus the left margin and one gap fill the view exactly, so four
  // chips make two rows.
  const double width = 10 + cw + 10 + cw;
  const QStringList titles = {QStringLiteral("流量"), QStringLiteral("话费"), QStringLiteral("积分"),
                              QStringLiteral("红包")};
  struct Case {
    const char* name;
    long deleteIndex;
    QStringList events;
    QStringList titlesLeft;
    std::vector<kit::Point> origins;  // of the chips left
    double height;
  };
  // When a deletion relays out the chips after it, the second row moves to y 42 and the height to
  // 74, 5 points more than the first layout; deleting the last chip moves nothing and sends no
  // "finished".
  const Case cases[] = {
      {"the second: the third moves up, the fourth wraps 10 points lower",
       1,
       {QStringLiteral("deleted 1"), QStringLiteral("finished")},
       {titles[0], titles[2], titles[3]},
       {{10, 5}, {10 + cw + 10, 5}, {10, 42}},
       74},
      {"the first: everything moves back one place",
       0,
       {QStringLiteral("deleted 0"), QStringLiteral("finished")},
       {titles[1], titles[2], titles[3]},
       {{10, 5}, {10 + cw + 10, 5}, {10, 42}},
       74},
      {"the last: nothing moves, the height stays",
       3,
       {QStringLiteral("deleted 3")},
       {titles[0], titles[1], titles[2]},
       {{10, 5}, {10 + cw + 10, 5}, {10, 37}},
       69},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder->events.clear();
    auto view = tags(width, false, true);
    view->setTagItems(titles, false);
    // These preconditions pin the layout before deleting: two chips per row, second row at y 37,
    // height 69.
    ASSERT_EQ(view->tagItems()[1]->frame().origin, kit::Point(10 + cw + 10, 5));
    ASSERT_EQ(view->tagItems()[2]->frame().origin, kit::Point(10, 37));
    ASSERT_EQ(UIView_Common::height(*view), 69);
    const auto doomed = std::dynamic_pointer_cast<TagItemView>(view->tagItems()[size_t(c.deleteIndex)]);
    // The deletion starts from the chip itself, as its delete badge would start it.
    doomed->deleteItem();
    EXPECT_EQ(doomed->superview(), nullptr);
    EXPECT_EQ(recorder->events, c.events);
    EXPECT_EQ(view->tagTitles(), c.titlesLeft);
    ASSERT_EQ(view->tagItems().size(), c.origins.size());
    for (size_t i = 0; i < c.origins.size(); ++i) EXPECT_EQ(view->tagItems()[i]->frame().origin, c.origins[i]) << i;
    EXPECT_EQ(UIView_Common::height(*view), c.height);
  }
}

TEST_F(TagViewTest, ChipsWobbleTogetherAndReportTaps) {
  componenttest::Stage stage;
  auto view = TagView::make(kit::Rect(0, 100, 375, 100), threeSets(), false, true);
  view->setDelegate(recorder);
  stage.view()->addSubview(view);
  view->setTagItems({QStringLiteral("流量"), QStringLiteral("话费"), QStringLiteral("积分")}, false);
  // Lets layout run so the chips have frames for the taps.
  stage.driver.idle();
  auto chip = [&](size_t i) { return std::dynamic_pointer_cast<TagItemView>(view->tagItems()[i]); };

  // A tap on a chip reports its index.
  ASSERT_TRUE(stage.driver.tap(*chip(1)));
  EXPECT_EQ(recorder->events, QStringList{QStringLiteral("pressed 1")});

  // A long press (as a chip would report it) sets every chip wobbling with its badge shown.
  view->tagItemViewLongPressed(*chip(0), true);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(chip(i)->shaked());
    EXPECT_TRUE(chip(i)->layer()->animationForKey(QStringLiteral("shakeAnimation")));
    EXPECT_FALSE(chip(i)->deleteSegment()->isHidden());
  }
  // A tap on a wobbling chip stops them all and is no press.
  recorder->events.clear();
  // The tap lands on the label of a wobbling chip: it stops the wobble on every chip and reports
  // no press.
  ASSERT_TRUE(stage.driver.tap(*chip(2)->titleLabel()));
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(chip(i)->shaked());
    EXPECT_FALSE(chip(i)->layer()->animationForKey(QStringLiteral("shakeAnimation")));
    EXPECT_TRUE(chip(i)->deleteSegment()->isHidden());
  }
  EXPECT_TRUE(recorder->events.isEmpty());

  // So does a tap on the view outside the chips.
  view->tagItemViewLongPressed(*chip(0), true);
  // The point is inside the view, which spans y 100 to 137 for one row, and to the right of the
  // last chip.
  stage.driver.tapAt(kit::Point(370, 115));  // inside the view (100 to 137 high), right of the chips
  EXPECT_FALSE(chip(0)->shaked());

  // The badge of a wobbling chip deletes it.
  view->tagItemViewLongPressed(*chip(0), true);
  // A tap on the badge of a wobbling chip deletes it, and the view reports the deletion and then
  // "finished".
  ASSERT_TRUE(stage.driver.tap(*chip(0)->deleteButton()));
  EXPECT_EQ(recorder->events, (QStringList{QStringLiteral("deleted 0"), QStringLiteral("finished")}));
  EXPECT_EQ(view->tagTitles(), (QStringList{QStringLiteral("话费"), QStringLiteral("积分")}));
}

TEST_F(TagViewTest, DeleteBadgesFollowTheTextColour) {
  struct Case {
    double red;
    const char* image;
  };
  // By the red byte: 125 to 127 the first pair, 69 to 71 the second; a red between bytes counts
  // by the byte it is stored as (0.28 is byte 71).
  const Case cases[] = {{126 / 255.0, "del1.png"}, {71 / 255.0, "del2.png"},  {90 / 255.0, "del3.png"},
                        {125 / 255.0, "del1.png"}, {127 / 255.0, "del1.png"}, {124 / 255.0, "del3.png"},
                        {128 / 255.0, "del3.png"}, {69 / 255.0, "del2.png"},  {68 / 255.0, "del3.png"},
                        {72 / 255.0, "del3.png"},  {0.28, "del2.png"},        {0.4995, "del1.png"}};
  for (const Case& c : cases) {
    auto chip = TagItemView::make(kit::Rect(0, 0, 50, 27));
    chip->setPermitLongPress(true);
    chip->setTitle(QStringLiteral("标签"),
                   {kit::Color::whiteColor(), kit::Color::grayColor(), kit::Color::fromRGBA(c.red, 0.3, 0.3)});
    ASSERT_TRUE(chip->deleteButton());
    // The image is checked by name and for being non-empty, so a badge whose image file failed to
    // load still fails the test.
    EXPECT_EQ(chip->deleteButton()->imageForState(kit::Normal)->name(), QString::fromLatin1(c.image));
    EXPECT_FALSE(chip->deleteButton()->imageForState(kit::Normal)->isNull());
    // The badge is hidden until the chip wobbles.
    EXPECT_TRUE(chip->deleteSegment()->isHidden());
    // The chip's height is left as it was.
    EXPECT_EQ(UIView_Common::height(*chip), 27);
  }
}

// What a chip told its delegate, in order.
class ChipRecorder : public TagItemViewDelegate {
public:
  QStringList events;
  void tagItemViewPressed(TagItemView&) override { events << QStringLiteral("pressed"); }
  // A long press that starts wobbling is recorded as "wobble", one that stops it as "still".
  void tagItemViewLongPressed(TagItemView&, bool toShake) override {
    events << (toShake ? QStringLiteral("wobble") : QStringLiteral("still"));
  }
  void tagItemViewDeleteBtnPressed(TagItemView&) override { events << QStringLiteral("delete"); }
};

// The chip on its own, as its gestures reach it (no tag view starts or stops the wobble).
TEST_F(TagViewTest, AChipsLongPressEntersWobbleModeOnceAndTheNextTapOnlyLeavesIt) {
  struct Case {
    bool permitLongPress;
    QStringList afterTwoLongPresses;
    QStringList afterTwoTaps;
  };
  // With long press allowed: a second long press while wobbling reports nothing, the first tap
  // only leaves wobble mode ("still"), and the second tap is a press. Without it: long presses do
  // nothing and both taps are presses.
  const Case cases[] = {
      {true,
       {QStringLiteral("wobble")},
       {QStringLiteral("wobble"), QStringLiteral("still"), QStringLiteral("pressed")}},
      {false, {}, {QStringLiteral("pressed"), QStringLiteral("pressed")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.permitLongPress);
    componenttest::Stage stage;
    auto chip = TagItemView::make(kit::Rect(0, 0, 50, 27));
    chip->setPermitLongPress(c.permitLongPress);
    chip->setTitle(QStringLiteral("流量"), threeSets()[0]);
    // The frame is resized to the chip's own width, so the tap lands on the label.
    chip->setFrame(kit::Rect(40, 100, width(*chip), 27));
    auto chipRecorder = std::make_shared<ChipRecorder>();
    chip->setDelegate(chipRecorder);
    stage.view()->addSubview(chip);
    stage.driver.idle();

    // The long press handler is called directly with no gesture object.
    chip->longPress(nullptr);
    EXPECT_EQ(chip->shaked(), c.permitLongPress);
    chip->longPress(nullptr);
    EXPECT_EQ(chipRecorder->events, c.afterTwoLongPresses) << "a chip in wobble mode reports no second long press";
    ASSERT_TRUE(stage.driver.tap(*chip->titleLabel()));
    EXPECT_FALSE(chip->shaked());
    ASSERT_TRUE(stage.driver.tap(*chip->titleLabel()));
    EXPECT_EQ(chipRecorder->events, c.afterTwoTaps);
  }
}

TEST(TagItemView, TheTitleLabelIsTheBorderedChipAndTheDeleteSegmentMatchesIt) {
  const TagColorSet colors = threeSets()[1];
  for (const bool permit : {false, true}) {
    SCOPED_TRACE(permit);
    auto chip = TagItemView::make(kit::Rect(0, 0, 50, 27));
    chip->setPermitLongPress(permit);
    chip->setTitle(QStringLiteral("话费"), colors);
    const auto& title = chip->titleLabel();
    EXPECT_EQ(title->backgroundColor(), colors.back);
    EXPECT_EQ(title->layer()->borderColor(), colors.border);
    EXPECT_EQ(title->layer()->borderWidth(), 0.5);
    EXPECT_EQ(title->textColor(), colors.text);
    EXPECT_EQ(title->frame().height(), 27);
    // The chip itself draws nothing around the label.
    EXPECT_EQ(chip->layer()->borderWidth(), 0);
    // The chip has either no background colour or a fully transparent one.
    EXPECT_TRUE(!chip->backgroundColor() || chip->backgroundColor()->alpha() == 0);
    if (!permit) {
      // Without long press there is no delete segment at all, and the chip is exactly as wide as
      // its label.
      EXPECT_FALSE(chip->deleteSegment());
      EXPECT_EQ(width(*chip), title->frame().width());
      continue;
    }
    const auto& segment = chip->deleteSegment();
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->superview(), chip);
    // The segment sits right after the label, 23 points wide and as tall as the label, with the
    // same colours, so label and segment read as one chip.
    EXPECT_EQ(segment->frame(), kit::Rect(title->frame().maxX(), title->frame().y(), 23, title->frame().height()));
    EXPECT_EQ(segment->backgroundColor(), colors.back);
    EXPECT_EQ(segment->layer()->borderColor(), colors.border);
    EXPECT_EQ(segment->layer()->borderWidth(), 0.5);
    EXPECT_TRUE(segment->isUserInteractionEnabled());
    EXPECT_EQ(chip->deleteButton()->superview(), segment);
    // The delete button fills the segment, so any tap on the segment reaches it.
    EXPECT_EQ(chip->deleteButton()->frame(), segment->bounds());
    EXPECT_EQ(width(*chip), title->frame().width() + 23);
  }
}

TEST(DLTagItemView, IsACapsuleAroundItsText) {
  auto tag = std::make_shared<DLTagItemView>(kit::Rect(0, 0, 10, 10));
  tag->setText(QStringLiteral("热门"));
  tag->setTextColor(kit::Color::redColor());
  // Calls the base label's sizeThatFits to get the bare text size, which the capsule's own sizes
  // are checked against.
  const kit::Size text = tag->kit::Label::sizeThatFits(kit::Size());
  // The capsule adds 10 points of width and 2 of height to the text, in both the fitted and the
  // intrinsic size.
  EXPECT_EQ(tag->sizeThatFits(kit::Size()), kit::Size(text.width + 10, text.height + 2));
  EXPECT_EQ(tag->intrinsicContentSize(), kit::Size(text.width + 10, text.height + 2));
  tag->sizeToFit();
  tag->layoutIfNeeded();
  // After sizing and layout, the corner radius is half the height, which rounds the ends into a
  // capsule.
  EXPECT_EQ(tag->layer()->cornerRadius(), (text.height + 2) / 2);
  EXPECT_TRUE(tag->clipsToBounds());
  EXPECT_EQ(tag->textAlignment(), kit::TextAlignment::Center);
  EXPECT_EQ(tag->layer()->borderWidth(), 1.0);
  // The border took the text colour at creation (black) and does not follow it.
  EXPECT_EQ(tag->layer()->borderColor(), kit::Color::blackColor());
  tag->setBorderColor(kit::Color::blueColor());
  EXPECT_EQ(tag->layer()->borderColor(), kit::Color::blueColor());
  tag->setTextColor(kit::Color::greenColor());
  EXPECT_EQ(tag->layer()->borderColor(), kit::Color::blueColor());
}

}  // namespace
