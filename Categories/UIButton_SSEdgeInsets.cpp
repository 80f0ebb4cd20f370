/*
 * Moves a button's image and title by setting edge insets worked out from the Normal-state image
 * size and the measured title size, and builds configured buttons. Each layout function measures
 * first and then overwrites the insets it sets. setEdgeInsetsWithType sets only one of the two, so
 * the other keeps its earlier value. The factory creates the button, sets frame, title, label and
 * font, and then applies each colour only when its index is found in the table.
 */
#include "Categories/UIButton_SSEdgeInsets.h"

#include <array>

#include "platform/graphics/TextMeasure.h"

namespace UIButton_SSEdgeInsets {
namespace {

kit::Size imageSize(const kit::Button& button) {
  const auto image = button.imageForState(kit::Normal);
  // A missing image counts as zero size, so the title insets then move nothing sideways.
  return image ? image->size() : kit::Size();
}

kit::Size titleSize(const kit::Button& button) {
  const auto title = button.titleForState(kit::Normal);
  // A missing or empty title is never measured and counts as zero size.
  if (!title || title->isEmpty()) return kit::Size();
  return kit::text::sizeWithFont(*title, button.titleLabel()->font());
}

}  // namespace

void setImageUpTitleDownWithSpacing(kit::Button& button, double spacing) {
  const kit::Size image = imageSize(button);
  // Example: with a 20 x 20 image and spacing 4, the title insets are (0, -20, -24, 0). That pulls
  // the title left over the image and down below it.
  button.setTitleEdgeInsets(kit::EdgeInsets(0, -image.width, -(image.height + spacing), 0));
  const kit::Size title = titleSize(button);
  button.setImageEdgeInsets(kit::EdgeInsets(-(title.height + spacing), 0, 0, -title.width));
}

void setImageRightTitleLeftWithSpacing(kit::Button& button, double spacing) {
  const double imageWidth = imageSize(button).width;
  // Example: with an image 20 wide, spacing 6 and a title 50 wide, the title insets are (0, -26,
  // 0, 20) and the image insets are (0, 50, 0, -56). This swaps their order with a gap of 6.
  button.setTitleEdgeInsets(kit::EdgeInsets(0, -(imageWidth + spacing), 0, imageWidth));
  const double titleWidth = titleSize(button).width;
  button.setImageEdgeInsets(kit::EdgeInsets(0, titleWidth, 0, -(titleWidth + spacing)));
}

void setDefaultImageTitleStyleWithSpacing(kit::Button& button, double spacing) {
  // Each side moves half the spacing in opposite directions. Spacing 10 gives the image (0, -5, 0,
  // 5) and the title (0, 5, 0, -5).
  const double half = spacing / 2;
  button.setImageEdgeInsets(kit::EdgeInsets(0, -half, 0, half));
  button.setTitleEdgeInsets(kit::EdgeInsets(0, half, 0, -half));
}

void setEdgeInsetsWithType(kit::Button& button, int type, int marginType, double margin) {
  // Type 0 measures and moves the title; every other value measures and moves the image.
  const kit::Size content = type == 0 ? titleSize(button) : imageSize(button);
  const kit::Rect frame = button.frame();
  // dx and dy are how far the content must shift from centre to sit `margin` from an edge.
  // Example: a 100 x 40 frame, a 60 x 20 title and margin 5 give dx = 15 and dy = 5.
  const double dx = (frame.width() - content.width) * 0.5 - margin;
  const double dy = (frame.height() - content.height) * 0.5 - margin;
  // These starting values are always replaced by the switch; the default case gives the
  // bottom-right corner.
  double fy = 1;
  double fx = 1;
  switch (marginType) {
    case 1:
      fy = -1;
      fx = 0;
      break;
    case 2:
      fy = 0;
      fx = -1;
      break;
    case 3:
      fy = 1;
      fx = 0;
      break;
    case 4:
      fy = 0;
      fx = 1;
      break;
    case 5:
      fy = -1;
      fx = -1;
      break;
    case 6:
      fy = 1;
      fx = -1;
      break;
    case 7:
      fy = -1;
      fx = 1;
      break;
    default:
      fy = 1;
      fx = 1;
      break;
  }
  // 0 x a distance stays 0 rather than -0, so untouched sides read as plain zeros.
  auto product = [](double a, double b) { return a * b + 0.0; };
  // Opposite sides take opposite signs, so the content shifts without changing size. Continuing
  // the example, margin type 2 gives (0, -15, 0, 15), which moves the title from 20 to 5 points
  // off the left edge.
  const kit::EdgeInsets insets(product(dy, fy), product(dx, fx), product(-dy, fy), product(-dx, fx));
  if (type == 0) {
    button.setTitleEdgeInsets(insets);
  } else {
    button.setImageEdgeInsets(insets);
  }
}

std::optional<kit::Color> colorForIndex(int index) {
  using C = kit::Color;
  // The order is the index contract of createButtonWithRect. The function-local static is built
  // once, on the first call.
  static const std::array<C, 16> table = {
      C::lightGrayColor(), C::blackColor(),  C::darkGrayColor(),  C::whiteColor(),
      C::grayColor(),      C::redColor(),    C::greenColor(),     C::blueColor(),
      C::cyanColor(),      C::yellowColor(), C::magentaColor(),   C::orangeColor(),
      C::purpleColor(),    C::clearColor(),  C::lightTextColor(), C::darkTextColor(),
  };
  // The index is bounds-checked before the cast, so negative indexes also give none.
  if (index < 0 || index >= static_cast<int>(table.size())) return std::nullopt;
  return table[static_cast<size_t>(index)];
}

std::shared_ptr<kit::Button> createButtonWithRect(const kit::Rect& rect, const QString& text, int numberOfLines,
                                                  bool adjustsFontSizeToFitWidth, int backgroundColor,
                                                  int normalTextColor, int hightTextColor, double systemFontOfSize,
                                                  bool clipsToBounds) {
  // Custom type, so no system styling is applied before the settings below.
  auto button = std::make_shared<kit::Button>(rect, kit::Button::Type::Custom);
  button->setClipsToBounds(clipsToBounds);
  button->setTitle(text, kit::Normal);
  button->titleLabel()->setNumberOfLines(numberOfLines);
  button->titleLabel()->setAdjustsFontSizeToFitWidth(adjustsFontSizeToFitWidth);
  button->setFont(kit::Font::systemFont(systemFontOfSize));
  if (auto color = colorForIndex(backgroundColor)) button->setBackgroundColor(*color);
  if (auto color = colorForIndex(normalTextColor)) button->setTitleColor(*color, kit::Normal);
  if (auto color = colorForIndex(hightTextColor)) button->setTitleColor(*color, kit::Highlighted);
  return button;
}

}  // namespace UIButton_SSEdgeInsets
