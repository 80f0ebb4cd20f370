/*
 * Wraps the picture cache for the image loader. Lookups skip the cache for the two reload
 * policies, and stores do nothing when the image is missing or null or there is no request.
 */
#include "Categories/ImageCacheAdapter.h"

#include "platform/graphics/ImageCache.h"

std::optional<kit::Image> ImageCacheAdapter::cachedImageForRequest(const Request& request) const {
  if (request.cachePolicy == ReloadIgnoringLocalCacheData ||
      request.cachePolicy == ReloadIgnoringLocalAndRemoteCacheData) {
    return std::nullopt;
  }
  const kit::Image image = cache_.imageForKey(request.url);
  // A null image means nothing is stored under that address, so the caller gets none.
  if (image.isNull()) return std::nullopt;
  return image;
}

void ImageCacheAdapter::storeCachedImage(const std::optional<kit::Image>& image,
                                         const std::optional<Request>& request) {
  if (!image || image->isNull() || !request) return;
  cache_.store(*image, request->url);
}
