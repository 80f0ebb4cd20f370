#pragma once

#include <QString>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/foundation/HttpClient.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCache.h"

namespace kit {

class ImageView;

// Loads pictures from http(s) addresses into image views through the image cache: the view shows
// a bundle placeholder at once, then the picture from memory, disk or the network. Pictures (PNG,
// JPEG or GIF) are decoded no larger than the screen and within the cache's picture budget, which
// also counts each download's body as it arrives; one that does not fit fails with NoRoom and its
// view keeps the placeholder. The view is
// held weakly (a view that went away gets nothing), results are delivered on the main queue, and
// a new load into the same view (a reused list cell) cancels the one before. Downloads of one
// address are shared by every view that waits for it.
class ImageLoader {
public:
  static inline const QString kErrorDomain = QStringLiteral("kit.ImageLoader");
  enum ErrorCode : long { NoAddress = 1, NotAnImage = 2, HttpStatus = 3, NoRoom = 4 };
  // A picture's download is read up to this size (the HTTP client's own bound); a larger one fails
  // instead of filling memory.
  static constexpr qsizetype kMaxDownloadBytes = HttpClient::kDefaultMaxBodyBytes;

  // How a load ended. `error` is set exactly when `image` is null.
  struct Result {
    Image image;
    ImageCache::Source source = ImageCache::Source::None;  // None: downloaded (or failed)
    std::optional<Error> error;
    QString url;
  };
  using Completion = std::function<void(const Result& result)>;

  // One caller's wait for a picture; cancel() means its completion never runs.
  class Task {
  public:
    void cancel();
    [[nodiscard]] bool isCancelled() const;

  private:
    friend class ImageLoader;
    mutable std::mutex mutex_;
    bool cancelled_ = false;
    Completion completion_;
  };

  static ImageLoader& shared();
  explicit ImageLoader(ImageCache& cache);
  ~ImageLoader();
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  // --- Image views (main thread) ---
  // Shows the placeholder picture (by bundle name; an empty name clears the view) unless the
  // picture is in memory, in which case it shows that at once and `done` runs before this
  // returns; otherwise the picture follows from disk or the network and `done` runs on the main
  // queue. A failed load leaves the placeholder. Cancels the view's earlier load.
  void setImage(const std::shared_ptr<ImageView>& view, const QString& url, const QString& placeholderName,
                Completion done = {});
  // Stops the view's load, if any (a list cell going off screen or being reused).
  void cancelImageLoad(const ImageView& view);
  // Whether the view still waits for the picture of its latest load (from disk or the network):
  // what waits for a screen's pictures (a tour's picture of it) asks this rather than a time.
  [[nodiscard]] bool isLoading(const ImageView& view) const;

  // --- Pictures without a view (any thread) ---
  // Looks the address up and downloads it when needed; `done` runs on the main queue (unless the
  // task is cancelled first). An empty or non-http address fails at once with NoAddress.
  std::shared_ptr<Task> loadImage(const QString& url, Completion done);

  [[nodiscard]] ImageCache& cache() { return cache_; }

private:
  struct Download;
  void start(const std::shared_ptr<Task>& task, const QString& url);
  void join(const std::shared_ptr<Task>& task, const QString& url);
  void joinLocked(const std::shared_ptr<Task>& task, const QString& url);  // mutex_ held
  void download(const QString& url);
  static void deliver(const std::shared_ptr<Task>& task, Result result);

  ImageCache& cache_;
  std::mutex mutex_;
  // Downloads running, by address, with the tasks waiting for each.
  std::map<QString, std::shared_ptr<Download>> downloads_;
  std::condition_variable downloadsDone_;
  // The load each image view waits for (main thread only).
  std::map<const ImageView*, std::weak_ptr<Task>> viewTasks_;
};

}  // namespace kit
