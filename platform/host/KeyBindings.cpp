/*
 * Turns a key press into a KeyCommand in two passes: the platform's standard key sequences, tried
 * in table order, and then a short switch on plain keys. A key matching neither yields none.
 */
#include "platform/host/KeyBindings.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace kit {

std::optional<KeyCommand> keyCommandFor(const QKeyEvent& event) {
  // The bindings first: Shift+Delete cuts rather than deletes, Shift+Insert pastes.
  struct Binding {
    QKeySequence::StandardKey key;
    KeyCommand command;
  };
  // The first match in this table wins, and the table is tried before the switch below, so a
  // standard sequence always outranks a plain key.
  static const Binding bindings[] = {
      {QKeySequence::Cut, KeyCommand::Cut},
      {QKeySequence::Copy, KeyCommand::Copy},
      {QKeySequence::Paste, KeyCommand::Paste},
      {QKeySequence::SelectAll, KeyCommand::SelectAll},
      {QKeySequence::SelectPreviousChar, KeyCommand::SelectLeft},
      {QKeySequence::SelectNextChar, KeyCommand::SelectRight},
      {QKeySequence::SelectStartOfLine, KeyCommand::SelectHome},
      {QKeySequence::SelectEndOfLine, KeyCommand::SelectEnd},
      {QKeySequence::SelectPreviousLine, KeyCommand::SelectUp},
      {QKeySequence::SelectNextLine, KeyCommand::SelectDown},
      {QKeySequence::MoveToPreviousChar, KeyCommand::Left},
      {QKeySequence::MoveToNextChar, KeyCommand::Right},
      {QKeySequence::MoveToStartOfLine, KeyCommand::Home},
      {QKeySequence::MoveToEndOfLine, KeyCommand::End},
      {QKeySequence::MoveToPreviousLine, KeyCommand::Up},
      {QKeySequence::MoveToNextLine, KeyCommand::Down},
      {QKeySequence::Delete, KeyCommand::Delete},
  };
  for (const Binding& binding : bindings) {
    if (event.matches(binding.key)) return binding.command;
  }
  // Plain keys, with no Ctrl or Alt held (Shift+Tab arrives as Backtab).
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return std::nullopt;
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return KeyCommand::Return;
    case Qt::Key_Escape: return KeyCommand::Escape;
    // Some platforms report Shift+Tab as Key_Tab with Shift held rather than as Key_Backtab, so
    // both forms give Backtab.
    case Qt::Key_Tab: return (event.modifiers() & Qt::ShiftModifier) ? KeyCommand::Backtab : KeyCommand::Tab;
    case Qt::Key_Backtab: return KeyCommand::Backtab;
    case Qt::Key_Backspace: return KeyCommand::Backspace;
    default: return std::nullopt;
  }
}

}  // namespace kit
