#pragma once

#include "platform/ui/View.h"

// A soft black shadow all round a view (the pop transition's card).
namespace UIView_Shadow {

// Shadow path the layer's bounds, black, offset (0, 0), opacity 0.4, radius 8.
void addShadow(kit::View& view);
// Clears the shadow path and colour; opacity, offset and radius stay.
void removeShadow(kit::View& view);

}  // namespace UIView_Shadow
