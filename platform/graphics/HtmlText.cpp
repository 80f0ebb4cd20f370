/*
 * Parses HTML into a QTextDocument that loads no resources, then walks its blocks and their
 * fragments. Each fragment's character format becomes TextAttributes, and its cleaned text is
 * appended to an AttributedString. A newline separates consecutive blocks.
 */
#include "platform/graphics/HtmlText.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>
#include <QVariant>

#include "platform/graphics/Font.h"

namespace kit::html {

namespace {

// The pixel size is checked after the point size, so it wins when both are present. Bold or italic
// replaces the named family with the system bold or italic font, and bold wins when both are set.
Font fontFor(const QTextCharFormat& format, const Options& options) {
  // The document starts every run at the default size; tags such as <h1> or <font size> change it.
  double size = options.defaultFontSize;
  if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0) size = format.fontPointSize();
  if (format.hasProperty(QTextFormat::FontPixelSize) && format.property(QTextFormat::FontPixelSize).toInt() > 0)
    size = format.property(QTextFormat::FontPixelSize).toInt();
  QString family = options.defaultFamily;
  const QStringList families = format.fontFamilies().toStringList();
  if (!families.isEmpty() && !families.front().isEmpty()) family = families.front();
  Font font = Font::named(family, size);
  // Weights from DemiBold upward count as bold.
  const bool bold = format.fontWeight() >= QFont::DemiBold;
  if (bold || format.fontItalic()) {
    font = format.fontItalic() && !bold ? Font::italicSystemFont(size) : Font::boldSystemFont(size);
  }
  return font;
}

Color colorFrom(const QColor& color) {
  return Color::fromRGBA(color.redF(), color.greenF(), color.blueF(), color.alphaF());
}

// A document that loads nothing the markup names: no style sheet, no picture, no background,
// whether it is named by a path or by an address.
class SealedDocument : public QTextDocument {
protected:
  // Returns an empty value for every resource type and URL, so nothing the markup references gets
  // loaded.
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

}  // namespace

AttributedString attributedStringFromHtml(const QByteArray& utf8, const Options& options) {
  SealedDocument document;
  // QFont's constructor takes a whole point size, so the fractional default size is applied
  // afterwards with setPointSizeF.
  document.setDefaultFont(QFont(options.defaultFamily, 1));
  QFont base = document.defaultFont();
  base.setPointSizeF(options.defaultFontSize);
  document.setDefaultFont(base);
  // The default font is set before parsing so that runs which set no size or family inherit it.
  document.setHtml(QString::fromUtf8(utf8));

  AttributedString result;
  bool firstBlock = true;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    // Newlines go only between blocks: three paragraphs give two newlines and none at the end.
    // Each separator carries the default font and colour.
    if (!firstBlock) {
      TextAttributes separator;
      separator.font = Font::named(options.defaultFamily, options.defaultFontSize);
      separator.foregroundColor = options.defaultColor;
      result.append(QStringLiteral("\n"), separator);
    }
    firstBlock = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat format = fragment.charFormat();
      TextAttributes attributes;
      attributes.font = fontFor(format, options);
      // A link takes the link colour and an underline, whatever colour the markup gives it.
      if (format.isAnchor()) {
        attributes.foregroundColor = options.linkColor;
        attributes.underline = true;
      } else if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
        attributes.foregroundColor = colorFrom(format.foreground().color());
      } else {
        attributes.foregroundColor = options.defaultColor;
      }
      // Underline and strikethrough from the markup are added on top of the colour choice.
      if (format.fontUnderline()) attributes.underline = true;
      if (format.fontStrikeOut()) attributes.strikethrough = true;
      // A picture shows nothing here: it leaves no placeholder character behind.
      if (format.isImageFormat()) continue;
      QString text = fragment.text();
      // The object replacement character stands for an embedded object; removing it can leave a
      // fragment empty, and the fragment is then skipped.
      text.remove(QChar::ObjectReplacementCharacter);
      if (text.isEmpty()) continue;
      // A line separator, as produced by a break tag, becomes a newline, and a no-break space
      // becomes a plain space.
      text.replace(QChar::LineSeparator, QLatin1Char('\n'));
      text.replace(QChar(0x00A0), QLatin1Char(' '));
      result.append(text, attributes);
    }
  }
  return result;
}

}  // namespace kit::html
