/*
 * Checks the view controller lifecycle against a Journal, which records each callback as the
 * screen's name and the call. Views load lazily and only once, and a loadView override may supply
 * the view. A window's root appears only after the window is shown, and it leaves when another
 * root replaces it. Children follow their parent's appearance only while they are attached. The
 * title lives on the navigation item, and the navigation controller is found up the parent chain.
 * Layout passes are reported to the controller. Tests drain the journal with take(), so each
 * expectation sees only the calls made since the last one.
 */
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockTest.h"

using kit::Rect;
using kit::ViewController;
using kit::Window;
using screentest::Journal;
using screentest::Screen;

namespace {

class LifecycleTest : public flowtest::VirtualClockTest {
protected:
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

TEST_F(LifecycleTest, ViewLoadsOnceAndOnlyWhenAskedFor) {
  auto s = std::make_shared<Screen>("A", journal);
  EXPECT_FALSE(s->isViewLoaded());
  EXPECT_TRUE(journal->entries.isEmpty());
  const auto& v = s->view();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(s->view(), v);
  EXPECT_EQ(s->loads, 1);
  EXPECT_EQ(journal->take(), QStringList{"A.load"});
  // A view loaded with no frame of its own is expected to fill 375 by 667, the same height the
  // presentation tests use as the bottom edge.
  EXPECT_EQ(v->frame(), Rect(0, 0, 375, 667));
  EXPECT_EQ(v->owningController(), s) << "the controller comes next in the responder chain";
}

// A screen that builds its own view, and asks for it while loading.
class OwnView : public ViewController {
public:
  int loads = 0;
  void loadView() override {
    auto v = std::make_shared<kit::View>(Rect(0, 0, 10, 10));
    v->setTag(7);
    setView(v);
  }
  void viewDidLoad() override {
    ++loads;
    view()->setTag(view()->tag() + 1);
  }
};

TEST_F(LifecycleTest, LoadViewMayProvideTheView) {
  auto c = std::make_shared<OwnView>();
  // loadView sets tag 7 and viewDidLoad adds one, so 8 proves viewDidLoad ran on the view loadView
  // gave. A loads count of one proves that asking for view() inside viewDidLoad did not load it a
  // second time.
  EXPECT_EQ(c->view()->tag(), 8);
  EXPECT_EQ(c->view()->frame(), Rect(0, 0, 10, 10));
  EXPECT_EQ(c->loads, 1);
}

TEST_F(LifecycleTest, TheRootAppearsWhenTheWindowShowsAndLeavesWhenReplaced) {
  auto window = Window::make();
  auto a = std::make_shared<Screen>("A", journal);
  auto b = std::make_shared<Screen>("B", journal);
  window->setRootViewController(a);
  // Setting the root on a hidden window loads the root's view, but appearance calls wait for
  // makeKeyAndVisible.
  EXPECT_EQ(journal->take(), QStringList{"A.load"}) << "nothing appears on a hidden window";
  window->makeKeyAndVisible();
  EXPECT_EQ(journal->take(), (QStringList{"A.willAppear", "A.didAppear"}));
  EXPECT_TRUE(a->isVisible());
  EXPECT_EQ(a->view()->superview(), window);
  EXPECT_EQ(Window::keyWindow(), window);
  window->setRootViewController(b);
  // The old root fully disappears before the new root even loads, and its view is taken out of the
  // window.
  EXPECT_EQ(journal->take(),
            (QStringList{"A.willDisappear", "A.didDisappear", "B.load", "B.willAppear", "B.didAppear"}));
  EXPECT_EQ(a->view()->superview(), nullptr);
  EXPECT_EQ(window->subviews().front(), b->view());
  // A second appearance call while appeared is ignored.
  b->beginAppearanceTransition(true, false);
  b->endAppearanceTransition();
  EXPECT_TRUE(journal->take().isEmpty());
}

TEST_F(LifecycleTest, ChildrenKnowTheirParentAndFollowItsAppearance) {
  auto parent = std::make_shared<Screen>("P", journal);
  auto child = std::make_shared<Screen>("C", journal);
  parent->addChildViewController(child);
  EXPECT_EQ(child->parentViewController(), parent);
  EXPECT_EQ(parent->childViewControllers().size(), 1u);
  parent->view()->addSubview(child->view());
  child->didMoveToParentViewController(parent.get());
  // addChildViewController sends willMoveIn before either view exists. The two loads come from
  // parent->view() and child->view(), in that order. didMoveIn comes only from the explicit
  // didMoveToParentViewController call.
  EXPECT_EQ(journal->take(), (QStringList{"C.willMoveIn", "P.load", "C.load", "C.didMoveIn"}));

  auto window = Window::make();
  window->setRootViewController(parent);
  window->makeKeyAndVisible();
  // Both will calls, parent first, come before both did calls.
  EXPECT_EQ(journal->take(), (QStringList{"P.willAppear", "C.willAppear", "P.didAppear", "C.didAppear"}));

  child->willMoveToParentViewController(nullptr);
  child->view()->removeFromSuperview();
  // willMove(nullptr), then the view removed, then removeFromParent: the journal shows
  // removeFromParentViewController sending didMoveOut by itself.
  child->removeFromParentViewController();
  EXPECT_EQ(child->parentViewController(), nullptr);
  EXPECT_TRUE(parent->childViewControllers().empty());
  EXPECT_EQ(journal->take(), (QStringList{"C.willMoveOut", "C.didMoveOut"}));
  // No longer inside: the parent's disappearance passes it by.
  window->setRootViewController(nullptr);
  EXPECT_EQ(journal->take(), (QStringList{"P.willDisappear", "P.didDisappear"}));
}

TEST_F(LifecycleTest, TitleIsTheNavigationItemsTitleAndNavigationControllerIsFound) {
  auto s = std::make_shared<Screen>("A", journal);
  s->setTitle("我的");
  // The screen's title is stored on, and read back from, its navigation item.
  EXPECT_EQ(s->navigationItem()->title(), "我的");
  EXPECT_EQ(s->navigationController(), nullptr);
  auto nav = kit::NavigationController::make(s);
  EXPECT_EQ(s->navigationController(), nav);
  EXPECT_EQ(nav->navigationController(), nullptr) << "a navigation controller is not its own";
  auto inner = std::make_shared<Screen>("I", journal);
  s->addChildViewController(inner);
  // A child that is not on the stack still finds the navigation controller through its parent.
  EXPECT_EQ(inner->navigationController(), nav);
}

TEST_F(LifecycleTest, LayoutPassesAreToldToTheController) {
  class Counting : public ViewController {
  public:
    int will = 0, did = 0;
    void viewWillLayoutSubviews() override { ++will; }
    void viewDidLayoutSubviews() override { ++did; }
  };
  auto c = std::make_shared<Counting>();
  c->view()->setFrame(Rect(0, 0, 100, 100));
  // One layout pass after a frame change gives exactly one will and one did.
  c->view()->layoutIfNeeded();
  EXPECT_EQ(c->will, 1);
  EXPECT_EQ(c->did, 1);
}

}  // namespace
