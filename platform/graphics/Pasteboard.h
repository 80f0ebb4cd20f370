#pragma once

#include <QString>

#include <optional>

namespace kit {

// The general pasteboard: the desktop clipboard's text, as the user pastes it into any program.
// Without a window system (no application object yet) the text is kept in the process. Main
// thread. It needs Qt Gui but no views, so it sits below platform/ui, whose window copies and
// pastes through it.
class Pasteboard {
public:
  static Pasteboard& generalPasteboard();

  [[nodiscard]] QString string() const;
  void setString(const QString& text);

  // The desktop's selection, where it has one (X11's primary selection: the text selected last
  // in any program, which the middle button pastes); none elsewhere.
  [[nodiscard]] std::optional<QString> selectionString() const;
  // Does nothing where the desktop has no selection.
  void setSelectionString(const QString& text);

  Pasteboard(const Pasteboard&) = delete;
  Pasteboard& operator=(const Pasteboard&) = delete;

private:
  Pasteboard() = default;

  QString fallback_;
};

}  // namespace kit
