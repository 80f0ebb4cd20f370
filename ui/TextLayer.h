#pragma once

#include <QString>

#include "platform/ui/TextLayer.h"

// A layer that shows one text in white on black, justified and wrapped (14 points in the system
// face). Nothing shows until a text is given.
class TextLayer : public kit::TextLayer {
public:
  TextLayer() = default;

  // Keeps the text and asks for a new drawing.
  void fillWithText(const QString& text);
  void drawInContext(kit::DrawingContext& context) override;
  // Sets the look and the string, then draws the text with the platform's text-layer drawing.
  void drawText(kit::DrawingContext& context);
  // The text is drawn once into the cached content (drawInContext): only that is shown, the
  // platform's text is not drawn again over it every frame.
  void renderContent(kit::DrawingContext& context, const kit::LayerProperties& values) const override {
    kit::Layer::renderContent(context, values);
  }

  [[nodiscard]] const QString& text() const { return text_; }

private:
  QString text_;
};
