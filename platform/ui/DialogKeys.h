#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kit {

class Control;
class View;

// How a modal overlay or sheet (an alert, a card, a bottom sheet, a menu, a panel, a page shown
// over the screen) answers the Return and Escape keys of a computer's keyboard. One rule for all:
//   - Escape closes it as its cancel or close does: it presses the cancel control (a cancel
//     button, a close mark, the shade whose tap closes it), else runs the close action; a notice
//     that has neither closes with its only button.
//   - Return presses its confirming control where it has exactly one; of several choices, or of
//     none, it presses nothing.
// A control counts while a tap could press it in the overlay: enabled, shown, inside it. The
// overlay declares its parts on its own root view (View::setDialogKeys); the window sends the
// keys, when nothing being edited takes them, to the frontmost overlay a tap could reach and to
// none behind it.
// Posted with the window as its object when a view carrying DialogKeys (or holding one) has left
// the window: what waits until no dialog stands in front looks again.
inline const QString WindowDialogDidCloseNotification = QStringLiteral("WindowDialogDidCloseNotification");

struct DialogKeys {
  // The control a tap on which gives up (none: the overlay has no such control).
  std::weak_ptr<Control> cancel;
  // What closes it when no cancel control does (a viewer that closes on any tap).
  std::function<void()> close;
  // The controls that go on with something: a confirm button, a menu's entries, a sheet's ways.
  std::vector<std::weak_ptr<Control>> confirming;

  // The keys, by the rule, for the overlay the parts were declared on; false when the key has
  // nothing to do there.
  bool escape(const View& overlay) const;
  bool confirm(const View& overlay) const;

  // The controls of the overlay each key would press now (none: the key presses no control).
  [[nodiscard]] std::shared_ptr<Control> escapeControl(const View& overlay) const;
  [[nodiscard]] std::shared_ptr<Control> confirmControl(const View& overlay) const;
};

}  // namespace kit
