#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

namespace kit {

class ViewController;
class Window;

namespace testing {

// Drives a screen headless the way a person would, for tests and tours: a window of the device
// size on the run loop's virtual clock, a root controller, taps and swipes at what shows, typed
// text, time moved on, what the screen shows read back as texts or drawn as a picture. Finding
// looks at visible views only: in the window, not hidden, not transparent, not clipped away.
// The driver sets the main screen to its size and puts the previous size back when it goes.
class Driver {
public:
  explicit Driver(Size screen = Size(375, 667), double scale = 2);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  [[nodiscard]] Window& window() const { return *window_; }
  [[nodiscard]] const std::shared_ptr<Window>& windowPointer() const { return window_; }
  // Sets the window's root controller and lets it settle.
  void setRootViewController(std::shared_ptr<ViewController> controller);

  // --- Time (virtual) ---
  void advance(double seconds);
  // Runs what is ready now, without moving time.
  void idle();
  // Moves time on frame by frame until no animation with an end is running (at most the
  // limit); returns whether everything came to rest.
  bool settle(double limitSeconds = 5);

  // --- Pictures ---
  // Scale 0: the device scale.
  [[nodiscard]] QImage render(double scale = 0) const;
  bool writePng(const QString& path, double scale = 0) const;

  // --- Finding (visible views only) ---
  [[nodiscard]] bool isVisible(const View& view) const;
  // The first view (back to front, depth first) showing the text: a label, or the button
  // whose title it is. Exact text.
  [[nodiscard]] std::shared_ptr<View> findViewWithText(const QString& text) const;
  [[nodiscard]] std::vector<std::shared_ptr<View>> findViewsWithText(const QString& text) const;
  [[nodiscard]] std::shared_ptr<View> findViewWithTag(long tag) const;
  template <typename T>
  [[nodiscard]] std::vector<std::shared_ptr<T>> findViews(const std::function<bool(const T&)>& test = {}) const {
    std::vector<std::shared_ptr<T>> found;
    for (const auto& v : visibleViews()) {
      if (auto t = std::dynamic_pointer_cast<T>(v)) {
        if (!test || test(*t)) found.push_back(t);
      }
    }
    return found;
  }
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> findView(const std::function<bool(const T&)>& test = {}) const {
    auto all = findViews<T>(test);
    return all.empty() ? nullptr : all.front();
  }
  // Every visible view, back to front.
  [[nodiscard]] std::vector<std::shared_ptr<View>> visibleViews() const;
  // The texts of all visible labels, back to front.
  [[nodiscard]] QStringList visibleTexts() const;
  [[nodiscard]] bool isShowing(const QString& text) const { return findViewWithText(text) != nullptr; }
  // Where the view's visible part is, in window points (empty when it does not show).
  [[nodiscard]] Rect visibleRect(const View& view) const;

  // --- Touch ---
  // Taps the middle of the view's visible part. False (and no tap) when the view does not
  // show or something in front of it would take the touch.
  bool tap(const View& view);
  bool tapText(const QString& text);
  // A tap at a window point; returns the view that took it.
  std::shared_ptr<View> tapAt(Point point);
  // A finger held down for a while, then lifted.
  void press(Point point, double seconds);
  // A finger moved in steps over the duration (time moves with it), then lifted.
  void swipe(Point from, Point to, double duration = 0.25, int steps = 12);

  // --- Wheel ---
  // One turn of the mouse wheel at a window point, moving the content under it by `delta` points
  // (positive: towards its end, down or right), as the window's wheel does (a notch is
  // HostWindow::pointsPerWheelNotch()). Returns whether any view used some of it.
  bool wheel(Point at, Point delta);
  // A touchpad's two-finger scroll at a window point: the delta in fine steps spread over the
  // duration (time moves with it). Returns whether any view used some of it.
  bool touchpadScroll(Point at, Point delta, double duration = 0.25, int steps = 10);

  // --- Keys ---
  // Types the text one character at a time into the first responder; false when none takes it.
  bool type(const QString& text);
  bool deleteBackward(int times = 1);
  // A key or a combination by its portable name ("Return", "Escape", "Tab", "Shift+Left",
  // "Ctrl+V"), read under the desktop's key bindings as the window host reads it; false when
  // nothing took it.
  bool pressKey(const QString& keys);

  // --- Controllers ---
  // The root, or the top of what is presented over it.
  [[nodiscard]] std::shared_ptr<ViewController> topViewController() const;
  // The top presented controller (none when nothing is presented).
  [[nodiscard]] std::shared_ptr<ViewController> presentedViewController() const;
  // The screen a person sees: the top controller, followed into navigation stacks (the top
  // screen) and drawer containers (the open drawer, else the centre).
  [[nodiscard]] std::shared_ptr<ViewController> visibleViewController() const;

private:
  void collect(const std::shared_ptr<View>& view, const Rect& clip, double alpha,
               std::vector<std::shared_ptr<View>>& out) const;

  std::shared_ptr<Window> window_;
  Size previousSize_;
  double previousScale_ = 2;
  bool previousVirtual_ = false;
};

}  // namespace testing
}  // namespace kit
