#pragma once

#include <QByteArray>
#include <QString>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"

namespace kit {

// Turns HTML into attributed text that a plain label can show (the platform's HTML-to-
// attributed-text renderer): paragraphs become lines, and each run keeps its font size, weight,
// slant, colour and underline. What the markup does not say comes from the options; links take
// the link colour. No script runs and nothing is fetched or read: style sheets, pictures and
// backgrounds the markup names are left out, and a picture leaves no mark in the text.
namespace html {

struct Options {
  double defaultFontSize = 12;
  Color defaultColor = Color::blackColor();
  QString defaultFamily = QStringLiteral("Helvetica");
  Color linkColor = Color::fromRGBA(0.5, 0, 0.5);
  // Kept for the platform's sake: a label shows no pressed links.
  Color highlightedLinkColor = Color::fromRGBA(1, 0, 0);
};

// The text as UTF-8 HTML.
[[nodiscard]] AttributedString attributedStringFromHtml(const QByteArray& utf8, const Options& options);

}  // namespace html
}  // namespace kit
