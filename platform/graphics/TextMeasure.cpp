/*
 * Measures text by laying it out with TextLayout under the given font, width, height and
 * line-break mode and reading back the used size. Plain-text measurements go through measure,
 * which keys one shared cache on every input and guards it with one mutex. Attributed-text
 * bounding rectangles are laid out fresh on each call. The lock is held only around the cache
 * lookup and the insert, so two threads measuring the same text may both lay it out, and the later
 * insert replaces the earlier entry.
 */
#include "platform/graphics/TextMeasure.h"

#include <QCache>

#include <mutex>

#include "platform/graphics/TextLayout.h"

namespace kit::text {

namespace {

std::mutex& cacheMutex() {
  static std::mutex mutex;
  return mutex;
}

QCache<QString, Size>& sizeCache() {
  // The capacity counts entries, since each insert uses QCache's default cost of one; beyond it
  // the least recently used entries are dropped.
  static QCache<QString, Size> cache(4096);
  return cache;
}

// Every input that changes the layout goes into the key, with the text last.
QString cacheKey(const QString& text, const Font& font, Size constrained, LineBreakMode mode, int maxLines) {
  return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
      .arg(font.fontName())
      .arg(font.pointSize())
      .arg(int(font.weight()))
      .arg(constrained.width)
      .arg(constrained.height)
      .arg(int(mode))
      .arg(maxLines)
      .arg(text);
}

Size measure(const QString& text, const Font& font, Size constrained, LineBreakMode mode, int maxLines) {
  // Empty text measures as a zero size and never touches the cache.
  if (text.isEmpty()) return {};
  const QString key = cacheKey(text, font, constrained, mode, maxLines);
  {
    std::lock_guard lock(cacheMutex());
    // The cached Size is copied out while the lock is still held; the layout below runs unlocked
    // so other threads are not held up by it.
    if (const Size* hit = sizeCache().object(key)) return *hit;
  }
  TextStyle style;
  style.font = font;
  style.lineBreakMode = mode;
  TextLayout::Constraints c;
  c.width = constrained.width;
  // A height of 0 or less means no height limit; the one-line sizeWithFont passes 0 here.
  c.maxHeight = constrained.height > 0 ? constrained.height : std::numeric_limits<double>::infinity();
  c.maxLines = maxLines;
  const Size size = TextLayout(text, style, c).size();
  std::lock_guard lock(cacheMutex());
  // QCache takes ownership of the new Size and deletes it when the entry is evicted or replaced.
  sizeCache().insert(key, new Size(size));
  return size;
}

}  // namespace

Size sizeWithFont(const QString& text, const Font& font) {
  // An infinite width turns wrapping off in TextLayout, so each paragraph stays one line however
  // long.
  return measure(text, font, Size(std::numeric_limits<double>::infinity(), 0), LineBreakMode::WordWrap, 0);
}

Size sizeWithFont(const QString& text, const Font& font, Size constrained, LineBreakMode mode) {
  return measure(text, font, constrained, mode, 0);
}

Rect boundingRect(const AttributedString& text, Size constrained, unsigned options) {
  if (text.isEmpty()) return {};
  TextStyle style;
  TextLayout::Constraints c;
  // Without UsesLineFragmentOrigin the constraints keep their infinite defaults, so the passed
  // size is ignored and the text is measured unwrapped.
  if (options & UsesLineFragmentOrigin) {
    c.width = constrained.width;
    c.maxHeight = constrained.height > 0 ? constrained.height : std::numeric_limits<double>::infinity();
  }
  // Tail truncation makes a last line that leaves text out end in an ellipsis.
  if (options & TruncatesLastVisibleLine) style.lineBreakMode = LineBreakMode::TruncatingTail;
  const Size size = TextLayout(text, style, c).size();
  return Rect(0, 0, size.width, size.height);
}

Rect boundingRect(const QString& text, Size constrained, unsigned options, const TextAttributes& attributes) {
  return boundingRect(AttributedString(text, attributes), constrained, options);
}

}  // namespace kit::text
