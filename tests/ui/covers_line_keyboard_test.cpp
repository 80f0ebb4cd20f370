// The no-data panel, the shimmering loading cover and the load-more row; the sweeping progress
// line; the keyboard manager (insets, scrolling the active field into view, Return).

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ShimmerView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockTest.h"
#include "tests/ui/ComponentTestSupport.h"
#include "ui/LinePopProgressView.h"
#include "ui/LoadMoreCell.h"
#include "ui/LoadingShrimmerView.h"
#include "ui/MyKeyboardManager.h"
#include "ui/NoDataView.h"

namespace {

class CoversTest : public flowtest::VirtualClockTest {
protected:
  componenttest::Stage stage;
};

// Both static show functions must give the same placement, colours and shimmer handling. The only
// difference between the two cases is the text the label carries.
TEST_F(CoversTest, NoDataPanelShowsItsTextCentredAndHideTakesTheLastOneOff) {
  struct Case {
    std::function<std::shared_ptr<NoDataView>(const std::shared_ptr<kit::ViewController>&)> show;
    QString text;
  };
  const Case cases[] = {{NoDataView::showNoDataInCtrl, QStringLiteral("这里什么都没有\n去别的地方看看吧")},
                        {NoDataView::showNetErrorInCtrl, QStringLiteral("网络不给力")}};
  for (const Case& c : cases) {
    // show is passed the controller, but the panel goes into that controller's root view. It is
    // centred on that view's bounds and laid out through constraints rather than an autoresizing
    // mask.
    auto panel = c.show(stage.screen);
    EXPECT_EQ(panel->superview(), stage.view());
    EXPECT_EQ(panel->nodataTipLB()->text(), c.text);
    EXPECT_EQ(panel->center(), stage.view()->bounds().center());
    EXPECT_FALSE(panel->translatesAutoresizingMaskIntoConstraints());
    EXPECT_EQ(panel->backgroundColor(), kit::Color::fromRGBA(1, 0.231, 0.188));
    EXPECT_EQ(panel->nodataTipLB()->textColor(), kit::Color::fromRGBA(222 / 255.0, 222 / 255.0, 222 / 255.0));
    panel->startShimmer();
    EXPECT_TRUE(panel->shimmeringView()->isShimmering());
    // hide is static and is given no panel, so it must find the last one shown by itself.
    // Afterwards that panel is detached and its shimmer has stopped.
    NoDataView::hide();
    EXPECT_FALSE(panel->superview());
    EXPECT_FALSE(panel->shimmeringView()->isShimmering());
  }
  // The two-line text keeps its line break on screen.
  auto panel = NoDataView::showNoDataInCtrl(stage.screen);
  // displayedLines reports the text as laid out. Only the first line is trimmed, since whitespace
  // may be left at the break, while the second must match exactly.
  const QStringList lines = panel->nodataTipLB()->displayedLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].trimmed(), QStringLiteral("这里什么都没有"));
  EXPECT_EQ(lines[1], QStringLiteral("去别的地方看看吧"));
  // Every call makes a new panel; hide without a shown panel does nothing.
  EXPECT_NE(NoDataView::getInstance(), NoDataView::getInstance());
  // Two hides with no panel shown must neither crash nor throw.
  NoDataView::hide();
  NoDataView::hide();
}

TEST_F(CoversTest, OneShimmeringCoverAHostPinnedToItsEdges) {
  auto host = std::make_shared<kit::View>(kit::Rect(0, 64, 375, 400));
  stage.view()->addSubview(host);
  // Hiding on a host that never had a cover must be a no-op.
  LoadingShrimmerView::hideLoadingonView(host);  // nothing to hide
  LoadingShrimmerView::showLoadingOnView(host);
  // A second show still leaves exactly one subview, so show has to detect an existing cover rather
  // than stack another.
  LoadingShrimmerView::showLoadingOnView(host);
  ASSERT_EQ(host->subviews().size(), 1u);
  auto cover = std::dynamic_pointer_cast<LoadingShrimmerView>(host->subviews().front());
  ASSERT_TRUE(cover);
  // kTag is what identifies the cover among the host's subviews.
  EXPECT_EQ(cover->tag(), LoadingShrimmerView::kTag);
  EXPECT_EQ(cover->frame(), host->bounds());
  ASSERT_TRUE(cover->shimmerView());
  EXPECT_TRUE(cover->shimmerView()->isShimmering());
  EXPECT_EQ(cover->shimmerView()->frame(), cover->bounds());
  // The shimmer animates the loading label, which is installed as its content view.
  EXPECT_EQ(cover->shimmerView()->contentView(), cover->loadingLB());
  // It follows the host's size through its constraints, set up once.
  const auto shimmer = cover->shimmerView();
  // Resizing the host from 375x400 to 320x300 must resize the cover and the shimmer through their
  // constraints. The shimmer must be the same object, proving no new one is built on layout.
  host->setFrame(kit::Rect(0, 64, 320, 300));
  host->layoutIfNeeded();
  EXPECT_EQ(cover->frame(), kit::Rect(0, 0, 320, 300));
  EXPECT_EQ(cover->shimmerView(), shimmer);
  EXPECT_EQ(shimmer->frame(), kit::Rect(0, 0, 320, 300));
  LoadingShrimmerView::hideLoadingonView(host);
  EXPECT_TRUE(host->subviews().empty());
}

// Records every cell passed to the delegate, in order, so both the count and the identity can be
// checked.
class LoadMoreRecorder : public LoadMoreCellDelegate {
public:
  void loadMoreClick(LoadMoreCell& cell) override { clicked.push_back(&cell); }
  std::vector<LoadMoreCell*> clicked;
};

TEST_F(CoversTest, LoadMoreRowReadsAsALinkAndTurnsIntoASpinner) {
  auto cell = LoadMoreCell::getInstance();
  cell->setFrame(kit::Rect(0, 300, 375, 44));
  stage.view()->addSubview(cell);
  EXPECT_TRUE(cell->indiView()->isHidden());
  EXPECT_FALSE(cell->indiView()->isAnimating());
  EXPECT_EQ(cell->labelLoadMore()->font(), kit::Font::systemFont(14));
  // idle lets pending setup and layout finish so taps hit the laid-out label.
  stage.driver.idle();
  // The tap lands (true), but with no delegate it must leave no trace.
  ASSERT_TRUE(stage.driver.tap(*cell->labelLoadMore()));  // no delegate: ignored
  auto recorder = std::make_shared<LoadMoreRecorder>();
  cell->setDelegate(recorder);
  ASSERT_TRUE(stage.driver.tap(*cell->labelLoadMore()));
  // Advancing lets the tap's handling run. A single recorded entry proves the earlier tap was not
  // queued for a later delegate.
  stage.driver.advance(0.5);
  EXPECT_EQ(recorder->clicked, std::vector<LoadMoreCell*>{cell.get()});
  // showLoading swaps the label for the spinning indicator; stopLoading swaps back and stops the
  // spin.
  cell->showLoading();
  EXPECT_TRUE(cell->labelLoadMore()->isHidden());
  EXPECT_TRUE(cell->indiView()->isAnimating());
  EXPECT_FALSE(stage.driver.tap(*cell->labelLoadMore()));  // hidden: nothing to tap
  cell->stopLoading();
  EXPECT_FALSE(cell->labelLoadMore()->isHidden());
  EXPECT_TRUE(cell->indiView()->isHidden());
  EXPECT_FALSE(cell->indiView()->isAnimating());
}

TEST_F(CoversTest, SweepingLineOpensBesideItsHostAndClosesAway) {
  // make gives a default height of 50, which is overridden to 3 before showing.
  auto line = LinePopProgressView::make();
  EXPECT_DOUBLE_EQ(line->height(), 50);
  line->setHeight(3);
  auto host = std::make_shared<kit::View>(kit::Rect(20, 100, 300, 200));
  stage.view()->addSubview(host);
  // When the host has a parent, the line joins that parent as a sibling and takes the host's top
  // and width. A host at (20,100,300,200) yields (0,100,300,3): x stays 0, not 20.
  line->showProgressUponView(host);
  EXPECT_EQ(line->onView(), host);
  EXPECT_EQ(line->superview(), stage.view());  // a sibling above the host
  stage.driver.settle();
  stage.view()->layoutIfNeeded();
  EXPECT_EQ(line->frame(), kit::Rect(0, 100, 300, 3));
  EXPECT_EQ(line->frontView()->frame(), line->bounds());
  // The sweep is stored under the key "animation" on the front view's layer.
  const auto sweep = std::dynamic_pointer_cast<kit::BasicAnimation>(
      line->frontView()->layer()->animationForKey(QStringLiteral("animation")));
  ASSERT_TRUE(sweep);
  EXPECT_EQ(sweep->keyPath(), QStringLiteral("position.x"));
  // The front view spans the 300-wide line. With its centre at -300 it covers -450..-150, fully
  // off to the left; at 600 it covers 450..750, fully off to the right. So each 1.2 s pass crosses
  // the whole line.
  EXPECT_DOUBLE_EQ(std::get<double>(*sweep->fromValue()), -300);
  EXPECT_DOUBLE_EQ(std::get<double>(*sweep->toValue()), 600);
  EXPECT_DOUBLE_EQ(sweep->duration(), 1.2);
  EXPECT_TRUE(sweep->repeatsForever());

  // Hiding is animated. After 0.1 s the line is still attached; only once the animation settles
  // does it leave its parent and drop its host.
  line->hideProgressView();
  stage.driver.advance(0.1);
  EXPECT_TRUE(line->superview());
  stage.driver.settle();
  EXPECT_FALSE(line->superview());
  EXPECT_FALSE(line->onView());
  // Hiding again does nothing.
  line->hideProgressView();
}

TEST_F(CoversTest, SweepingLineOnAHostWithoutParentAndShownTwice) {
  auto line = LinePopProgressView::make();
  auto lone = std::make_shared<kit::View>(kit::Rect(0, 0, 200, 80));
  // A host without a parent receives the line as its own subview. The line sits at the top-left
  // with the default height of 50 and the host's width of 200.
  line->showProgressUponView(lone);
  EXPECT_EQ(line->superview(), lone);
  lone->layoutIfNeeded();
  EXPECT_EQ(line->frame(), kit::Rect(0, 0, 200, 50));
  // A second show moves the line to the new host with one height constraint.
  auto host = std::make_shared<kit::View>(kit::Rect(10, 300, 120, 50));
  stage.view()->addSubview(host);
  // Showing again moves the line under the new host's parent. Its frame (0,300,120,50) takes the
  // new host's y and width.
  line->showProgressUponView(host);
  EXPECT_EQ(line->superview(), stage.view());
  stage.driver.settle();
  stage.view()->layoutIfNeeded();
  EXPECT_EQ(line->frame(), kit::Rect(0, 300, 120, 50));
  // Exactly one height constraint shows that the second show did not add another on top of the
  // first.
  int heights = 0;
  for (const auto& constraint : line->constraints())
    heights += constraint->firstAttribute() == kit::LayoutAttribute::Height;
  EXPECT_EQ(heights, 1);
}

// A plain TEST without the stage or clock, since nothing here is shown or animated.
TEST(SweepingLine, ColoursAndGradientsStayOnTheLine) {
  auto line = LinePopProgressView::make();
  EXPECT_EQ(line->backgroundColor(), kit::Color::blackColor());
  EXPECT_EQ(line->frontView()->backgroundColor(), kit::Color::fromRGBA(1, 0.231, 0.188));
  // setColor drives the moving front bar, and setBackColor the line's own background.
  line->setColor(kit::Color::whiteColor());
  line->setBackColor(kit::Color::grayColor());
  EXPECT_EQ(line->frontView()->backgroundColor(), kit::Color::whiteColor());
  EXPECT_EQ(line->backgroundColor(), kit::Color::grayColor());
  // Two calls leave two gradient layers, each horizontal from (0,0) to (1,0), with a gradient
  // first among the front view's sublayers.
  line->setGradientColors({kit::Color::whiteColor(), kit::Color::blackColor()});
  line->setGradientColors({kit::Color::blackColor(), kit::Color::whiteColor()});
  int gradients = 0;
  for (const auto& sublayer : line->frontView()->layer()->sublayers()) {
    if (auto gradient = std::dynamic_pointer_cast<kit::GradientLayer>(sublayer)) {
      ++gradients;
      EXPECT_EQ(gradient->startPoint(), kit::Point(0, 0));
      EXPECT_EQ(gradient->endPoint(), kit::Point(1, 0));
    }
  }
  EXPECT_EQ(gradients, 2);
  EXPECT_TRUE(std::dynamic_pointer_cast<kit::GradientLayer>(line->frontView()->layer()->sublayers().front()));
  // Unlike make, sharedInstance returns the same line on every call.
  EXPECT_EQ(LinePopProgressView::sharedInstance(), LinePopProgressView::sharedInstance());
}

class ReturnRecorder : public MyKeyboardManagerDelegate {
public:
  void onTextFieldReturn(kit::TextField& field) override { returned.push_back(&field); }
  std::vector<kit::TextField*> returned;
};

// A 375x667 scroll view has content 1000 high holding three fields at y 40, 120 and 560. They are
// handed to the manager in that order.
class KeyboardManagerTest : public flowtest::VirtualClockTest {
protected:
  componenttest::Stage stage;
  std::shared_ptr<kit::ScrollView> scroll = std::make_shared<kit::ScrollView>(kit::Rect(0, 0, 375, 667));
  std::vector<std::shared_ptr<kit::TextField>> fields;
  std::shared_ptr<MyKeyboardManager> manager = MyKeyboardManager::make();

  void SetUp() override {
    flowtest::VirtualClockTest::SetUp();
    stage.view()->addSubview(scroll);
    scroll->setContentSize(kit::Size(375, 1000));
    for (double y : {40.0, 120.0, 560.0}) {
      auto field = std::make_shared<kit::TextField>(kit::Rect(20, y, 300, 40));
      scroll->addSubview(field);
      fields.push_back(field);
    }
    // Return handling relies on the field order, and the keyboard handling relies on the scroll
    // view, so both are set.
    manager->setScrollView(scroll);
    manager->setTextFields(fields);
  }
  // Posts a keyboard notification carrying an end frame flush with the bottom of the 667-high
  // screen. A height of 216 gives (0,451,375,216).
  void post(const QString& name, double height) {
    QVariantMap info;
    info.insert(kit::keyboard::FrameEndKey, QRectF(0, 667 - height, 375, height));
    info.insert(kit::keyboard::AnimationDurationKey, 0.25);
    info.insert(kit::keyboard::AnimationCurveKey, 0);
    kit::NotificationCenter::defaultCenter().post(name, {}, info);
  }
};

TEST_F(KeyboardManagerTest, ReturnMovesOnOrEndsAtTheLastField) {
  struct Case {
    size_t from;
    bool autoNext;
    int nowEditing;  // -1: none
    bool reported;
  };
  // With autoNext, Return moves focus to the next field; without it, the field keeps focus (the
  // second case stays on field 0). On the last field, Return ends editing in both modes and
  // reports that field to the delegate.
  const Case cases[] = {
      {0, true, 1, false}, {0, false, 0, false}, {1, true, 2, false}, {2, true, -1, true}, {2, false, -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << c.autoNext);
    auto recorder = std::make_shared<ReturnRecorder>();
    manager->setDelegate(recorder);
    manager->setAutoNext(c.autoNext);
    ASSERT_TRUE(fields[c.from]->becomeFirstResponder());
    EXPECT_EQ(manager->activeField(), fields[c.from]);
    // textFieldShouldReturn answers true in every case tried, including a field outside the list.
    EXPECT_TRUE(manager->textFieldShouldReturn(*fields[c.from]));
    for (size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i]->isFirstResponder(), int(i) == c.nowEditing) << i;
    EXPECT_EQ(recorder->returned.size(), c.reported ? 1u : 0u);
    if (c.reported) EXPECT_EQ(recorder->returned.front(), fields[c.from].get());
    // Clears any focus so each case starts with no field editing.
    if (auto editing = stage.driver.window().firstResponder()) editing->resignFirstResponder();
  }
  // Without a delegate the last field only resigns; a field outside the list gets nothing.
  manager->setDelegate({});
  ASSERT_TRUE(fields[2]->becomeFirstResponder());
  // With no delegate set, the last field still resigns and nothing is reported.
  EXPECT_TRUE(manager->textFieldShouldReturn(*fields[2]));
  EXPECT_FALSE(fields[2]->isFirstResponder());
  kit::TextField stranger;
  EXPECT_TRUE(manager->textFieldShouldReturn(stranger));
}

TEST_F(KeyboardManagerTest, TheKeyboardGivesABottomInsetAndScrollsACoveredFieldIntoView) {
  struct Case {
    size_t field;
    bool scrolls;
  };
  // Field 1 (y 120..160) lies above the keyboard top at 451, so no scroll is needed. Field 2 (y
  // 560..600) is covered and must be scrolled into view.
  const Case cases[] = {{1, false}, {2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    scroll->setContentOffset(kit::Point());
    fields[c.field]->becomeFirstResponder();
    post(kit::keyboard::DidShowNotification, 216);
    stage.driver.advance(0.5);
    EXPECT_DOUBLE_EQ(scroll->contentInset().bottom, 216);
    EXPECT_DOUBLE_EQ(scroll->contentInset().top, 0);
    EXPECT_EQ(scroll->contentOffset().y > 0, c.scrolls);
    // The check is 601 <= offset + 451 + 1e-6, so field 2 needs an offset of at least 150 to clear
    // the keyboard with a 1-point margin.
    if (c.scrolls) EXPECT_LE(fields[c.field]->frame().maxY() + 1, scroll->contentOffset().y + 667 - 216 + 1e-6);
    // WillHide must restore the bottom inset to 0 before the next case.
    post(kit::keyboard::WillHideNotification, 216);
    stage.driver.advance(0.5);
    EXPECT_DOUBLE_EQ(scroll->contentInset().bottom, 0);
    fields[c.field]->resignFirstResponder();
  }
}

TEST_F(KeyboardManagerTest, AFieldNotDirectlyInTheScrollViewIsNeverScrolledTo) {
  auto box = std::make_shared<kit::View>(kit::Rect(0, 500, 375, 200));
  scroll->addSubview(box);
  auto nested = std::make_shared<kit::TextField>(kit::Rect(20, 100, 300, 40));
  box->addSubview(nested);
  // nested's frame is relative to box, giving y 600..640 in scroll coordinates, below the keyboard
  // top at 451. The manager still leaves the offset at 0 for it, though it records nested as the
  // active field.
  manager->setTextFields({fields[0], nested});
  nested->becomeFirstResponder();
  post(kit::keyboard::DidShowNotification, 216);
  stage.driver.advance(0.5);
  EXPECT_DOUBLE_EQ(scroll->contentInset().bottom, 216);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
  EXPECT_EQ(manager->activeField(), nested);
  // Released, it lets go of its fields and stops listening.
  manager.reset();
  EXPECT_FALSE(nested->delegate());
  post(kit::keyboard::WillHideNotification, 216);
  stage.driver.advance(0.5);
  EXPECT_DOUBLE_EQ(scroll->contentInset().bottom, 216);
}

}  // namespace
