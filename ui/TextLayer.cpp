/*
 * A layer that keeps one text and draws it itself. fillWithText stores the text and asks for a
 * redraw, and each drawing sets the look and the string before rendering with the platform text
 * layer.
 */
#include "ui/TextLayer.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"

void TextLayer::fillWithText(const QString& text) {
  text_ = text;
  setNeedsDisplay();
}

void TextLayer::drawInContext(kit::DrawingContext& context) { drawText(context); }

void TextLayer::drawText(kit::DrawingContext& context) {
  // A null text draws nothing at all.
  if (text_.isNull()) return;
  // (Setting the scale asks for a new drawing: only when it changes.)
  if (contentsScale() != kit::Screen::main().scale()) setContentsScale(kit::Screen::main().scale());
  setAlignmentMode(kit::TextAlignment::Justified);
  setWrapped(true);
  setBackgroundColor(kit::Color::blackColor());
  setForegroundColor(kit::Color::whiteColor());
  setFont(kit::Font::systemFont(16));
  setFontSize(14);
  setString(text_);
  kit::TextLayer::renderContent(context, model());
}
