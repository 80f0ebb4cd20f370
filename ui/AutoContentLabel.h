#pragma once

#include "platform/ui/Label.h"

// A label at least 30 points high by its natural size (a short line keeps a comfortable row).
class AutoContentLabel : public kit::Label {
public:
  using kit::Label::Label;
  [[nodiscard]] kit::Size intrinsicContentSize() const override;
};
