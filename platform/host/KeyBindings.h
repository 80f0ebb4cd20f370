#pragma once

#include <optional>

#include "platform/ui/KeyCommand.h"

class QKeyEvent;

namespace kit {

// The command a key press stands for under the desktop's key bindings (Ctrl+V or Shift+Insert
// pastes, Shift+Right selects ...); none for a key that only types text, or does nothing here.
// The window host and the test driver read keys through it alike.
[[nodiscard]] std::optional<KeyCommand> keyCommandFor(const QKeyEvent& event);

}  // namespace kit
