#pragma once

namespace kit {

// A key of the computer's keyboard that edits, moves or confirms rather than types, as the host
// reads it from the desktop's key bindings: the window sends it to the text being edited, or to
// the confirm or cancel button of what is shown in front.
enum class KeyCommand {
  Return,
  Escape,
  Tab,
  Backtab,
  Backspace,
  Delete,
  Left,
  Right,
  Home,
  End,
  Up,
  Down,
  SelectLeft,
  SelectRight,
  SelectHome,
  SelectEnd,
  SelectUp,
  SelectDown,
  SelectAll,
  Copy,
  Cut,
  Paste,
};

}  // namespace kit
