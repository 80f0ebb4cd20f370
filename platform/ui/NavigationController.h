#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/ViewController.h"

namespace kit {

class GestureRecognizer;
class NavigationBar;
class ScreenEdgePanGestureRecognizer;

// A stack of screens with a navigation bar: pushing slides the new screen in from the right
// over 0.3 s, popping slides it back out, and a swipe from the left edge pops interactively.
// Only the top screen's view is shown; the screens below keep their views. The bar shows the
// top screen's navigation item. Lifecycle calls follow the platform's order: for a push the
// old top hears viewWillDisappear, the new one viewWillAppear, then the old viewDidDisappear and
// the new viewDidAppear. A push or pop asked while another runs waits for it.
class NavigationController : public ViewController {
public:
  using Operation = NavigationControllerDelegate::Operation;

  explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
  ~NavigationController() override;
  static std::shared_ptr<NavigationController> make(std::shared_ptr<ViewController> root = nullptr);

  // --- The stack ---
  [[nodiscard]] const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  // Replaces the stack at once (without animation).
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
  [[nodiscard]] std::shared_ptr<ViewController> topViewController() const;
  // The top screen, or what is presented over this controller.
  [[nodiscard]] std::shared_ptr<ViewController> visibleViewController() const;
  // A controller already in a stack or presented is refused (logged).
  virtual void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
  // The popped screen (none on the root).
  virtual std::shared_ptr<ViewController> popViewController(bool animated);
  // Pops down to a screen of the stack; the popped ones, bottom first (none when it is not in
  // the stack or already on top).
  std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller, bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
  // While a push or pop is on screen.
  [[nodiscard]] bool isTransitioning() const { return transitioning_; }

  // --- The bar ---
  [[nodiscard]] const std::shared_ptr<NavigationBar>& navigationBar();
  [[nodiscard]] bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);
  // Where a screen's view goes: under the bar when it is visible and opaque (or the screen
  // does not extend under it), else the whole view.
  [[nodiscard]] Rect contentFrameFor(const ViewController& controller);

  // --- The back swipe ---
  [[nodiscard]] std::shared_ptr<GestureRecognizer> interactivePopGestureRecognizer();

  // --- Delegate ---
  [[nodiscard]] std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  void loadView() override;

protected:
  [[nodiscard]] std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;

private:
  friend class NavigationView;
  struct Swipe;
  // The root given to the constructor becomes a child once a shared pointer holds this.
  void adoptRoot();
  void layoutContent();
  void updateBar(bool animated);
  [[nodiscard]] bool isOnScreen() const;
  // Brings what shows in line with the stack: from the screen shown to the top one.
  void sync(Operation operation, bool animated);
  void transition(Operation operation, const std::shared_ptr<ViewController>& from,
                  const std::shared_ptr<ViewController>& to, bool animated);
  void settle(const std::shared_ptr<ViewController>& to);
  void handleSwipe(ScreenEdgePanGestureRecognizer& recognizer);
  void finishSwipe(bool complete);
  [[nodiscard]] bool swipeMayBegin() const;
  std::vector<std::shared_ptr<ViewController>> popTo(size_t index, bool animated);

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<ViewController> pendingRoot_;
  // What the content shows (the top once no transition runs).
  std::shared_ptr<ViewController> shown_;
  // Left the stack; they leave their parent once their screen is gone.
  std::vector<std::shared_ptr<ViewController>> leaving_;
  // Joined the stack; told they moved in once their screen is shown (or passed over).
  std::vector<std::shared_ptr<ViewController>> arriving_;
  std::shared_ptr<NavigationBar> bar_;
  std::shared_ptr<View> content_;
  std::shared_ptr<ScreenEdgePanGestureRecognizer> swipe_;
  std::unique_ptr<Swipe> swiping_;
  std::weak_ptr<NavigationControllerDelegate> delegate_;
  bool barHidden_ = false;
  bool transitioning_ = false;
  // A change of the stack asked while a transition ran.
  bool syncPending_ = false;
  bool pendingAnimated_ = false;
  Operation pendingOperation_ = Operation::None;
};

}  // namespace kit
