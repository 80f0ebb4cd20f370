#include "platform/ui/EditableText.h"

#include <QStringList>

#include <algorithm>

#include "platform/foundation/Text.h"
#include "platform/ui/TextEditLayout.h"

namespace kit {

namespace {

// Line breaks as one line takes them: those at the ends dropped, those inside as spaces.
QString asOneLine(const QString& text) {
  QString line = text;
  line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  while (line.startsWith(QLatin1Char('\n'))) line.remove(0, 1);
  while (line.endsWith(QLatin1Char('\n'))) line.chop(1);
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return line;
}

// Line breaks as several lines take them: each one a line feed.
QString asLines(const QString& text) {
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return lines;
}

// A mark set on the character before it (an accent, a vowel sign) and meant to be taken back on
// its own; an emoji's presentation selector and a keycap's frame belong to the emoji.
bool isAccent(QStringView codePoint) {
  const char32_t c = codePoint.toUcs4().value(0);
  if ((c >= 0xFE00 && c <= 0xFE0F) || c == 0x20E3) return false;
  switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing: return true;
    default: return false;
  }
}

}  // namespace

// --- The value ---

QString EditableText::selectedText() const {
  const TextRange range = selectedRange();
  return text_.mid(range.location, range.length);
}

int EditableText::wholeCharacterPosition(int index) const {
  index = std::clamp(index, 0, int(text_.size()));
  if (index > 0 && index < text_.size() && text_[index].isLowSurrogate() && text_[index - 1].isHighSurrogate()) {
    return index - 1;
  }
  return index;
}

TextRange EditableText::wholeCharacters(TextRange range) const {
  range = clampedRange(range, int(text_.size()));
  const int start = wholeCharacterPosition(range.location);
  return TextRange{start, wholeCharacterPosition(range.end()) - start};
}

void EditableText::setText(const QString& text) {
  text_ = text;
  ends_ = SelectionEnds{int(text_.size()), int(text_.size())};
  lineOffset_.reset();
}

void EditableText::select(SelectionEnds ends) {
  ends_ = SelectionEnds{wholeCharacterPosition(ends.anchor), wholeCharacterPosition(ends.caret)};
  lineOffset_.reset();
}

void EditableText::setSelectedRange(TextRange range) {
  range = clampedRange(range, int(text_.size()));
  select(SelectionEnds{range.location, range.end()});
}

void EditableText::selectAll() { select(SelectionEnds{0, int(text_.size())}); }

// --- Edits ---

std::optional<EditableText::Edit> EditableText::insertion(const QString& text, Rules rules) const {
  // The keyboard's characters on each line; a view of several lines keeps its return key whatever
  // the keyboard.
  QStringList lines = (rules.multiline ? asLines(text) : asOneLine(text)).split(QLatin1Char('\n'));
  for (QString& line : lines) line = filterForKeyboard(rules.keyboard, line);
  const QString kept = text::withoutLoneSurrogates(lines.join(QLatin1Char('\n')));
  if (kept.isEmpty()) return std::nullopt;
  return Edit{selectedRange(), kept};
}

std::optional<EditableText::Edit> EditableText::backwardDeletion() const {
  const TextRange selected = selectedRange();
  if (selected.length > 0) return Edit{selected, QString()};
  const int at = selected.location;
  if (at <= 0) return std::nullopt;
  const bool pair = at >= 2 && text_[at - 1].isLowSurrogate() && text_[at - 2].isHighSurrogate();
  const int last = pair ? 2 : 1;
  // The character as the user sees it, unless it ends in an accent: then only the accent goes.
  const int start = previousCaretPosition(text_, at);
  const bool accent = at - start > last && isAccent(QStringView(text_).mid(at - last, last));
  const int length = accent ? last : at - start;
  return Edit{TextRange{at - length, length}, QString()};
}

std::optional<EditableText::Edit> EditableText::forwardDeletion() const {
  const TextRange selected = selectedRange();
  if (selected.length > 0) return Edit{selected, QString()};
  const int next = nextCaretPosition(text_, selected.location);
  if (next <= selected.location) return std::nullopt;
  return Edit{TextRange{selected.location, next - selected.location}, QString()};
}

bool EditableText::apply(Edit edit, const Question& shouldChange) {
  const TextRange asked = wholeCharacters(edit.range);
  if (shouldChange && !shouldChange(asked, edit.replacement)) return false;
  // The question may have changed the text meanwhile: the range is held to what is there now.
  const TextRange range = wholeCharacters(asked);
  text_.replace(range.location, range.length, edit.replacement);
  const int caret = range.location + int(edit.replacement.size());
  ends_ = SelectionEnds{caret, caret};
  lineOffset_.reset();
  return true;
}

// --- Caret keys ---

void EditableText::moveCaret(CaretMove move, bool extend, const TextEditLayout& layout) {
  const TextRange selected = selectedRange();
  const bool collapse = !extend && selected.length > 0;
  int target = ends_.caret;
  std::optional<double> offset;
  switch (move) {
    case CaretMove::Left: target = collapse ? selected.location : previousCaretPosition(text_, ends_.caret); break;
    case CaretMove::Right: target = collapse ? selected.end() : nextCaretPosition(text_, ends_.caret); break;
    case CaretMove::LineStart: target = layout.lineEnds(ends_.caret).first; break;
    case CaretMove::LineEnd: target = layout.lineEnds(ends_.caret).second; break;
    case CaretMove::LineUp:
    case CaretMove::LineDown: {
      const bool up = move == CaretMove::LineUp;
      const int from = collapse ? (up ? selected.location : selected.end()) : ends_.caret;
      offset = lineOffset_ ? *lineOffset_ : layout.caretPoint(from).x;
      const auto onLine = layout.indexOnLineFrom(from, up ? -1 : 1, *offset);
      target = onLine ? *onLine : (up ? 0 : int(text_.size()));
      break;
    }
  }
  select(extend ? SelectionEnds{ends_.anchor, target} : SelectionEnds{target, target});
  lineOffset_ = offset;
}

}  // namespace kit
