/*
 * Implements lazy view loading, the appearance states a controller and its shown children move
 * through, and containment links. view() builds the view once through loadView and then calls
 * viewDidLoad. The two transition calls move appearance_ from Disappeared through Appearing to
 * Appeared and back through Disappearing, calling the will and did hooks on the way. Each step is
 * repeated for every child whose view lies inside this view. Children are held strongly in
 * children_ and point back through a weak parent_.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace kit {

namespace {

// The default root view of a controller: tells its controller around each layout pass.
class ControllerView : public View {
public:
  using View::View;
  void layoutSubviews() override {
    // With no owning controller, or one that is not a ViewController, only the layout pass runs.
    const auto controller = std::dynamic_pointer_cast<ViewController>(owningController());
    if (controller) controller->viewWillLayoutSubviews();
    View::layoutSubviews();
    if (controller) controller->viewDidLayoutSubviews();
  }
};

}  // namespace

ViewController::ViewController() : navigationItem_(std::make_shared<NavigationItem>()) {}

ViewController::~ViewController() {
  // Children that outlive this controller are left with no parent back-pointer.
  for (const auto& child : children_) child->parent_.reset();
}

std::shared_ptr<ViewController> ViewController::sharedController() {
  // Null while this controller is not owned by a shared_ptr.
  return std::static_pointer_cast<ViewController>(weak_from_this().lock());
}

// --- The view ---

const std::shared_ptr<View>& ViewController::view() {
  // loadingView_ stops recursion: a view() call from inside loadView returns the still-empty
  // pointer. A view given through setView beforehand skips loading, and viewDidLoad then never
  // runs.
  if (!view_ && !loadingView_) {
    loadingView_ = true;
    loadView();
    // An override that set no view gets the default one.
    if (!view_) ViewController::loadView();
    loadingView_ = false;
    // Runs after loadingView_ is cleared, so viewDidLoad can call view().
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (view_ == view) return;
  // The replaced view no longer reports this controller as its owner.
  if (view_) view_->setOwningController({});
  view_ = std::move(view);
  if (view_) view_->setOwningController(weak_from_this());
}

void ViewController::loadView() {
  auto root = std::make_shared<ControllerView>(Screen::main().bounds());
  root->setBackgroundColor(Color::whiteColor());
  root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  setView(root);
}

// --- Appearance ---

std::vector<std::shared_ptr<ViewController>> ViewController::childrenForAppearance() const {
  std::vector<std::shared_ptr<ViewController>> shown;
  if (!view_) return shown;
  for (const auto& child : children_) {
    if (child->isViewLoaded() && child->view_->isDescendantOf(view_.get())) shown.push_back(child);
  }
  return shown;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  // The callbacks may drop the last outside reference to this controller.
  const auto self = sharedController();
  if (appearing) {
    // A request for the state already held or being entered does nothing, and the children are not
    // visited either.
    if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) return;
    appearance_ = Appearance::Appearing;
    appearanceAnimated_ = animated;
    // Loads the view so viewWillAppear can use it and childrenForAppearance can find children.
    view();
    viewWillAppear(animated);
  } else {
    if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) return;
    appearance_ = Appearance::Disappearing;
    appearanceAnimated_ = animated;
    viewWillDisappear(animated);
  }
  for (const auto& child : childrenForAppearance()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
  const auto self = sharedController();
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    // Reports the animated flag given to begin.
    viewDidAppear(appearanceAnimated_);
    for (const auto& child : childrenForAppearance()) child->endAppearanceTransition();
    if (!pending_.empty()) {
      std::weak_ptr<ViewController> weak = self;
      // Pending presentations run on a later turn; the weak pointer lets a controller released
      // meanwhile skip them.
      mainQueue().async([weak] {
        if (auto c = weak.lock()) c->runPendingPresentations();
      });
    }
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(appearanceAnimated_);
    for (const auto& child : childrenForAppearance()) child->endAppearanceTransition();
  }
}

void ViewController::alignChildAppearance(ViewController& child, bool shown, bool animated) {
  const auto keep = child.sharedController();
  // Example: this controller is Appearing and the shown child is Disappeared. The child begins
  // appearing and is left Appearing, and this controller's own end finishes it through
  // childrenForAppearance.
  if (shown && isAppearingOrVisible()) {
    if (!child.isAppearingOrVisible()) child.beginAppearanceTransition(true, animated);
    if (appearance_ == Appearance::Appeared) child.endAppearanceTransition();
    return;
  }
  if (child.isAppearingOrVisible()) child.beginAppearanceTransition(false, animated);
  // A child still shown in a controller on its way out goes with that controller's own end.
  if (!shown || appearance_ == Appearance::Disappeared) child.endAppearanceTransition();
}

// --- Title ---

void ViewController::setTitle(const QString& title) {
  title_ = title;
  navigationItem_->setTitle(title);
}

// --- Containment ---

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  // A null child or this controller itself is ignored, as is a child that is already here.
  if (!child || child.get() == this) return;
  if (const auto old = child->parentViewController()) {
    if (old.get() == this) return;
    // A child of another controller first leaves it, hearing willMove(nullptr) and then removal's
    // didMove(nullptr), before it hears willMove(this).
    child->willMoveToParentViewController(nullptr);
    child->removeFromParentViewController();
  }
  child->willMoveToParentViewController(this);
  children_.push_back(child);
  // Stays empty when this controller is not owned by a shared_ptr.
  child->parent_ = sharedController();
}

void ViewController::removeFromParentViewController() {
  const auto parent = parent_.lock();
  if (!parent) return;
  // Keeps this controller alive while it is erased from the parent's children, which may hold its
  // last strong reference.
  const auto self = sharedController();
  auto& siblings = parent->children_;
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; }),
                 siblings.end());
  parent_.reset();
  didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  // The search starts at the parent and walks up until it finds a NavigationController.
  for (auto c = parentViewController(); c; c = c->parentViewController()) {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(c)) return nav;
  }
  return nullptr;
}

// --- Responder ---

std::shared_ptr<Responder> ViewController::nextResponder() const {
  // Uses view_ directly, so an unloaded view is not loaded here and yields no next responder.
  if (view_) {
    if (auto super = view_->superview()) return super;
  }
  return nullptr;
}

std::shared_ptr<View> ViewController::firstResponderWindow() const { return view_ ? view_->window() : nullptr; }

}  // namespace kit
