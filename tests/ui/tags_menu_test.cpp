// The wrapping tag labels (rows, margins, the size they report, taps) and the pull-down menu
// (its frame for titles and a point, rows, choosing and closing).

#include <gtest/gtest.h>

#include "platform/graphics/TextMeasure.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockTest.h"
#include "tests/ui/ComponentTestSupport.h"
#include "ui/DLTagItemView.h"
#include "ui/DLTagsView.h"
#include "ui/PullDownMenuView.h"

namespace {

std::vector<std::shared_ptr<DLTagItemView>> tagLabels(const kit::View& view) {
  std::vector<std::shared_ptr<DLTagItemView>> found;
  for (const auto& subview : view.subviews()) {
    if (auto tag = std::dynamic_pointer_cast<DLTagItemView>(subview)) found.push_back(tag);
  }
  return found;
}

// Returns a tags view whose frame stays 300 by 200 whatever the width passed, since the width only
// becomes the preferred wrap width; the 10-point margins on every side and the 8-point gaps set
// here are where the 10s and 8s in the expected frames below come from.
std::shared_ptr<DLTagsView> tagsView(double width) {
  auto view = std::make_shared<DLTagsView>(kit::Rect(0, 0, 300, 200));
  view->setTagFont(kit::Font::systemFont(14));
  view->setTagColor(kit::Color::fromRGBA(0.2, 0.4, 0.8));
  view->setMargin(kit::EdgeInsets(10, 10, 10, 10));
  view->setItemSpace(kit::Point(8, 8));
  view->setPreferredMaxLayoutWidth(width);
  return view;
}

TEST(DLTagsView, LaysTagsInRowsThatWrapAtThePreferredWidth) {
  auto view = tagsView(300);
  view->setTags({QStringLiteral("流量"), QStringLiteral("智慧豆"), QStringLiteral("签到")});
  const auto tags = tagLabels(*view);
  ASSERT_EQ(tags.size(), 3u);
  // Sized as the capsule label sizes itself: its text plus 10 wide and 2 high.
  for (const auto& tag : tags) EXPECT_EQ(tag->frame().size, tag->sizeThatFits(kit::Size()));
  // The first tag starts at the top-left margin corner, and each later tag on the row starts 8
  // points after the previous one's right edge.
  EXPECT_EQ(tags[0]->frame().origin, kit::Point(10, 10));
  EXPECT_DOUBLE_EQ(tags[1]->frame().x(), tags[0]->frame().maxX() + 8);
  EXPECT_DOUBLE_EQ(tags[2]->frame().x(), tags[1]->frame().maxX() + 8);
  // The reported size is the last tag's right edge plus the 10-point right margin, and the row's
  // bottom plus the 10-point bottom margin; with one row the first tag's bottom serves as the
  // row's bottom.
  EXPECT_EQ(view->intrinsicContentSize(), kit::Size(tags[2]->frame().maxX() + 10, tags[0]->frame().maxY() + 10));
  // The proposed size is ignored: even a 1 by 1 proposal gets back the full intrinsic size.
  EXPECT_EQ(view->sizeThatFits(kit::Size(1, 1)), view->intrinsicContentSize());

  // A width that leaves room for the first two only sends the third to a new row.
  auto narrow = tagsView(tags[1]->frame().maxX() + 10);
  narrow->setTags({QStringLiteral("流量"), QStringLiteral("智慧豆"), QStringLiteral("签到")});
  const auto wrapped = tagLabels(*narrow);
  // A width equal to the second tag's right edge plus the margin is exactly enough, so the second
  // tag stays on the first row.
  EXPECT_EQ(wrapped[1]->frame().y(), 10);
  // The wrapped tag returns to the left margin, one row height plus the 8-point vertical gap below
  // the first row.
  EXPECT_EQ(wrapped[2]->frame().origin, kit::Point(10, 10 + wrapped[2]->frame().height() + 8));
  // The width comes from the widest row, here the first two tags, plus the right margin, not from
  // the preferred width.
  EXPECT_DOUBLE_EQ(narrow->intrinsicContentSize().width, wrapped[1]->frame().maxX() + 10);
  EXPECT_DOUBLE_EQ(narrow->intrinsicContentSize().height, wrapped[2]->frame().maxY() + 10);
}

TEST(DLTagsView, WithoutAPreferredWidthEveryTagTakesARowAndTheFirstRowStaysEmpty) {
  auto view = tagsView(0);
  view->setTags({QStringLiteral("a"), QStringLiteral("b")});
  const auto tags = tagLabels(*view);
  ASSERT_EQ(tags.size(), 2u);
  // With a preferred width of 0 even the first tag does not fit, so it already goes one row down;
  // with a row height of 20, for example, the tags would land at y 38 and y 66.
  const double h = tags[0]->frame().height();
  EXPECT_EQ(tags[0]->frame().origin, kit::Point(10, 10 + h + 8));
  EXPECT_EQ(tags[1]->frame().origin, kit::Point(10, 10 + 2 * (h + 8)));
}

TEST(DLTagsView, EachListRebuildsFromScratchAndAnEmptyListReportsNoSize) {
  auto view = tagsView(300);
  view->setBorderColor(kit::Color::fromRGBA(1, 0, 0));
  view->setTagBackgroundColor(kit::Color::whiteColor());
  view->setTags({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  const auto first = tagLabels(*view);
  ASSERT_EQ(first.size(), 3u);
  // Each label takes the border, background and text colours that were set on the view before the
  // list was given.
  EXPECT_EQ(first[0]->layer()->borderColor(), kit::Color::fromRGBA(1, 0, 0));
  EXPECT_EQ(first[0]->backgroundColor(), kit::Color::whiteColor());
  EXPECT_EQ(first[0]->textColor(), view->tagColor());
  view->setTags({QStringLiteral("d")});
  EXPECT_EQ(tagLabels(*view).size(), 1u);
  // Only one subview is left, so the labels of the earlier list are removed, not just hidden.
  EXPECT_EQ(view->subviews().size(), 1u);
  view->setTags({});
  EXPECT_TRUE(view->subviews().empty());
  // An empty list reports zero size, not the margins alone.
  EXPECT_EQ(view->intrinsicContentSize(), kit::Size(0, 0));
}

class TapRecorder : public DLTagsViewDelegate {
public:
  // Appends each reported index, so a test can check both which tags were tapped and in what
  // order.
  void DLTagsViewTapedAt(DLTagsView&, long index) override { taps.push_back(index); }
  std::vector<long> taps;
};

// Runs on a virtual clock, so advance() moves time forward without real waiting.
class DLTagsViewTaps : public flowtest::VirtualClockTest {};

TEST_F(DLTagsViewTaps, ATapReportsTheTagsIndexAndWithoutADelegateNothingHappens) {
  componenttest::Stage stage;
  auto view = tagsView(355);
  view->setFrame(kit::Rect(10, 80, 355, 200));
  stage.view()->addSubview(view);
  view->setTags({QStringLiteral("流量"), QStringLiteral("智慧豆"), QStringLiteral("签到有礼")});
  // Lets layout run, so the tags have frames before they are found and tapped by their text.
  stage.driver.idle();
  // Only the call's success is checked here; with no delegate set, the tap has no one to report
  // to.
  ASSERT_TRUE(stage.driver.tapText(QStringLiteral("签到有礼")));  // no delegate: nothing to tell
  auto recorder = std::make_shared<TapRecorder>();
  view->setDelegate(recorder);
  ASSERT_TRUE(stage.driver.tapText(QStringLiteral("签到有礼")));
  ASSERT_TRUE(stage.driver.tapText(QStringLiteral("流量")));
  // Advancing half a second before checking means a report that arrives a little after the tap is
  // still counted.
  stage.driver.advance(0.5);
  EXPECT_EQ(recorder->taps, (std::vector<long>{2, 0}));
}

// Measures a title in the 16-point system font used by the menu's rows (see the cell font check
// below), within a 300 by 100 box; the widest title drives the menu width.
double titleWidth(const QString& title) {
  kit::TextAttributes attributes;
  attributes.font = kit::Font::systemFont(16);
  return kit::text::boundingRect(title, kit::Size(300, 100), kit::UsesLineFragmentOrigin, attributes).width();
}

TEST(PullDownMenu, FrameFollowsTheTitlesTheIconsAndThePoint) {
  const QString a = QStringLiteral("扫一扫");
  const QString b = QStringLiteral("我的流量包明细");
  const double m = std::max(titleWidth(a), titleWidth(b));
  struct Case {
    const char* name;
    kit::Point point;
    QStringList images;
    double width;
    double x;
  };
  // With one image per title the menu is the widest title plus 45 plus 40 wide; otherwise it is
  // the widest title plus 10 plus 40.
  const double wide = m + 45 + 40;
  const double narrow = m + 10 + 40;
  // The menu is centred on the point, then moved left so its right edge is at most 315, and right
  // so its left edge is at least 5; for a 200-wide menu at x 300, centring would end it at 400, so
  // it starts at 115.
  const Case cases[] = {
      {"icons, near the right edge: pushed back to end at 315", {300, 64}, {"a", "b"}, wide, 315 - wide},
      {"icons, in the middle: centred on the point", {160, 64}, {"a", "b"}, wide, 160 - wide / 2},
      {"near the left edge: at least 5", {10, 64}, {"a", "b"}, wide, 5},
      {"images that do not pair with the titles: no icon room", {160, 64}, {"a"}, narrow, 160 - narrow / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto menu = PullDownMenuView::initWithPoint(c.point, {a, b}, c.images);
    EXPECT_DOUBLE_EQ(menu->frame().width(), c.width);
    EXPECT_DOUBLE_EQ(menu->frame().x(), c.x);
    // The menu's top edge is at the point's y, where the arrow's tip sits.
    EXPECT_DOUBLE_EQ(menu->frame().y(), c.point.y);
    // Each title takes a 44-point row, and 12 points more are added above the rows for the arrow.
    EXPECT_DOUBLE_EQ(menu->frame().height(), 2 * 44 + 12);
    // The table is inset 2 points at the left and right and starts 12 points down, below the
    // arrow; its height is 8 points more than the menu frame's height.
    EXPECT_EQ(menu->tableView()->frame(), kit::Rect(2, 12, c.width - 4, 2 * 44 + 12 + 8));
  }
  // No titles and no images: as many images as titles, so the padding with the icons' room.
  auto empty = PullDownMenuView::initWithPoint(kit::Point(100, 50), {}, {});
  // No titles and no images count as one image per title, so the width is 0 + 45 + 40 = 85,
  // centred on x 100 at 57.5, and the height is the 12-point arrow alone.
  EXPECT_EQ(empty->frame(), kit::Rect(100 - 85 / 2.0, 50, 85, 12));
  auto emptyWithAnImage = PullDownMenuView::initWithPoint(kit::Point(100, 50), {}, {QStringLiteral("a")});
  // One image against no titles gives the narrow form, 0 + 10 + 40 = 50 wide, so it starts at 100
  // - 25 = 75.
  EXPECT_EQ(emptyWithAnImage->frame(), kit::Rect(75, 50, 50, 12));
  EXPECT_EQ(empty->borderColor(), kit::Color::fromRGBA(200 / 255.0, 199 / 255.0, 204 / 255.0));
}

class PullDownMenuShown : public flowtest::VirtualClockTest {
protected:
  componenttest::Stage stage;
  std::vector<long> chosen;
  // Opens a menu anchored at (300, 64) and records every chosen index in the fixture; settle()
  // lets the opening animation finish before the test looks at the menu.
  std::shared_ptr<PullDownMenuView> show(const QStringList& titles, const QStringList& images = {}) {
    auto menu = PullDownMenuView::initWithPoint(kit::Point(300, 64), titles, images);
    menu->setSelectRowAtIndex([this](long index) { chosen.push_back(index); });
    menu->show();
    stage.driver.settle();
    return menu;
  }
};

TEST_F(PullDownMenuShown, GrowsOutOfTheArrowAndListsOneRowPerTitle) {
  auto menu = show({QStringLiteral("扫一扫"), QStringLiteral("分享"), QStringLiteral("帮助")});
  ASSERT_TRUE(menu->backButton());
  // A full-screen button covering the 375 by 667 window is added to the window behind the menu,
  // and it catches taps outside the menu.
  EXPECT_EQ(menu->backButton()->superview(), stage.driver.windowPointer());
  EXPECT_EQ(menu->backButton()->frame(), kit::Rect(0, 0, 375, 667));
  // Once settled, the grow animation has ended: no transform remains and the menu is fully opaque.
  EXPECT_EQ(menu->transform(), kit::AffineTransform::identity());
  EXPECT_DOUBLE_EQ(menu->alpha(), 1);
  // The anchor sits at the arrow's tip: the point, at the menu's top edge.
  EXPECT_DOUBLE_EQ(menu->layer()->anchorPoint().y, 0);
  // The anchor's x is the point's offset into the frame as a fraction of the width: a frame
  // starting at 115 and 200 wide gives (300 - 115) / 200 = 0.925.
  EXPECT_DOUBLE_EQ(menu->layer()->anchorPoint().x, (300 - menu->frame().x()) / menu->frame().width());
  EXPECT_EQ(menu->frame(), menu->getViewFrame());
  EXPECT_TRUE(stage.driver.isShowing(QStringLiteral("帮助")));
  const auto cell = menu->tableView()->cellForRow(kit::IndexPath::forRow(1, 0));
  ASSERT_TRUE(cell);
  EXPECT_DOUBLE_EQ(cell->frame().height(), 44);
  EXPECT_EQ(cell->textLabel()->font(), kit::Font::systemFont(16));
  // Three titles and two images: no icons.
  EXPECT_TRUE(cell->imageView()->image().isNull());
}

TEST_F(PullDownMenuShown, ARowReportsItsIndexAndATapOutsideChoosesNothingBothClose) {
  struct Case {
    const char* what;
    const char* row;     // tapped by its title, or
    kit::Point outside;  // a point away from the menu
    std::vector<long> chosen;
  };
  const Case cases[] = {
      {"the first row", "扫一扫", {}, {0}},
      {"the second row", "分享", {}, {1}},
      {"outside, below", nullptr, kit::Point(40, 500), {}},
      {"outside, above the arrow", nullptr, kit::Point(300, 30), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // chosen belongs to the fixture and outlives each case, so it is cleared before every case.
    chosen.clear();
    auto menu = show({QStringLiteral("扫一扫"), QStringLiteral("分享")});
    // The button is kept so the test can check, after the menu closes, that it was taken out of
    // the window.
    const auto button = menu->backButton();
    ASSERT_TRUE(button);
    if (c.row) {
      ASSERT_TRUE(stage.driver.tapText(QString::fromUtf8(c.row)));
    } else {
      // The case at (300, 30) is above the menu's top at y 64, near the arrow, and still counts as
      // outside.
      stage.driver.tapAt(c.outside);
      // Shrinks back into the arrow over 0.3 s, then leaves.
      stage.driver.advance(0.1);
      // 0.1 s into the 0.3 s shrink, the button is still in the window.
      EXPECT_TRUE(button->superview());
    }
    stage.driver.settle();
    EXPECT_EQ(chosen, c.chosen);
    // Both choosing a row and tapping outside end with the button removed.
    EXPECT_FALSE(button->superview());
    EXPECT_FALSE(stage.driver.isShowing(QStringLiteral("扫一扫")));
  }
}

TEST_F(PullDownMenuShown, ACallbackThatReplacesItselfKeepsRunning) {
  auto menu = show({QStringLiteral("扫一扫"), QStringLiteral("分享")});
  bool alive = true;
  bool aliveAfterReplacing = false;
  auto witness = std::make_shared<componenttest::CallbackWitness>(alive);
  std::weak_ptr<PullDownMenuView> weak = menu;
  // The menu is held weakly, so the callback does not keep its own menu alive.
  menu->setSelectRowAtIndex([this, weak, witness, &alive, &aliveAfterReplacing](long index) {
    // References are bound to the test's own variables before the callback replaces itself, so the
    // code after the replacement never reads them through the closure being replaced.
    bool& stillAlive = alive;
    bool& result = aliveAfterReplacing;
    auto& seen = chosen;
    seen.push_back(index);
    // The replacement adds 100 to each index, so the single 1 expected below shows that it did not
    // also run for this same tap.
    if (auto self = weak.lock()) self->setSelectRowAtIndex([&seen](long i) { seen.push_back(i + 100); });
    result = stillAlive;
  });
  // After the reset, the callback's copy is the only remaining reference to the witness.
  witness.reset();
  const auto button = menu->backButton();
  ASSERT_TRUE(button);
  ASSERT_TRUE(stage.driver.tapText(QStringLiteral("分享")));
  stage.driver.settle();
  EXPECT_TRUE(aliveAfterReplacing) << "the callback was destroyed while it ran";
  EXPECT_EQ(chosen, std::vector<long>{1});
  EXPECT_FALSE(button->superview());
}

TEST_F(PullDownMenuShown, ClosingWithoutAnimationLeavesAtOnce) {
  auto menu = show({QStringLiteral("扫一扫")});
  const auto button = menu->backButton();
  ASSERT_TRUE(button);
  // Without animation, the button leaves the window at once, with no settling needed.
  menu->dismiss(false);
  EXPECT_FALSE(button->superview());
}

// The window owns a shown menu through its full-screen button; once closed, by a row or by
// a tap outside, nothing keeps the menu or the button.
TEST_F(PullDownMenuShown, AClosedMenuIsFreedWithItsButton) {
  // The same ownership check is run for both ways of closing.
  for (const bool byRow : {true, false}) {
    SCOPED_TRACE(byRow ? "by a row" : "by a tap outside");
    std::weak_ptr<PullDownMenuView> menu;
    std::weak_ptr<kit::Button> button;
    {
      auto shown = show({QStringLiteral("扫一扫"), QStringLiteral("分享")});
      menu = shown;
      button = shown->backButton();
    }
    ASSERT_FALSE(menu.expired()) << "the window keeps a shown menu";
    if (byRow) {
      ASSERT_TRUE(stage.driver.tapText(QStringLiteral("分享")));
    } else {
      stage.driver.tapAt(kit::Point(40, 500));
    }
    stage.driver.settle();
    EXPECT_TRUE(menu.expired());
    EXPECT_TRUE(button.expired());
  }
}

// A menu whose button is taken away while it shrinks (the window goes) is freed with the button:
// the shrink does not keep them.
TEST_F(PullDownMenuShown, AMenuTakenAwayWhileItShrinksIsFreed) {
  std::weak_ptr<PullDownMenuView> menu;
  std::weak_ptr<kit::Button> button;
  {
    auto shown = show({QStringLiteral("扫一扫"), QStringLiteral("分享")});
    menu = shown;
    button = shown->backButton();
    // Starts the animated shrink before the scope ends, so afterwards the test holds weak pointers
    // only.
    shown->dismiss(true);
  }
  stage.driver.advance(0.1);
  ASSERT_TRUE(button.lock() && button.lock()->superview()) << "still shrinking";
  // Taking the button out mid-shrink must free both the menu and the button right away, so the
  // running animation holds no strong reference to either.
  button.lock()->removeFromSuperview();
  EXPECT_TRUE(menu.expired());
  EXPECT_TRUE(button.expired());
}

}  // namespace
