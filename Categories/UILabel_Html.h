#pragma once

#include <QString>

#include "platform/graphics/Color.h"

namespace kit {
class Label;
}

// HTML text on a plain label, through the platform's HTML renderer.
namespace UILabel_Html {

// Default size: the given one when above 0, else 11 points; Helvetica, the given colour, purple
// links.
void setHtml(kit::Label& label, const QString& html, const kit::Color& defaultColor, double defaultFont);
// The 11-point default.
void setHtml(kit::Label& label, const QString& html, const kit::Color& defaultColor);

}  // namespace UILabel_Html
