#pragma once

#include "platform/ui/View.h"

// The card of the friend pop-up: its buttons hang below its own frame on taller screens (it does
// not clip), so touches count inside it wherever one of its subviews shows.
class PopupCardBackView : public kit::View {
public:
  using kit::View::View;
  [[nodiscard]] bool pointInside(kit::Point point, const kit::Event* event = nullptr) const override;
};
