/*
 * Checks how kit::View keeps its subview tree: the order of subviews and of their layers, moving a
 * view between parents, refusing cycles, who owns whom, tag search, the move and window hooks, and
 * inherited tint. Recorder is a View subclass that appends one entry per hook call to a shared
 * QStringList, so a test can compare the exact order of notifications. TestWindow marks itself as
 * a window root, so views under it report it from window(). The helper order lists the subviews,
 * and expectLayersFollow checks that the parent layer's view-backed sublayers appear in the same
 * order.
 */
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

using kit::Layer;
using kit::Rect;
using kit::View;

namespace {

// Records the moves the hooks report.
class Recorder : public View {
public:
  // The log is held only as a raw pointer, so it must outlive the recorder.
  explicit Recorder(QStringList* log, QString name) : log_(log), name_(std::move(name)) {}
  void willMoveToSuperview(View* s) override { *log_ << name_ + (s ? ":willMove" : ":willMoveNone"); }
  void didMoveToSuperview() override { *log_ << name_ + ":didMove"; }
  void willMoveToWindow(View* w) override { *log_ << name_ + (w ? ":willWindow" : ":willWindowNone"); }
  // Reports the window as it is after the move, so a removal logs the None form.
  void didMoveToWindow() override { *log_ << name_ + (window() ? ":didWindow" : ":didWindowNone"); }
  void didAddSubview(View*) override { *log_ << name_ + ":didAdd"; }
  void willRemoveSubview(View*) override { *log_ << name_ + ":willRemove"; }

private:
  QStringList* log_;
  QString name_;
};

// A window root: the platform's window class marks its root this way.
class TestWindow : public View {
public:
  // The frame only gives the root a size; setIsWindow is what lets its descendants find it through
  // window().
  TestWindow() : View(Rect(0, 0, 375, 667)) { setIsWindow(true); }
};

std::vector<View*> order(const View& parent) {
  std::vector<View*> out;
  for (const auto& v : parent.subviews()) out.push_back(v.get());
  return out;
}

// The layers of the subviews keep the same order as the subviews.
void expectLayersFollow(const View& parent) {
  std::vector<const Layer*> fromViews;
  for (const auto& v : parent.subviews()) fromViews.push_back(v->layer().get());
  std::vector<const Layer*> fromLayers;
  for (const auto& l : parent.layer()->sublayers()) {
    // Only layers that belong to a view are compared, so plain sublayers may sit anywhere in
    // between.
    if (l->view()) fromLayers.push_back(l.get());
  }
  EXPECT_EQ(fromViews, fromLayers);
}

}  // namespace

TEST(ViewHierarchy, AddInsertBringSendKeepOrderAndLayersInStep) {
  auto parent = std::make_shared<View>();
  auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>(),
       d = std::make_shared<View>();
  parent->addSubview(a);
  parent->addSubview(b);
  parent->insertSubview(c, 1);
  // Inserting at index 1 puts c between a and b.
  EXPECT_EQ(order(*parent), (std::vector<View*>{a.get(), c.get(), b.get()}));
  parent->insertSubviewBelow(d, a.get());
  EXPECT_EQ(order(*parent), (std::vector<View*>{d.get(), a.get(), c.get(), b.get()}));
  parent->bringSubviewToFront(d.get());
  // Below a put d at the back; bringing it to the front moves it from index 0 to the end, and the
  // others close up.
  EXPECT_EQ(order(*parent), (std::vector<View*>{a.get(), c.get(), b.get(), d.get()}));
  parent->sendSubviewToBack(b.get());
  EXPECT_EQ(order(*parent), (std::vector<View*>{b.get(), a.get(), c.get(), d.get()}));
  parent->insertSubviewAbove(a, c.get());
  EXPECT_EQ(order(*parent), (std::vector<View*>{b.get(), c.get(), a.get(), d.get()}));
  // Adding a subview again brings it to the front.
  parent->addSubview(b);
  // Adding b when it is already a subview takes it from index 0 and appends it, with no second
  // entry.
  EXPECT_EQ(order(*parent), (std::vector<View*>{c.get(), a.get(), d.get(), b.get()}));
  // A plain layer among the subviews' layers does not disturb their order.
  auto plain = std::make_shared<Layer>();
  parent->layer()->insertSublayer(plain, 1);
  // An index far past the end is accepted, and the total of five views shows that nothing is
  // duplicated or lost.
  parent->insertSubview(std::make_shared<View>(), 99);
  expectLayersFollow(*parent);
  EXPECT_EQ(parent->subviews().size(), 5u);
  // Six sublayers: the five views' layers plus the plain one.
  EXPECT_EQ(parent->layer()->sublayers().size(), 6u);
}

TEST(ViewHierarchy, MovingAViewTakesItFromItsOldSuperview) {
  auto first = std::make_shared<View>(), second = std::make_shared<View>();
  auto child = std::make_shared<View>();
  first->addSubview(child);
  // Adding to a second parent first removes the child from the first, both from the view list and
  // from the layer tree.
  second->addSubview(child);
  EXPECT_TRUE(first->subviews().empty());
  EXPECT_TRUE(first->layer()->sublayers().empty());
  EXPECT_EQ(child->superview(), second);
  EXPECT_EQ(child->layer()->superlayer(), second->layer().get());
  child->removeFromSuperview();
  EXPECT_EQ(child->superview(), nullptr);
  EXPECT_TRUE(second->layer()->sublayers().empty());
  // Removing a view that has no superview does nothing.
  child->removeFromSuperview();  // twice is harmless
  // Putting a view's layer into another view's layer moves the view along with it.
  first->layer()->addSublayer(child->layer());
  EXPECT_EQ(child->superview(), first);
  EXPECT_EQ(first->subviews().size(), 1u);
  // Taking the layer out takes the view out.
  child->layer()->removeFromSuperlayer();
  EXPECT_TRUE(first->subviews().empty());
}

TEST(ViewHierarchy, CyclesAreRefusedAndLogged) {
  QStringList lines;
  // Swaps the log sink to collect the refusal messages, keeping the old sink so it can be restored
  // before any assertion runs.
  const auto previous = kit::setLogSinkForTesting([&](const QString& line) { lines << line; });
  auto top = std::make_shared<View>(), middle = std::make_shared<View>(), bottom = std::make_shared<View>();
  top->addSubview(middle);
  middle->addSubview(bottom);
  // Each of these three calls would make a view its own ancestor; each is refused and leaves the
  // tree unchanged.
  bottom->addSubview(top);
  middle->addSubview(middle);
  bottom->layer()->addSublayer(top->layer());
  kit::setLogSinkForTesting(previous);
  EXPECT_EQ(top->superview(), nullptr);
  EXPECT_TRUE(bottom->subviews().empty());
  EXPECT_EQ(middle->superview(), top);
  // Requires at least two log lines, not an exact count.
  EXPECT_GE(lines.size(), 2);
}

TEST(ViewHierarchy, ParentHoldsChildrenAndSuperviewIsABackPointer) {
  std::weak_ptr<View> weakChild;
  auto survivor = std::make_shared<View>();
  {
    auto parent = std::make_shared<View>();
    auto child = std::make_shared<View>();
    weakChild = child;
    parent->addSubview(child);
    parent->addSubview(survivor);
    // Dropping the local reference leaves the parent as the only owner.
    child.reset();
    EXPECT_FALSE(weakChild.expired());  // the parent keeps it
    EXPECT_EQ(survivor->superview(), parent);
  }
  EXPECT_TRUE(weakChild.expired());
  // A child held elsewhere outlives its parent and knows it has none.
  EXPECT_EQ(survivor->superview(), nullptr);
  EXPECT_EQ(survivor->superviewPointer(), nullptr);
  EXPECT_EQ(survivor->layer()->superlayer(), nullptr);
}

TEST(ViewHierarchy, ViewWithTagSearchesDepthFirstBackToFront) {
  auto root = std::make_shared<View>();
  auto a = std::make_shared<View>(), a1 = std::make_shared<View>(), b = std::make_shared<View>();
  a1->setTag(7);
  b->setTag(7);
  a->addSubview(a1);
  root->addSubview(a);
  root->addSubview(b);
  // The search checks a view before its subviews, and earlier subviews before later ones, so a1
  // inside a is found before b.
  EXPECT_EQ(root->viewWithTag(7), a1);
  // Views start with tag 0, so tag 0 matches the root itself.
  EXPECT_EQ(root->viewWithTag(0), root);  // the view itself counts
  EXPECT_EQ(root->viewWithTag(8), nullptr);
  root->setTag(7);
  EXPECT_EQ(root->viewWithTag(7), root);
}

TEST(ViewHierarchy, HooksReportMovesAndWindowChanges) {
  QStringList log;
  auto window = std::make_shared<TestWindow>();
  auto parent = std::make_shared<Recorder>(&log, QStringLiteral("p"));
  auto child = std::make_shared<Recorder>(&log, QStringLiteral("c"));
  parent->addSubview(child);
  // The child gets will-move, the parent gets did-add, then the child gets did-move; no window
  // hooks fire because there is no window above.
  EXPECT_EQ(log, (QStringList{"c:willMove", "p:didAdd", "c:didMove"}));
  EXPECT_EQ(child->window(), nullptr);
  log.clear();
  window->addSubview(parent);
  EXPECT_EQ(log,
            (QStringList{"p:willMove", "p:willWindow", "c:willWindow", "p:didMove", "p:didWindow", "c:didWindow"}));
  EXPECT_EQ(child->window(), window);
  EXPECT_TRUE(window->isWindow());
  log.clear();
  child->removeFromSuperview();
  // Removal fires the child's will hooks with no target, then the parent's willRemove, then the
  // child's did hooks, which already see no window.
  EXPECT_EQ(log, (QStringList{"c:willMoveNone", "c:willWindowNone", "p:willRemove", "c:didMove", "c:didWindowNone"}));
  EXPECT_EQ(child->window(), nullptr);
}

TEST(ViewHierarchy, TintComesFromTheNearestAncestor) {
  auto root = std::make_shared<View>(), mid = std::make_shared<View>(), leaf = std::make_shared<View>();
  root->addSubview(mid);
  mid->addSubview(leaf);
  // With no tint set anywhere, the default is system blue.
  EXPECT_EQ(leaf->tintColor(), kit::Color::systemBlueColor());
  root->setTintColor(kit::Color::redColor());
  EXPECT_EQ(leaf->tintColor(), kit::Color::redColor());
  mid->setTintColor(kit::Color::greenColor());
  // The nearer ancestor, mid, wins over root.
  EXPECT_EQ(leaf->tintColor(), kit::Color::greenColor());
  leaf->removeFromSuperview();
  // Once detached, the leaf inherits nothing and falls back to the default.
  EXPECT_EQ(leaf->tintColor(), kit::Color::systemBlueColor());
}
