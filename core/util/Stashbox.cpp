#include "core/util/Stashbox.h"

#include <QUrl>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCache.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"

namespace Stashbox {

namespace {

QString absoluteString(const QString& url) { return QUrl(url).toString(QUrl::FullyEncoded); }

struct Downloaded {
  kit::Image image;
  QByteArray bytes;  // the file as it came, for the disk cache
};

// The body as an image at the screen's scale; the status is not examined (a body that is no
// picture is a failed download).
Downloaded download(const QString& url, kit::Error* error) {
  const auto response = kit::HttpClient::get(url, error);
  if (!response) return {};
  return {kit::Image::fromData(response->body, kit::Screen::main().scale()), response->body};
}

}  // namespace

void setImageOnMainThread(const std::shared_ptr<kit::ImageView>& view, const kit::Image& image) {
  if (image.isNull() || !view) return;
  kit::log(QStringLiteral("setting view image {%1, %2}").arg(image.size().width).arg(image.size().height));
  kit::mainQueue().async([view, image] { view->setImage(image); });
}

void StashboxImageWithURL(const std::shared_ptr<kit::ImageView>& view, const QString& url, Finished finished) {
  const QString key = absoluteString(url);
  kit::ImageCache::shared().queryAsync(key, [view, url, finished](kit::ImageCache& cache, const QString& key,
                                                                  const kit::Image& cached, kit::ImageCache::Source) {
    if (!cached.isNull()) {
      setImageOnMainThread(view, cached);
      if (finished) kit::mainQueue().async([view, key, cached, finished] { finished(view, key, cached, true); });
      return;
    }
    // The download blocks a worker, not the cache's own queue, so other look-ups go on.
    kit::globalQueue().async([&cache, view, url, key, finished] {
      kit::log(QStringLiteral("cache miss, requesting %1").arg(url));
      const auto [image, bytes] = download(url, nullptr);
      setImageOnMainThread(view, image);
      // The file as it came: a picture decoded smaller than it is comes back from disk the same.
      cache.store(image, key, bytes);
      if (finished) {
        const bool succeeded = !image.isNull();
        kit::mainQueue().async([view, key, finished, succeeded] { finished(view, key, kit::Image(), succeeded); });
      }
    });
  });
}

kit::Image imageWithURLStr(const QString& url, kit::Error* error) {
  kit::ImageCache& cache = kit::ImageCache::shared();
  // The same key as the view operations, so that either finds what the other stored.
  const QString key = absoluteString(url);
  if (kit::Image cached = cache.imageForKey(key); !cached.isNull()) {
    kit::log(QStringLiteral("got image url:%1 from cache!").arg(url));
    return cached;
  }
  kit::Error failure;
  const auto [image, bytes] = download(url, &failure);
  if (failure.code != 0) {
    kit::log(QStringLiteral("%1").arg(failure.description));
    if (error) *error = failure;
    return {};
  }
  if (image.isNull()) {
    kit::log(QStringLiteral("get store image failed:%1").arg(url));
    return {};
  }
  cache.store(image, key, bytes);
  kit::log(QStringLiteral("store image url:%1 to cache.").arg(url));
  return image;
}

}  // namespace Stashbox
