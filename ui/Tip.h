#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "ui/ProgressOverlay.h"

// The one place through which screens (and the server client on session expiry) show a busy
// spinner, a short message, a success note or an error note over a view: at most one overlay
// per view, a null view means the application window (where a message, success or error note
// stands above the window's dialogs, sheets and keyboard, a spinner below them), and the drawing
// happens on the main queue whatever thread calls. Texts are null for none. A text of fewer than 15 UTF-16 units is
// short and goes into the overlay's label; a longer one into its details text. Messages,
// success and error notes hide 2.0 s after they show; the spinner stays until hidden.
class Tip {
public:
  Tip() = delete;

  // The overlay on the view (the window for null), made and added when it has none (not shown
  // yet); an existing one is returned untouched. Main thread.
  static std::shared_ptr<ProgressOverlay> getCreateHudForView(std::shared_ptr<kit::View> view);
  // Spinner; the label changes only for a non-null text. No timed hide.
  static void tipProgress(const QString& text, std::shared_ptr<kit::View> view);
  // Fades the view's overlay out (null: the window's); makes none.
  static void tipHideOnView(std::shared_ptr<kit::View> view);
  // Main thread, at once: removes the view's overlay without animation, and drops the overlays
  // queued for that view before this call that have not shown yet. A null view hides nothing.
  static void tipImmediateHideOnView(const std::shared_ptr<kit::View>& view);
  // Text only in the label, no timed hide.
  static void showTip(const QString& text, std::shared_ptr<kit::View> view);
  // Text only, hidden after 2.0 s. Logs "tip msg :%@".
  static void tipMsg(const QString& text, std::shared_ptr<kit::View> view);
  // The "tipError" picture with a short text as label (logs "tip error :%@"); a long text goes
  // through tipErrorTitle with no title.
  static void tipError(const QString& text, std::shared_ptr<kit::View> view);
  // The "tipError" picture with title and detail, hidden after 2.0 s. Logs
  // "tip error title:%@, detail:%@".
  static void tipErrorTitle(const QString& title, const QString& detail, std::shared_ptr<kit::View> view);
  // The "tipSuccess" picture, the text split as for messages, hidden after 2.0 s. Logs
  // "tip success :%@".
  static void tipSuccess(const QString& text, std::shared_ptr<kit::View> view);

  // The seconds a message stays up, and the length from which a text counts as long.
  static constexpr double kMessageSeconds = 2.0;
  static constexpr int kShortTextLimit = 15;

  // Where null views go: the application window, which is the key window unless the shell
  // names its own window here (any thread; an empty provider goes back to the key window).
  using WindowProvider = std::function<std::shared_ptr<kit::View>()>;
  static void setApplicationWindowProvider(WindowProvider provider);
  [[nodiscard]] static std::shared_ptr<kit::View> applicationWindow();
};
