/*
 * Renders HTML into a label's attributed text with fixed defaults for font family, size and link
 * colours. The three-argument form passes size 0 to get the 11-point default.
 */
#include "Categories/UILabel_Html.h"

#include "platform/graphics/HtmlText.h"
#include "platform/ui/Label.h"

namespace UILabel_Html {

void setHtml(kit::Label& label, const QString& html, const kit::Color& defaultColor, double defaultFont) {
  kit::html::Options options;
  // A zero or negative size falls back to 11 points.
  options.defaultFontSize = defaultFont > 0 ? defaultFont : 11;
  options.defaultColor = defaultColor;
  options.defaultFamily = QStringLiteral("Helvetica");
  options.linkColor = kit::Color::fromRGBA(0.5, 0, 0.5);
  options.highlightedLinkColor = kit::Color::fromRGBA(1, 0, 0);
  // The renderer takes the HTML as UTF-8 bytes, and the result replaces the label's whole
  // attributed text.
  label.setAttributedText(kit::html::attributedStringFromHtml(html.toUtf8(), options));
}

void setHtml(kit::Label& label, const QString& html, const kit::Color& defaultColor) {
  setHtml(label, html, defaultColor, 0);
}

}  // namespace UILabel_Html
