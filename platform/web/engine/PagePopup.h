#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

#include "platform/graphics/Geometry.h"

class QWidget;

namespace kit {

// A page's own pop-up (a <select>'s list, a date field's chooser) shown inside its web view. The
// engine makes each as a pop-up window of the hidden engine view, with drawing and input of its
// own. It is caught as the engine makes it a pop-up, before it is shown: it never becomes a window
// on the desktop, and stays out of the toolkit's pop-up mode (which would take the app window's
// mouse and keys for itself). The web view draws it over the page at its field and gives it the
// taps and drags that land on it; the keys go to the page, which hands them to its open pop-up.
// The engine closes it as usual: when a choice is made, on Escape, when its field loses the focus.
class PagePopup : public QObject {
public:
  struct Hooks {
    // A pop-up is shown: the page is to be asked where its field is (setField).
    std::function<void()> opened;
    // It moved, changed its size or painted: the view draws again.
    std::function<void()> changed;
    // It went.
    std::function<void()> closed;
  };

  // Watches the engine view for the pop-ups it makes.
  PagePopup(QWidget* engineView, Hooks hooks);

  [[nodiscard]] bool isOpen() const;
  // Where its field is in the view's points (none when the page could not say); the pop-up is
  // drawn once this is known.
  void setField(std::optional<Rect> field);
  [[nodiscard]] bool isPlaced() const { return isOpen() && placed_; }
  // Where it shows in a view of that size in points (see placePopup); null unless it is placed.
  [[nodiscard]] Rect frame(Size view, double scale) const;
  // Its latest picture, at the device scale.
  [[nodiscard]] QImage picture();
  // The engine's widget of the pop-up, which takes its mouse and wheel events.
  [[nodiscard]] QWidget* target() const { return popup_.data(); }
  // Dismissed as a click outside a pop-up dismisses it: its field keeps its value.
  void close();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void adopt(QWidget* popup);
  void gone();

  QPointer<QWidget> engineView_;
  QPointer<QWidget> popup_;
  Hooks hooks_;
  // Shown and not gone yet.
  bool shown_ = false;
  std::optional<Rect> field_;
  bool placed_ = false;
  QImage picture_;
  bool dirty_ = false;
  bool grabbing_ = false;
};

}  // namespace kit
