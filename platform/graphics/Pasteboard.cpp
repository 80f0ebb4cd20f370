/*
 * Reads and writes text through Qt's clipboard when a QGuiApplication exists, and otherwise
 * through a string kept in the process. Selection calls use the clipboard's Selection mode only
 * where the platform supports it.
 */
#include "platform/graphics/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kit {

Pasteboard& Pasteboard::generalPasteboard() {
  static Pasteboard* pasteboard = new Pasteboard;  // lives as long as the process
  return *pasteboard;
}

QString Pasteboard::string() const {
  // A QCoreApplication without a GUI, or no application at all, has no clipboard, so the kept
  // string is read instead.
  if (auto* clipboard =
          qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr) {
    return clipboard->text();
  }
  return fallback_;
}

void Pasteboard::setString(const QString& text) {
  // The kept string is set in every case, so string() returns it whenever no GUI application
  // exists.
  fallback_ = text;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::clipboard()->setText(text);
}

namespace {

QClipboard* selectionClipboard() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Where supportsSelection() is false, this yields null: selectionString() then gives nullopt and
  // setSelectionString() does nothing.
  return clipboard && clipboard->supportsSelection() ? clipboard : nullptr;
}

}  // namespace

std::optional<QString> Pasteboard::selectionString() const {
  if (auto* clipboard = selectionClipboard()) return clipboard->text(QClipboard::Selection);
  return std::nullopt;
}

void Pasteboard::setSelectionString(const QString& text) {
  if (auto* clipboard = selectionClipboard()) clipboard->setText(text, QClipboard::Selection);
}

}  // namespace kit
