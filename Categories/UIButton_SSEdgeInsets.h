#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Button.h"

// Arranging a button's image and title by their edge insets (image above the title, image right
// of the title, a gap between them, or one of them pinned to an edge or corner), and a factory
// for a fully configured button. Sizes are those of the Normal-state image and title; the
// title is measured on one line in the title label's font (zero when missing or empty).
namespace UIButton_SSEdgeInsets {

// Title insets (0, -iw, -(ih + s), 0), image insets (-(th + s), 0, 0, -tw).
void setImageUpTitleDownWithSpacing(kit::Button& button, double spacing);
// Title insets (0, -(iw + s), 0, iw), image insets (0, tw, 0, -(tw + s)).
void setImageRightTitleLeftWithSpacing(kit::Button& button, double spacing);
// Image insets (0, -s/2, 0, s/2), title insets (0, s/2, 0, -s/2).
void setDefaultImageTitleStyleWithSpacing(kit::Button& button, double spacing);
// Type 0 moves the title, any other type the image, `margin` points from the edge or corner the
// margin type names: 1 top, 2 left, 3 bottom, 4 right, 5 top left, 6 bottom left, 7 top right,
// 8 (and any other value) bottom right. Content that starts centred ends there.
void setEdgeInsetsWithType(kit::Button& button, int type, int marginType, double margin);

// A custom button with the frame, title, title lines, fit-width flag, system font of the size
// and clipping; the background, normal and highlighted title colours come from the index table
// of named colours (0 light grey ... 15 dark text); an index outside 0 to 15 leaves that one unset.
[[nodiscard]] std::shared_ptr<kit::Button> createButtonWithRect(const kit::Rect& rect, const QString& text,
                                                                int numberOfLines, bool adjustsFontSizeToFitWidth,
                                                                int backgroundColor, int normalTextColor,
                                                                int hightTextColor, double systemFontOfSize,
                                                                bool clipsToBounds);

// The named colour of an index of the factory's table; none outside 0 to 15.
[[nodiscard]] std::optional<kit::Color> colorForIndex(int index);

}  // namespace UIButton_SSEdgeInsets
