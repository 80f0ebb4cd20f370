#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/ViewController.h"

namespace kit {

class PanGestureRecognizer;
class TapGestureRecognizer;

enum class DrawerSide { None, Left, Right };

// Posted with the DrawerController as its object when the drawers no longer show: the one that
// showed has slid away, whether closed by a call, a key, a tap or a drag.
inline const QString DrawerControllerDidCloseNotification = QStringLiteral("DrawerControllerDidCloseNotification");

// Gestures that open a drawer (bit mask).
enum OpenDrawerGesture : unsigned {
  OpenDrawerGestureNone = 0,
  // A pan that starts on the navigation bar of the centre.
  OpenDrawerGesturePanningNavigationBar = 1u << 1,
  // A pan anywhere on the centre view.
  OpenDrawerGesturePanningCenterView = 1u << 2,
  // A pan that starts within the bezel range of the screen's edge.
  OpenDrawerGestureBezelPanningCenterView = 1u << 3,
};

// Gestures that close an open drawer (bit mask).
enum CloseDrawerGesture : unsigned {
  CloseDrawerGestureNone = 0,
  CloseDrawerGesturePanningNavigationBar = 1u << 1,
  CloseDrawerGesturePanningCenterView = 1u << 2,
  CloseDrawerGestureBezelPanningCenterView = 1u << 3,
  CloseDrawerGestureTapNavigationBar = 1u << 4,
  CloseDrawerGestureTapCenterView = 1u << 5,
  // A pan on the open drawer itself.
  CloseDrawerGesturePanningDrawerView = 1u << 6,
};

// The side-drawer container: a centre screen with a drawer under it on the left and one on the
// right. Opening a drawer slides the centre aside by the drawer's width (the centre casting a
// shadow on the drawer) while the drawer follows with a parallax: it trails behind by its
// width divided by the factor times the share still hidden. Drawers open and close by toggle()
// and closeDrawer(), and by the gestures the two masks allow (mask 0: none). While a drawer is
// open the centre takes no touches of its own: they close the drawer when the close mask says
// so. Drawers appear and disappear as they open and close. On a computer's keyboard an open
// drawer is a dialog (DialogKeys): Escape closes it.
class DrawerController : public ViewController, public GestureRecognizerDelegate {
public:
  using Completion = std::function<void(bool finished)>;
  // Points per second of a drawer animation.
  static constexpr double AnimationVelocity = 840;
  static constexpr double BezelRange = 20;

  explicit DrawerController(std::shared_ptr<ViewController> center = nullptr,
                            std::shared_ptr<ViewController> left = nullptr,
                            std::shared_ptr<ViewController> right = nullptr);
  ~DrawerController() override;
  static std::shared_ptr<DrawerController> make(std::shared_ptr<ViewController> center,
                                                std::shared_ptr<ViewController> left = nullptr,
                                                std::shared_ptr<ViewController> right = nullptr);
  // The drawer controller that holds a controller (itself, or one of its ancestors).
  [[nodiscard]] static std::shared_ptr<DrawerController> of(const ViewController& controller);

  // --- Screens ---
  [[nodiscard]] const std::shared_ptr<ViewController>& centerViewController() const { return center_; }
  void setCenterViewController(std::shared_ptr<ViewController> controller);
  [[nodiscard]] const std::shared_ptr<ViewController>& leftDrawerViewController() const { return left_; }
  // Replacing the drawer that is open closes it first.
  void setLeftDrawerViewController(std::shared_ptr<ViewController> controller);
  [[nodiscard]] const std::shared_ptr<ViewController>& rightDrawerViewController() const { return right_; }
  void setRightDrawerViewController(std::shared_ptr<ViewController> controller);

  // --- Look ---
  [[nodiscard]] double maximumLeftDrawerWidth() const { return leftWidth_; }
  void setMaximumLeftDrawerWidth(double width);
  [[nodiscard]] double maximumRightDrawerWidth() const { return rightWidth_; }
  void setMaximumRightDrawerWidth(double width);
  [[nodiscard]] bool showsShadow() const { return showsShadow_; }
  void setShowsShadow(bool on);
  // 0: the drawer does not move while it opens.
  [[nodiscard]] double parallaxFactor() const { return parallax_; }
  void setParallaxFactor(double factor);

  // --- Gestures ---
  [[nodiscard]] unsigned openDrawerGestureModeMask() const { return openMask_; }
  void setOpenDrawerGestureModeMask(unsigned mask) { openMask_ = mask; }
  [[nodiscard]] unsigned closeDrawerGestureModeMask() const { return closeMask_; }
  void setCloseDrawerGestureModeMask(unsigned mask) { closeMask_ = mask; }

  // --- Opening and closing ---
  [[nodiscard]] DrawerSide openSide() const { return openSide_; }
  // The side that shows, wholly or in part: open, or sliding or dragged in or out. None while the
  // centre covers the screen.
  [[nodiscard]] DrawerSide shownSide() const { return showing_ != DrawerSide::None ? showing_ : openSide_; }
  // Opens the side, or closes it when it is the open one.
  void toggleDrawerSide(DrawerSide side, bool animated, Completion completion = {});
  void openDrawerSide(DrawerSide side, bool animated, Completion completion = {});
  void closeDrawer(bool animated, Completion completion = {});
  // How far the centre is moved now (positive: the left drawer shows).
  [[nodiscard]] double centerOffset() const;
  [[nodiscard]] static double animationDuration(double distance);

  // A bar button item showing three bars (the menu sign) that calls the action when tapped.
  [[nodiscard]] static std::shared_ptr<BarButtonItem> menuBarButtonItem(BarButtonItem::Action action);

  void loadView() override;

  // --- GestureRecognizerDelegate ---
  bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;
  bool shouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) override;

protected:
  [[nodiscard]] std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;

private:
  friend class DrawerView;
  void adopt();
  void install(const std::shared_ptr<ViewController>& controller, DrawerSide side);
  void uninstall(const std::shared_ptr<ViewController>& controller);
  void layoutDrawers();
  void setOffset(double offset);
  void animateTo(double offset, bool animated, std::function<void(bool)> done);
  void handlePan(PanGestureRecognizer& recognizer);
  void handleTap(TapGestureRecognizer& recognizer);
  void sideWillShow(DrawerSide side, bool animated);
  void sideDidShow(DrawerSide side);
  void sideWillHide(DrawerSide side, bool animated);
  void sideDidHide(DrawerSide side);
  // Says so once the last drawer that showed has slid away.
  void postClosedIfCovered();
  [[nodiscard]] const std::shared_ptr<ViewController>& controllerOf(DrawerSide side) const;
  [[nodiscard]] double widthOf(DrawerSide side) const;
  [[nodiscard]] Rect navigationBarFrame() const;
  [[nodiscard]] bool inCenter(Point p) const;

  std::shared_ptr<ViewController> center_, left_, right_;
  bool adopted_ = false;
  std::shared_ptr<View> centerContainer_, leftContainer_, rightContainer_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::shared_ptr<TapGestureRecognizer> tap_;
  double leftWidth_ = 280;
  double rightWidth_ = 280;
  bool showsShadow_ = true;
  double parallax_ = 0;
  unsigned openMask_ = OpenDrawerGestureNone;
  unsigned closeMask_ = CloseDrawerGestureNone;
  DrawerSide openSide_ = DrawerSide::None;
  // The side shown while a pan or an animation moves the centre.
  DrawerSide showing_ = DrawerSide::None;
  double panStart_ = 0;
  bool animating_ = false;
};

}  // namespace kit
