#pragma once

#include <QString>

#include <functional>
#include <memory>

// What the profile's background list needs of the platform: image downloads that end in the shared
// memory-and-disk object cache (keyed by URL text), and that cache's lookup and removal. The app
// installs one with UserProfile::setBackgroundImageLoader; tests install their own.
class BackgroundImageLoader {
public:
  // A running download; cancel() stops it, after which its completion is not called.
  class Request {
  public:
    virtual ~Request() = default;
    virtual void cancel() = 0;
  };

  virtual ~BackgroundImageLoader() = default;

  // Starts an asynchronous GET of `url` whose body is decoded as an image. On success the image is
  // stored in the object cache under `url` and `done(true)` runs; on any failure `done(false)`.
  // `done` may run on any thread, even before load() returns.
  virtual std::shared_ptr<Request> load(const QString& url, std::function<void(bool imageStored)> done) = 0;

  // Whether the object cache holds an object under `url`.
  [[nodiscard]] virtual bool cacheContains(const QString& url) = 0;

  // Removes the object cache's entry under `url`.
  virtual void removeFromCache(const QString& url) = 0;
};
