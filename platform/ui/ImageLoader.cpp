/*
 * Fetches pictures for http(s) addresses and gives each caller a Task whose completion runs at
 * most once, on the main queue. A load goes from start to a memory lookup, then an asynchronous
 * cache query, then join. In join, tasks for the same address share one Download entry in
 * downloads_, guarded by mutex_, and only the first one schedules download() on the global queue.
 * download() fetches, decodes within the cache's budget and stores the picture, then removes the
 * entry and delivers one result to each waiter not cancelled. setImage ties a task to a view
 * through viewTasks_, which only the main thread touches, so a newer load replaces an older one.
 */
#include "platform/ui/ImageLoader.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"

namespace kit {

// The tasks sharing one running fetch. joinLocked appends to it under mutex_, and download() takes
// them all out when the fetch ends.
struct ImageLoader::Download {
  std::vector<std::shared_ptr<Task>> waiters;
};

namespace {

bool isHttpAddress(const QString& url) {
  const QUrl parsed(url);
  const QString scheme = parsed.scheme().toLower();
  return parsed.isValid() && !parsed.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The image stays null and the error is set, keeping the rule that error is set exactly when image
// is null.
ImageLoader::Result failure(const QString& url, long code, const QString& text) {
  ImageLoader::Result result;
  result.url = url;
  result.error = Error(ImageLoader::kErrorDomain, code, text);
  return result;
}

}  // namespace

// --- Task ---

void ImageLoader::Task::cancel() {
  // The completion is moved out under the lock but destroyed after the lock is released, so
  // whatever it captures goes away outside the mutex.
  Completion dropped;
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    dropped.swap(completion_);
  }
}

bool ImageLoader::Task::isCancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

// --- Loader ---

ImageLoader& ImageLoader::shared() {
  static NoDestructor<ImageLoader> loader(ImageCache::shared());  // lives for the whole process
  return *loader;
}

ImageLoader::ImageLoader(ImageCache& cache) : cache_(cache) {}

// Cancels every task first so that download()'s cancelled check stops running fetches. It waits
// for cache queries because their callbacks capture this, then blocks until download() has emptied
// downloads_ and signalled downloadsDone_.
ImageLoader::~ImageLoader() {
  for (auto& [view, weakTask] : viewTasks_) {
    if (auto task = weakTask.lock()) task->cancel();
  }
  cache_.waitForQueries();
  std::unique_lock lock(mutex_);
  for (auto& [url, running] : downloads_) {
    for (auto& task : running->waiters) task->cancel();
  }
  downloadsDone_.wait(lock, [this] { return downloads_.empty(); });
}

void ImageLoader::deliver(const std::shared_ptr<Task>& task, Result result) {
  // The cancelled check and taking the completion happen on the main queue, so a cancel made after
  // deliver was called still suppresses the call. Swapping the completion out makes it run at most
  // once.
  mainQueue().async([task, result = std::move(result)] {
    Completion completion;
    {
      std::lock_guard lock(task->mutex_);
      if (task->cancelled_) return;
      completion.swap(task->completion_);
    }
    if (completion) completion(result);
  });
}

std::shared_ptr<ImageLoader::Task> ImageLoader::loadImage(const QString& url, Completion done) {
  auto task = std::make_shared<Task>();
  task->completion_ = std::move(done);
  start(task, url);
  return task;
}

void ImageLoader::start(const std::shared_ptr<Task>& task, const QString& url) {
  if (!isHttpAddress(url)) {
    deliver(task, failure(url, NoAddress, QStringLiteral("not an http or https address: ") + url));
    return;
  }
  // Even a memory hit goes through deliver, so done runs later on the main queue, never before
  // loadImage returns.
  if (Image image = cache_.imageFromMemory(url); !image.isNull()) {
    deliver(task, Result{image, ImageCache::Source::Memory, std::nullopt, url});
    return;
  }
  cache_.queryAsync(url, [this, task](ImageCache&, const QString& key, const Image& image, ImageCache::Source source) {
    if (task->isCancelled()) return;
    if (!image.isNull()) {
      deliver(task, Result{image, source, std::nullopt, key});
      return;
    }
    // A file the cache kept (it removes a damaged one) that had no room in memory: fetching it
    // again would not make room. (A download of the same address may have stored it meanwhile.)
    if (QFileInfo::exists(cache_.pathForKey(key))) {
      const Image stored = cache_.imageFromMemory(key);
      deliver(task, stored.isNull() ? failure(key, NoRoom, QStringLiteral("no room in memory for the picture"))
                                    : Result{stored, ImageCache::Source::Memory, std::nullopt, key});
      return;
    }
    // Not in memory and no file on disk: the task waits on a shared download.
    join(task, key);
  });
}

void ImageLoader::join(const std::shared_ptr<Task>& task, const QString& url) {
  std::lock_guard lock(mutex_);
  joinLocked(task, url);
}

void ImageLoader::joinLocked(const std::shared_ptr<Task>& task, const QString& url) {
  // operator[] inserts a null entry for a new address. A non-null entry means a fetch is already
  // running, so two views asking for one address cause a single download with two waiters.
  auto& running = downloads_[url];
  if (running) {
    running->waiters.push_back(task);
    return;
  }
  running = std::make_shared<Download>();
  running->waiters.push_back(task);
  globalQueue().async([this, url] { download(url); });
}

void ImageLoader::download(const QString& url) {
  HttpClient::Options options;
  options.maxBodyBytes = kMaxDownloadBytes;
  // Stops once no one waits any more (every cell that asked was reused or went away).
  options.cancelled = [this, url] {
    std::lock_guard lock(mutex_);
    const auto it = downloads_.find(url);
    if (it == downloads_.end()) return true;
    const auto& waiters = it->second->waiters;
    return std::all_of(waiters.begin(), waiters.end(), [](const auto& t) { return t->isCancelled(); });
  };
  // The body counts against the budget as it arrives, with or without a length, and until its
  // picture is decoded and stored: bodies of many downloads at once would otherwise add up
  // unbounded beside the pictures.
  std::optional<PictureBudget::Reservation> body = cache_.budget().hold(0);
  // The reservation grows to the bytes received so far. A false result refuses the body, which the
  // branch below reports as NoRoom.
  options.mayHold = [&body](qsizetype bytes) { return body && body->growTo(bytes); };
  Error error;
  std::optional<HttpClient::Response> response = HttpClient::get(url, options, &error);

  Result result;
  result.url = url;
  if (!response && error.domain == QVariant(HttpClient::kErrorDomain) && error.code == HttpClient::Refused) {
    result = failure(url, NoRoom, QStringLiteral("no room in memory for the picture's download"));
  } else if (!response) {
    result.error = error;
  } else if (response->status >= 400) {
    result = failure(url, HttpStatus, QStringLiteral("HTTP status %1").arg(response->status));
  } else {
    DecodeLimits limits;
    limits.budget = &cache_.budget();
    const DecodedImage decoded = Image::decode(response->body, Screen::main().scale(), limits);
    result.image = decoded.image;
    if (decoded.noRoom) {
      result = failure(url, NoRoom, QStringLiteral("no room in memory for the picture"));
    } else if (result.image.isNull()) {
      result = failure(url, NotAnImage, QStringLiteral("the reply is no picture"));
    } else {
      cache_.store(result.image, url, response->body);
    }
  }
  // The body and its reservation are released once the picture is decoded and stored, before any
  // waiter is told.
  response.reset();
  body.reset();

  // A cancelled fetch stopped because every waiter had given up at the moment it checked. Tasks
  // that joined later still want the picture.
  const bool cancelled = result.error && result.error->domain == QVariant(HttpClient::kErrorDomain) &&
                         result.error->code == HttpClient::Cancelled;
  std::vector<std::shared_ptr<Task>> waiters;
  {
    std::lock_guard lock(mutex_);
    // The entry is erased before re-joining, so joinLocked creates a fresh Download and schedules
    // a new fetch for the remaining tasks.
    waiters = std::move(downloads_[url]->waiters);
    downloads_.erase(url);
    // One that came after everyone else gave up: fetched again for it.
    if (cancelled) {
      for (const auto& task : waiters) {
        if (!task->isCancelled()) joinLocked(task, url);
      }
    }
    downloadsDone_.notify_all();
  }
  // The loader may be gone from here on (its destructor waits only for the lines above).
  if (cancelled) return;
  for (const auto& task : waiters) {
    if (!task->isCancelled()) deliver(task, result);
  }
}

// --- Image views ---

void ImageLoader::setImage(const std::shared_ptr<ImageView>& view, const QString& url, const QString& placeholderName,
                           Completion done) {
  if (!view) return;
  cancelImageLoad(*view);
  // A memory hit is shown synchronously, and done runs before this returns.
  if (isHttpAddress(url)) {
    if (Image image = cache_.imageFromMemory(url); !image.isNull()) {
      view->setImage(image);
      if (done) done(Result{image, ImageCache::Source::Memory, std::nullopt, url});
      return;
    }
  }
  view->setImage(placeholderName.isEmpty() ? Image() : Image::named(placeholderName));

  // The raw pointer only serves as the map key and is never dereferenced; the view itself is held
  // weakly.
  const ImageView* key = view.get();
  auto task = std::make_shared<Task>();
  std::weak_ptr<ImageView> weakView = view;
  std::weak_ptr<Task> weakTask = task;
  task->completion_ = [this, key, weakView, weakTask, done = std::move(done)](const Result& result) {
    const auto it = viewTasks_.find(key);
    // The entry is erased only when it still points to this task; a newer load into the same view
    // has replaced it and must stay.
    if (it != viewTasks_.end() && it->second.lock() == weakTask.lock()) viewTasks_.erase(it);
    const std::shared_ptr<ImageView> shown = weakView.lock();
    if (!shown) return;
    // A failed load leaves the placeholder showing.
    if (!result.image.isNull()) shown->setImage(result.image);
    if (done) done(result);
  };
  viewTasks_[key] = task;
  start(task, url);
}

bool ImageLoader::isLoading(const ImageView& view) const {
  const auto it = viewTasks_.find(&view);
  if (it == viewTasks_.end()) return false;
  const auto task = it->second.lock();
  // A task that has expired or been cancelled counts as not loading, even while its entry remains.
  return task && !task->isCancelled();
}

void ImageLoader::cancelImageLoad(const ImageView& view) {
  const auto it = viewTasks_.find(&view);
  if (it == viewTasks_.end()) return;
  if (auto task = it->second.lock()) task->cancel();
  viewTasks_.erase(it);
}

}  // namespace kit
