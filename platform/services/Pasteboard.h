#pragma once

#include <QString>

namespace kit {

// The general pasteboard: the desktop clipboard's text, as the user pastes it into any program.
// Without a window system (no application object yet) the text is kept in the process. Main
// thread.
class Pasteboard {
public:
  static Pasteboard& generalPasteboard();

  [[nodiscard]] QString string() const;
  void setString(const QString& text);

  Pasteboard(const Pasteboard&) = delete;
  Pasteboard& operator=(const Pasteboard&) = delete;

private:
  Pasteboard() = default;

  QString fallback_;
};

}  // namespace kit
