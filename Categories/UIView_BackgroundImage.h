#pragma once

#include <memory>

#include "platform/graphics/Image.h"

namespace kit {
class ImageView;
class View;
}  // namespace kit

// A picture behind a view's content, in an image view kept with the view.
namespace UIView_BackgroundImage {

enum class BarMetrics { Default, Compact };

// The first call puts an image view with the view's current bounds below all other subviews;
// later calls reuse it. Bar metrics are not told apart.
void setBackgroundImage(const std::shared_ptr<kit::View>& view, const kit::Image& image,
                        BarMetrics metrics = BarMetrics::Default);
// The creation step: a new image view over the view's bounds, inserted at the back and kept.
std::shared_ptr<kit::ImageView> createImageView(const std::shared_ptr<kit::View>& view);
// The kept image view, or none.
[[nodiscard]] std::shared_ptr<kit::ImageView> backgroundImageView(const kit::View& view);

}  // namespace UIView_BackgroundImage
