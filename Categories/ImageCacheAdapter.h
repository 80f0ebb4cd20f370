#pragma once

#include <QString>

#include <optional>

#include "platform/graphics/Image.h"

namespace kit {
class ImageCache;
}

// The image loader's cache interface over the memory-and-disk picture cache, keyed by the
// request's address. Nothing installs it: the loader keeps its own cache.
class ImageCacheAdapter {
public:
  // The platform's request cache policies; 1 and 4 ignore what is stored locally.
  enum CachePolicy : int {
    UseProtocolCachePolicy = 0,
    ReloadIgnoringLocalCacheData = 1,
    ReloadIgnoringLocalAndRemoteCacheData = 4,
    ReturnCacheDataElseLoad = 2,
    ReturnCacheDataDontLoad = 3,
    ReloadRevalidatingCacheData = 5,
  };
  struct Request {
    QString url;
    int cachePolicy = UseProtocolCachePolicy;
  };

  explicit ImageCacheAdapter(kit::ImageCache& cache) : cache_(cache) {}

  // None when the request ignores local data, else what the cache holds under its address.
  [[nodiscard]] std::optional<kit::Image> cachedImageForRequest(const Request& request) const;
  // Stores the image under the request's address; nothing when either is missing.
  void storeCachedImage(const std::optional<kit::Image>& image, const std::optional<Request>& request);

private:
  kit::ImageCache& cache_;
};
