#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

namespace kit {

class NavigationController;
class NavigationItem;
class TransitionContext;
class TransitioningDelegate;

// How a presented controller covers its presenter: FullScreen takes the presenter's view out of
// the window once it is up; OverFullScreen and Custom leave it underneath.
enum class ModalPresentationStyle { FullScreen, OverFullScreen, Custom };

// Edges of the screen (the platform's bits), for the edges a controller's view extends under
// translucent bars.
enum RectEdge : unsigned {
  RectEdgeNone = 0,
  RectEdgeTop = 1,
  RectEdgeLeft = 2,
  RectEdgeBottom = 4,
  RectEdgeRight = 8,
  RectEdgeAll = 15,
};

// Owns one screen's view and the life of that view: made lazily on the first call to view()
// (loadView, then viewDidLoad, once), told when it will and did appear and disappear, with a
// title and the navigation item a navigation bar shows for it. Controllers hold their children
// and the controller they present; parents and presenters are weak back-pointers. Controllers
// are made with std::make_shared.
class ViewController : public Responder {
public:
  using Completion = std::function<void()>;
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

  ViewController();
  ~ViewController() override;

  // This controller as a shared pointer (null while it is not held by one).
  [[nodiscard]] std::shared_ptr<ViewController> sharedController();

  // --- The view ---
  // Loads the view on first use.
  const std::shared_ptr<View>& view();
  [[nodiscard]] bool isViewLoaded() const { return view_ != nullptr; }
  // A view given before the first view() call is used instead of loadView's.
  void setView(std::shared_ptr<View> view);
  void loadViewIfNeeded() { view(); }
  // Makes the view: by default a white view the size of the screen that follows its
  // superview's size and tells the controller around its layout passes. Overrides call
  // setView.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}

  // --- Appearance ---
  virtual void viewWillAppear(bool animated) {}
  virtual void viewDidAppear(bool animated) {}
  virtual void viewWillDisappear(bool animated) {}
  virtual void viewDidDisappear(bool animated) {}
  virtual void didReceiveMemoryWarning() {}
  // Containers drive their children's appearance with these; repeated calls for a state the
  // controller is already in are ignored. Children shown in this view follow along.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  [[nodiscard]] Appearance appearance() const { return appearance_; }
  // Appeared (and not on its way out).
  [[nodiscard]] bool isVisible() const { return appearance_ == Appearance::Appeared; }
  // Appeared, or on its way in.
  [[nodiscard]] bool isAppearingOrVisible() const {
    return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared;
  }

  // --- Title and bar item ---
  [[nodiscard]] const QString& title() const { return title_; }
  // Also the navigation item's title.
  virtual void setTitle(const QString& title);
  [[nodiscard]] const std::shared_ptr<NavigationItem>& navigationItem() const { return navigationItem_; }
  // Edges the view extends under translucent bars (all by default).
  [[nodiscard]] unsigned edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
  void setEdgesForExtendedLayout(unsigned edges) { edgesForExtendedLayout_ = edges; }

  // --- Containment ---
  [[nodiscard]] std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
  [[nodiscard]] const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  // Calls willMoveToParentViewController(this) on the child; the container calls the child's
  // didMoveToParentViewController when its view is in place.
  void addChildViewController(const std::shared_ptr<ViewController>& child);
  // Calls didMoveToParentViewController(nullptr); the container calls willMove... first.
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(ViewController* parent) {}
  virtual void didMoveToParentViewController(ViewController* parent) {}
  // The nearest navigation controller among this controller and its ancestors.
  [[nodiscard]] std::shared_ptr<NavigationController> navigationController() const;

  // --- Modal presentation ---
  // Presents the controller over the window from the bottom (or with the transitioning
  // delegate's animation). The presenter is the top of this controller's parent chain; while
  // it already presents a controller (or a presentation or dismissal is under way) the new
  // one is refused and logged, as on the platform. Asked before the presenter is in a window,
  // the presentation waits until the presenter has appeared.
  void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                             Completion completion = {});
  // Dismisses what this controller (or its parent chain) presents; without such a one, this
  // controller's own presentation.
  void dismissViewController(bool animated, Completion completion = {});
  // What this controller or an ancestor presents.
  [[nodiscard]] std::shared_ptr<ViewController> presentedViewController() const;
  // Who presented this controller or its ancestor.
  [[nodiscard]] std::shared_ptr<ViewController> presentingViewController() const;
  [[nodiscard]] ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
  void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }
  [[nodiscard]] std::shared_ptr<TransitioningDelegate> transitioningDelegate() const {
    return transitioningDelegate_.lock();
  }
  void setTransitioningDelegate(std::weak_ptr<TransitioningDelegate> delegate) {
    transitioningDelegate_ = std::move(delegate);
  }
  [[nodiscard]] bool isBeingPresented() const { return beingPresented_; }
  [[nodiscard]] bool isBeingDismissed() const { return beingDismissed_; }
  // Seconds a presentation or dismissal from the bottom takes.
  static constexpr double PresentationDuration = 0.4;

  // --- Responder ---
  // The view's superview, as on the platform.
  [[nodiscard]] std::shared_ptr<Responder> nextResponder() const override;
  [[nodiscard]] std::shared_ptr<View> firstResponderWindow() const override;

protected:
  // The children whose appearance follows this controller's (default: those whose views are
  // shown inside this controller's view).
  [[nodiscard]] virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const;
  // For containers whose shown child changes: brings the child's appearance into line once it
  // came into view (`shown`) or left it. A child that left ends disappeared; one that shows
  // follows this controller, which ends it with its own transition while that is under way. Every
  // will the child heard is closed by a did, whatever this controller went through meanwhile.
  void alignChildAppearance(ViewController& child, bool shown, bool animated);

private:
  friend class PresentationTransition;
  void runPendingPresentations();
  [[nodiscard]] std::shared_ptr<ViewController> presentationRoot();

  std::shared_ptr<View> view_;
  bool loadingView_ = false;
  QString title_;
  std::shared_ptr<NavigationItem> navigationItem_;
  unsigned edgesForExtendedLayout_ = RectEdgeAll;
  Appearance appearance_ = Appearance::Disappeared;
  bool appearanceAnimated_ = false;
  std::weak_ptr<ViewController> parent_;
  std::vector<std::shared_ptr<ViewController>> children_;
  // Presentation: the presenter holds what it presents.
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
  std::weak_ptr<TransitioningDelegate> transitioningDelegate_;
  bool beingPresented_ = false;
  bool beingDismissed_ = false;
  bool transitioning_ = false;                   // on the presenter, while it presents or dismisses
  std::weak_ptr<TransitionContext> transition_;  // on the presenter: that presentation or dismissal
  bool tookPresenterView_ = false;               // on the presented: its presenter's view left the window
  struct Pending {
    std::shared_ptr<ViewController> controller;
    bool animated;
    Completion completion;
  };
  std::vector<Pending> pending_;
  // Dismissals asked while a presentation was still under way.
  std::vector<std::function<void()>> afterTransition_;
};

}  // namespace kit
