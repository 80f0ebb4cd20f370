#include "Categories/UIView_BackgroundImage.h"

#include <unordered_map>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace UIView_BackgroundImage {

namespace {

struct Kept {
  std::weak_ptr<kit::View> owner;
  std::shared_ptr<kit::ImageView> imageView;
};

// The image view lives as long as its view: entries of views that have gone are dropped on the
// next look-up. Main thread, as views are.
std::unordered_map<const kit::View*, Kept>& kept() {
  static std::unordered_map<const kit::View*, Kept> table;
  for (auto it = table.begin(); it != table.end();) {
    it = it->second.owner.expired() ? table.erase(it) : std::next(it);
  }
  return table;
}

}  // namespace

std::shared_ptr<kit::ImageView> backgroundImageView(const kit::View& view) {
  auto& table = kept();
  const auto found = table.find(&view);
  return found == table.end() ? nullptr : found->second.imageView;
}

std::shared_ptr<kit::ImageView> createImageView(const std::shared_ptr<kit::View>& view) {
  auto imageView = std::make_shared<kit::ImageView>(view->bounds());
  view->insertSubview(imageView, 0);
  kept()[view.get()] = Kept{view, imageView};
  return imageView;
}

void setBackgroundImage(const std::shared_ptr<kit::View>& view, const kit::Image& image, BarMetrics) {
  if (!view) return;
  auto imageView = backgroundImageView(*view);
  if (!imageView) imageView = createImageView(view);
  imageView->setImage(image);
}

}  // namespace UIView_BackgroundImage
