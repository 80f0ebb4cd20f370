#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

namespace kit {
class ImageView;
}

// Pictures from addresses through the shared image cache, with a plain download on a miss: into
// an image view (optionally reporting back), or handed to the caller. Every operation keys the cache
// by the address's absolute form (scheme and host in lower case, unreserved characters decoded), so
// each finds what the other stored.
namespace Stashbox {

// The view, the cache key, the cached image (none after a download) and whether the view got one.
using Finished = std::function<void(const std::shared_ptr<kit::ImageView>& view, const QString& key,
                                    const kit::Image& cachedImage, bool succeeded)>;

// Fills the view from the cache or the network; `finished` (optional) runs on the main queue after
// the view shows the image. A failed download leaves the view as it was and stores nothing.
void StashboxImageWithURL(const std::shared_ptr<kit::ImageView>& view, const QString& url, Finished finished = nullptr);
// Queues the setting of the view's image on the main queue; nothing without an image.
void setImageOnMainThread(const std::shared_ptr<kit::ImageView>& view, const kit::Image& image);
// The image from the cache, or downloaded (and stored) on the calling thread, which waits; none
// on failure, with a transport error put into *error when given.
[[nodiscard]] kit::Image imageWithURLStr(const QString& url, kit::Error* error = nullptr);

}  // namespace Stashbox
