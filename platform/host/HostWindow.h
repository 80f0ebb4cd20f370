#pragma once

#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/LayerChangeSignal.h"
#include "platform/ui/RetainedFrame.h"

namespace kit {

class Window;
class X11KeyWatch;

// The desktop window that shows the device screen: one widget pixel per point (sharper on high
// density displays). It keeps the screen's picture and, when a view changed or an animation runs,
// draws again only the part that changed (RetainedFrame) and hands just that part to the desktop;
// with nothing changing it draws nothing and its frame tick stops, until the next change or the
// time a drawn motion asked for (a spinner's next step). The mouse is a finger
// (press, drag, release); typed text, the IME's committed text and the editing keys under the
// desktop's bindings (KeyCommand) go to the window, and the middle button pastes the desktop's
// selection into a field: the computer's keyboard is the keyboard, so no on-screen one is drawn.
// It runs on the real clock of the main run loop. While it is not the active window the app
// counts as not active (ApplicationState).
class HostWindow : public QWidget {
public:
  explicit HostWindow(std::shared_ptr<Window> window, QWidget* parent = nullptr);
  ~HostWindow() override;

  [[nodiscard]] const std::shared_ptr<Window>& window() const { return window_; }
  // How far one notch of the mouse wheel scrolls: the desktop's lines per notch, 20 points each.
  [[nodiscard]] static double pointsPerWheelNotch();
  // Draws the next frame now if something changed (the frame timer calls it).
  void refresh();
  // Told when each paint of the window begins (true) and when it is done (false); the start-up
  // probe times the first frame with it.
  void setPaintObserver(std::function<void(bool starting)> observer) { paintObserver_ = std::move(observer); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // The mouse wheel and the touchpad scroll the view under the pointer.
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void focusOutEvent(QFocusEvent* event) override;
  // Tab and Shift+Tab belong to the screen's fields, not to the widgets' focus chain.
  bool focusNextPrevChild(bool next) override;
  // The window becoming or ceasing to be the active one makes the app active or not (and says so).
  void changeEvent(QEvent* event) override;

private:
  // The wheel's turn in window points, for the view under the pointer.
  void scrollByWheel(const QWheelEvent& event);
  // A key press for the window: a command under the desktop's bindings, or printable text (what the
  // key meant when it was pressed, KeyPressLog).
  bool takeKey(const QKeyEvent& event);
  // The middle button: the desktop's selection pasted into the text input under the pointer.
  void pasteSelection(Point at);

  // Brings the kept picture up to date and schedules the next frame, while the caller marks the
  // frame as being drawn; returns the part drawn again.
  QRegion drawFrame();
  // When the next frame is due: a frame's time while something moves or changed while it was
  // drawn, the time a drawn motion asked for, or never.
  void scheduleNextFrame();
  // The scale of the window's pixels (above 1 on high density displays).
  [[nodiscard]] double pixelScale() const;

  std::shared_ptr<Window> window_;
  RetainedFrame frame_;
  QTimer frames_;
  // A frame is being drawn (read by the change signal's receiver, on the thread of the change).
  std::atomic<bool> drawing_{false};
  bool mouseDown_ = false;
  std::function<void(bool starting)> paintObserver_;
  // Changes after a frame, heard of at once.
  std::unique_ptr<LayerChangeSignal::Subscription> changes_;
  // On X, what each key press meant at once, whatever holds up this window.
  std::unique_ptr<X11KeyWatch> keyWatch_;
};

}  // namespace kit
