/*
 * Keeps a per-thread stack of image contexts: begin pushes one, the accessors read the top one,
 * and end pops it. Each begin must therefore be matched by an end on the same thread.
 * imageScaledToSize is separate and uses its own context.
 */
#include "Categories/UIImage_Scale.h"

#include <memory>
#include <vector>

#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Screen.h"

namespace UIImage_Scale {

namespace {
// Drawing contexts belong to the thread that opened them.
thread_local std::vector<std::unique_ptr<kit::ImageContext>> openContexts;
}  // namespace

void beginImageContextWithSize(kit::Size size) {
  // Only a scale of exactly 2.0 gets the opaque 2.0 context; any other scale, 3.0 included, falls
  // back to 1.0.
  if (kit::Screen::main().scale() == 2.0) {
    openContexts.push_back(std::make_unique<kit::ImageContext>(size, true, 2.0));
  } else {
    openContexts.push_back(std::make_unique<kit::ImageContext>(size, false, 1.0));
  }
}

void endImageContext() {
  if (!openContexts.empty()) openContexts.pop_back();
}

// The pointer is valid only until endImageContext pops that context.
kit::DrawingContext* currentImageContext() { return openContexts.empty() ? nullptr : &openContexts.back()->context(); }

kit::Image imageFromCurrentImageContext() { return openContexts.empty() ? kit::Image() : openContexts.back()->image(); }

kit::Image imageScaledToSize(const kit::Image& image, kit::Size size) {
  // A null image is drawn at scale 1.0, since it has no scale of its own.
  kit::ImageContext context(size, false, image.isNull() ? 1.0 : image.scale());
  context.context().drawImage(image, kit::Rect(0, 0, size.width, size.height));
  return context.image();
}

}  // namespace UIImage_Scale
