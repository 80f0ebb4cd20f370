#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

// A picture of a view as it shows (the share sheet's background).
namespace UIView_Graphic {

// An opaque image of the view's frame size at scale 1.0, taken after hiding the view's progress
// overlay at once (it stays hidden).
[[nodiscard]] kit::Image screenshot(const std::shared_ptr<kit::View>& view);

}  // namespace UIView_Graphic
