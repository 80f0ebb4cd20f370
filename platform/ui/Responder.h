#pragma once

#include <memory>

#include "platform/ui/Touch.h"

namespace kit {

class View;

// Something that takes part in the chain that touches travel along when a view does not handle
// them: views, and the controllers that own views. Touch handlers not overridden pass the
// touches on to the next responder.
class Responder : public std::enable_shared_from_this<Responder> {
public:
  Responder() = default;
  virtual ~Responder() = default;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  [[nodiscard]] virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

  virtual void touchesBegan(const TouchSet& touches, const Event& event);
  virtual void touchesMoved(const TouchSet& touches, const Event& event);
  virtual void touchesEnded(const TouchSet& touches, const Event& event);
  virtual void touchesCancelled(const TouchSet& touches, const Event& event);

  // --- First responder: the one responder of a window that takes key input ---
  [[nodiscard]] virtual bool canBecomeFirstResponder() const { return false; }
  [[nodiscard]] virtual bool canResignFirstResponder() const { return true; }
  // Becomes the first responder of its window once the old one has resigned. False when it
  // cannot become one, is in no window, or the old one refuses to resign.
  virtual bool becomeFirstResponder();
  // Stops being the first responder; false when it refuses.
  virtual bool resignFirstResponder();
  [[nodiscard]] bool isFirstResponder() const;
  // The window whose first responder this would be: a view's window; none by default.
  [[nodiscard]] virtual std::shared_ptr<View> firstResponderWindow() const;
  // The first responder of a window (none when it has none or it left that window).
  [[nodiscard]] static std::shared_ptr<Responder> firstResponderOf(const View* window);

  // Told after the first responder of a window changed, with that window (main thread); the
  // window uses it to show and hide the keyboard. One observer at a time; none by default.
  using FirstResponderObserver = void (*)(View* window);
  static void setFirstResponderObserver(FirstResponderObserver observer);
};

}  // namespace kit
