#pragma once

#include <QString>

#include <map>
#include <memory>
#include <vector>

#include "platform/ui/KeyCommand.h"
#include "platform/ui/View.h"

namespace kit {

class KeyInput;
class KeyboardView;
class TouchDispatcher;
class ViewController;

// The root of a screen's view tree: it shows its root controller's view, with views added over
// it (overlays, presented screens), and is where touches and keys come in. One responder of
// the window is the first responder; while that is a text input (KeyInput), the keyboard is up
// and typed text goes to it: the on-screen keyboard covers the bottom of the window, or, in a
// window typed on with the computer's keyboard, nothing is drawn and the keyboard's frame has
// no height. The host and the test
// driver feed touches (window points) and keys here. Subviews stand in three levels, whatever
// order they are added in: screens and overlays, above them the keyboard, and above all the
// alert level (alerts and action sheets).
class Window : public View {
public:
  // An empty frame means the screen's bounds.
  explicit Window(const Rect& frame = Rect());
  ~Window() override;
  static std::shared_ptr<Window> make(const Rect& frame = Rect()) { return std::make_shared<Window>(frame); }

  // --- Root controller ---
  [[nodiscard]] std::shared_ptr<ViewController> rootViewController() const { return root_; }
  // Its view fills the window, below every other subview; on a visible window the old root
  // disappears and the new one appears.
  void setRootViewController(std::shared_ptr<ViewController> controller);
  // The root controller, or the top of the chain of controllers presented over it.
  [[nodiscard]] std::shared_ptr<ViewController> topViewController() const;
  // Shows the window (its root appears) and makes it the key window.
  void makeKeyAndVisible();
  [[nodiscard]] bool isVisible() const { return visible_; }
  [[nodiscard]] bool isKeyWindow() const;
  // The window made key last (none when it is gone).
  [[nodiscard]] static std::shared_ptr<Window> keyWindow();

  // --- Touches, in window points; a finger is any small number ---
  void touchBegan(int finger, Point location);
  void touchMoved(int finger, Point location);
  void touchEnded(int finger, Point location);
  void touchCancelled(int finger);
  void cancelAllTouches();
  [[nodiscard]] bool isTouching() const;

  // --- Keys ---
  [[nodiscard]] std::shared_ptr<Responder> firstResponder() const;
  // Sent to the first responder when it takes text; false when none does. In a window typed on
  // with the computer's keyboard, keys also go back to the text input edited last once it
  // closed its own keyboard (a field that is full does), unless the user left it (Escape, a tap
  // elsewhere) or it can no longer be reached: it becomes the first responder again.
  bool insertText(const QString& text);
  bool deleteBackward();

  // Resigns the first responder when it is a text input (the Escape key); false when there is none.
  bool endEditing();
  // A key that edits, moves or confirms: the caret and selection keys, Delete and the clipboard
  // go to the text input; Tab moves to the next input on the screen (Shift+Tab the previous);
  // Return goes to the input, and when it does nothing with it confirms the overlay in front;
  // Escape closes the overlay in front, else ends the editing (the overlay in front: the
  // frontmost view with DialogKeys that a tap could reach). False when nothing took the key.
  bool performKeyCommand(KeyCommand command);
  // Pastes the text into the text input at a window point (the middle button's paste of the
  // desktop's selection): it becomes the first responder, the caret goes to the point. False
  // when no text input is there.
  bool pasteAt(Point location, const QString& text);
  // The dialog in front: the frontmost overlay with DialogKeys (an alert, a sheet, a card, an open
  // drawer) that a tap could reach, which the keys go to; none when there is none.
  [[nodiscard]] std::shared_ptr<View> frontDialog();

  // --- Keyboard ---
  // True (the default) draws the on-screen keyboard, as a phone does and as the headless
  // pictures show it. False: the window is typed on with a hardware keyboard; no keyboard is
  // drawn and the keyboard notifications carry a frame of no height at the window's bottom.
  void setShowsOnScreenKeyboard(bool shows);
  [[nodiscard]] bool showsOnScreenKeyboard() const { return showsOnScreenKeyboard_; }
  // True while a text input is the first responder.
  [[nodiscard]] bool isKeyboardVisible() const { return keyboardVisible_; }
  // How much of the window the keyboard covers while it is up: keyboard::Height, or 0 without
  // the on-screen keyboard.
  [[nodiscard]] double keyboardHeight() const;
  // Where the keyboard covers the window once it is up (empty while it is down; of no height at
  // the window's bottom without the on-screen keyboard).
  [[nodiscard]] Rect keyboardFrame() const;
  [[nodiscard]] const std::shared_ptr<KeyboardView>& keyboardView() const { return keyboardView_; }

  // --- Alert level ---
  // Adds the view above everything else in the window, the keyboard included, where what is
  // added later cannot cover it; among the views of this level the last added is on top. The
  // view leaves the level when it leaves the window.
  void addSubviewAtAlertLevel(std::shared_ptr<View> view);
  [[nodiscard]] bool isAtAlertLevel(const View* view) const;

  void layoutSubviews() override;
  void willRemoveSubview(View* subview) override;
  void didReorderSubviews() override;

private:
  struct TouchStart {
    Point location;
    std::weak_ptr<View> view;
    // What was being edited when the touch began.
    std::weak_ptr<Responder> editing;
    bool moved = false;
  };
  static void firstResponderChanged(View* window);
  void firstResponderDidChange();
  // The text input keys go to (see insertText), made first responder again if need be; none
  // when there is none.
  std::shared_ptr<Responder> keyInput();
  // Whether a tap at the middle of the view's visible part would land on it (the keyboard's
  // panel, which covers no input for the keys, counts as the view).
  bool reaches(const View& view);
  bool pressReturn();
  bool pressEscape();
  bool moveFocus(bool forward);
  // Hands the input's selection to the desktop's selection, where it has one.
  static void shareSelection(const KeyInput& input);
  void scheduleKeyboardUpdate();
  void updateKeyboard();
  void showKeyboard();
  void hideKeyboard();
  void postKeyboard(const QString& name, const Rect& frame, double duration) const;
  void resignOnTouchOutside(const TouchStart& start);
  TouchDispatcher& dispatcher();

  std::shared_ptr<ViewController> root_;
  bool visible_ = false;
  std::unique_ptr<TouchDispatcher> dispatcher_;
  std::map<int, TouchStart> touches_;
  std::shared_ptr<KeyboardView> keyboardView_;
  bool keyboardVisible_ = false;
  bool showsOnScreenKeyboard_ = true;
  bool keyboardUpdatePending_ = false;
  // The text input that is the first responder, and the one edited last that closed its own
  // keyboard (the keys' target on a desktop window); forgotten when the user ends the editing.
  std::weak_ptr<Responder> editingInput_;
  std::weak_ptr<Responder> lastInput_;
  bool userEndsEditing_ = false;
  // Back to front.
  std::vector<View*> alertLevel_;
  bool restacking_ = false;
};

}  // namespace kit
