#pragma once

#include <optional>

#include "platform/ui/View.h"

// A separator drawn as its layer's border, half a device pixel wide, over a clear fill: the
// colour given as its background becomes the border's colour.
class HairlineView : public kit::View {
public:
  // `background` stands for a background given by an interface file: it becomes the border.
  explicit HairlineView(const kit::Rect& frame = kit::Rect(), std::optional<kit::Color> background = std::nullopt);

  // Colours the border; the fill stays clear.
  void setBackgroundColor(std::optional<kit::Color> color) override;

private:
  void commonInit();
};
