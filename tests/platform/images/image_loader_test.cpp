// The image loader and its cache against the stand-in server's pictures: placeholder first, one
// download per address, memory and disk hits, failures, reuse of a view, views that go away.
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

#include "core/config/Settings.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCache.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "server/InterfaceServer.h"
#include "tests/platform/images/PictureHost.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

namespace {

using kit::ImageCache;
using kit::ImageLoader;

const Settings& serverSettings() {
  static const Settings settings = [] {
    QString error;
    auto loaded = Settings::fromFile(QStringLiteral(FLOW_SOURCE_DIR "/config/app.json"), &error);
    if (!loaded) throw std::runtime_error(error.toStdString());
    return *loaded;
  }();
  return settings;
}

class ImageLoaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    kit::RunLoop::main().setVirtualClockForTesting(true);
    kit::RunLoop::main().discardPending();
    InterfaceServer::Options options;
    options.settings = serverSettings();
    // The server counts picture requests only with its test control.
    options.testControl = true;
    server_ = std::make_unique<InterfaceServer>(options);
    QString error;
    ASSERT_TRUE(server_->start(&error)) << error.toStdString();
    cache_ = std::make_unique<ImageCache>(home_.path() + QStringLiteral("/images"));
    loader_ = std::make_unique<ImageLoader>(*cache_);
  }

  void TearDown() override {
    loader_.reset();
    cache_.reset();
    server_->stop();
    kit::RunLoop::main().discardPending();
  }

  [[nodiscard]] QString url(const QString& path) const { return server_->baseUrl() + path; }
  [[nodiscard]] int requests(const QString& path) const { return server_->control().mediaRequestCount(path); }

  // Runs the main queue until `done` holds: deliveries come from worker threads.
  static bool waitFor(const std::function<bool()>& done, std::source_location where = std::source_location::current()) {
    return flowtest::waitUntil(done, where);
  }

  static std::shared_ptr<kit::ImageView> view() { return std::make_shared<kit::ImageView>(kit::Rect(0, 0, 40, 40)); }

  flowtest::TestHome home_;
  std::unique_ptr<InterfaceServer> server_;
  std::unique_ptr<ImageCache> cache_;
  std::unique_ptr<ImageLoader> loader_;
};

TEST_F(ImageLoaderTest, ShowsPlaceholderThenPictureAndServesItAgainWithoutARequest) {
  const QString path = QStringLiteral("/images/icon_plan.png");
  auto first = view();
  std::optional<ImageLoader::Result> got;
  loader_->setImage(first, url(path), QStringLiteral("errortips_default"),
                    [&](const ImageLoader::Result& r) { got = r; });
  EXPECT_EQ(first->image().name(), QStringLiteral("errortips_default")) << "placeholder while loading";
  ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
  ASSERT_FALSE(got->error.has_value()) << got->error->description.toStdString();
  EXPECT_EQ(got->source, ImageCache::Source::None);
  EXPECT_TRUE(first->image().isSameAs(got->image));
  EXPECT_EQ(first->image().scale(), kit::Screen::main().scale());
  EXPECT_EQ(requests(path), 1);

  // From memory: shown before setImage returns, no second request.
  auto second = view();
  std::optional<ImageLoader::Result> again;
  loader_->setImage(second, url(path), QStringLiteral("errortips_default"),
                    [&](const ImageLoader::Result& r) { again = r; });
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->source, ImageCache::Source::Memory);
  EXPECT_TRUE(second->image().isSameAs(got->image));

  // From disk, after memory is gone and after a new cache over the same folder (a new launch).
  cache_->clearMemory();
  std::optional<ImageLoader::Result> fromDisk;
  loader_->loadImage(url(path), [&](const ImageLoader::Result& r) { fromDisk = r; });
  ASSERT_TRUE(waitFor([&] { return fromDisk.has_value(); }));
  EXPECT_EQ(fromDisk->source, ImageCache::Source::Disk);
  loader_.reset();
  cache_ = std::make_unique<ImageCache>(home_.path() + QStringLiteral("/images"));
  loader_ = std::make_unique<ImageLoader>(*cache_);
  std::optional<ImageLoader::Result> relaunched;
  loader_->loadImage(url(path), [&](const ImageLoader::Result& r) { relaunched = r; });
  ASSERT_TRUE(waitFor([&] { return relaunched.has_value(); }));
  EXPECT_EQ(relaunched->source, ImageCache::Source::Disk);
  EXPECT_EQ(relaunched->image.pixelWidth(), got->image.pixelWidth());
  EXPECT_EQ(requests(path), 1);
}

TEST_F(ImageLoaderTest, FailedLoadsKeepThePlaceholderAndStoreNothing) {
  struct Case {
    const char* name;
    QString address;
    long code;
  };
  const std::vector<Case> cases = {
      {"missing picture (404)", url(QStringLiteral("/images/no_such.bmp")), ImageLoader::HttpStatus},
      {"a page, not a picture", url(QStringLiteral("/pages/activity/sign.html")), ImageLoader::NotAnImage},
      {"empty address", QString(), ImageLoader::NoAddress},
      {"not http", QStringLiteral("file:///etc/passwd"), ImageLoader::NoAddress},
      {"nothing listens", QStringLiteral("http://127.0.0.1:1/a.png"), 7 /* libcurl: could not connect */},
  };
  for (const Case& c : cases) {
    auto shown = view();
    std::optional<ImageLoader::Result> got;
    loader_->setImage(shown, c.address, QStringLiteral("errortips_default"),
                      [&](const ImageLoader::Result& r) { got = r; });
    ASSERT_TRUE(waitFor([&] { return got.has_value(); })) << c.name;
    EXPECT_TRUE(got->image.isNull()) << c.name;
    ASSERT_TRUE(got->error.has_value()) << c.name;
    EXPECT_EQ(got->error->code, c.code) << c.name << ": " << got->error->description.toStdString();
    EXPECT_EQ(shown->image().name(), QStringLiteral("errortips_default")) << c.name;
    EXPECT_FALSE(cache_->contains(c.address)) << c.name;
  }
  EXPECT_EQ(cache_->diskBytes(), 0);
}

// What waits for a screen's pictures (the tour, before each picture of a screen) asks whether a view
// still waits: from the call until the picture or the failure has reached the view; never for a
// picture from memory or a load that was cancelled.
TEST_F(ImageLoaderTest, AViewWaitsUntilItsPictureOrItsFailureHasReachedIt) {
  struct Case {
    const char* name;
    QString path;
    bool arrives;
  };
  const Case cases[] = {
      {"a picture from the network", QStringLiteral("/images/awaited_icon.png"), true},
      {"a missing picture (404)", QStringLiteral("/images/awaited_missing.bmp"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto shown = view();
    std::optional<ImageLoader::Result> got;
    loader_->setImage(shown, url(c.path), QStringLiteral("errortips_default"),
                      [&](const ImageLoader::Result& r) { got = r; });
    EXPECT_TRUE(loader_->isLoading(*shown));
    ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
    EXPECT_EQ(!got->image.isNull(), c.arrives);
    EXPECT_FALSE(loader_->isLoading(*shown));
  }

  // From memory: shown at once, nothing to wait for.
  auto again = view();
  loader_->setImage(again, url(cases[0].path), QString());
  EXPECT_FALSE(again->image().isNull());
  EXPECT_FALSE(loader_->isLoading(*again));

  // A load that was cancelled (a cell gone off screen) leaves nothing to wait for.
  auto cell = view();
  loader_->setImage(cell, url(QStringLiteral("/images/awaited_cell.png")), QString());
  EXPECT_TRUE(loader_->isLoading(*cell));
  loader_->cancelImageLoad(*cell);
  EXPECT_FALSE(loader_->isLoading(*cell));
}

TEST_F(ImageLoaderTest, AReusedViewShowsOnlyItsLastAddress) {
  const QString a = QStringLiteral("/images/cell_a.png");
  const QString b = QStringLiteral("/images/cell_b.jpg");
  auto cell = view();
  bool firstCalled = false;
  std::optional<ImageLoader::Result> second;
  loader_->setImage(cell, url(a), QString(), [&](const ImageLoader::Result&) { firstCalled = true; });
  loader_->setImage(cell, url(b), QString(), [&](const ImageLoader::Result& r) { second = r; });
  ASSERT_TRUE(waitFor([&] { return second.has_value(); }));
  // Let a's download finish too (it may have started before it was cancelled).
  loader_->loadImage(url(a), {});
  ASSERT_TRUE(waitFor([&] { return cache_->contains(url(a)); }));
  kit::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(firstCalled);
  EXPECT_TRUE(cell->image().isSameAs(second->image));

  // cancelImageLoad alone leaves the placeholder (here: no image) for good.
  cache_->clearAll();
  auto off = view();
  bool called = false;
  loader_->setImage(off, url(b), QString(), [&](const ImageLoader::Result&) { called = true; });
  loader_->cancelImageLoad(*off);
  loader_->loadImage(url(b), {});
  ASSERT_TRUE(waitFor([&] { return cache_->contains(url(b)); }));
  kit::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(called);
  EXPECT_TRUE(off->image().isNull());
}

TEST_F(ImageLoaderTest, AViewThatWentAwayGetsNothingButThePictureIsCached) {
  const QString path = QStringLiteral("/images/gone_view.png");
  bool called = false;
  {
    auto shortLived = view();
    loader_->setImage(shortLived, url(path), QString(), [&](const ImageLoader::Result&) { called = true; });
  }
  ASSERT_TRUE(waitFor([&] { return cache_->contains(url(path)); }));
  kit::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(called);
}

TEST_F(ImageLoaderTest, ViewsWaitingForOneAddressShareOneDownload) {
  const QString path = QStringLiteral("/images/shared_icon.png");
  std::vector<std::shared_ptr<kit::ImageView>> cells;
  int done = 0;
  for (int i = 0; i < 8; ++i) {
    cells.push_back(view());
    loader_->setImage(cells.back(), url(path), QString(), [&](const ImageLoader::Result& r) {
      EXPECT_FALSE(r.error.has_value());
      ++done;
    });
  }
  ASSERT_TRUE(waitFor([&] { return done == 8; }));
  for (const auto& cell : cells) EXPECT_FALSE(cell->image().isNull());
  // Queries reach the disk one after another, so a late one may find the stored file; either way
  // the server is asked once.
  EXPECT_EQ(requests(path), 1);
}

TEST_F(ImageLoaderTest, CountsAndClearsItsBytes) {
  const QStringList paths = {QStringLiteral("/images/count_a.png"), QStringLiteral("/images/count_b.gif")};
  int done = 0;
  for (const QString& path : paths) loader_->loadImage(url(path), [&](const ImageLoader::Result&) { ++done; });
  ASSERT_TRUE(waitFor([&] { return done == 2; }));

  qint64 expected = 0;
  for (const QString& path : paths) {
    const QFileInfo file(cache_->pathForKey(url(path)));
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    expected += file.size();
  }
  EXPECT_GT(expected, 0);
  EXPECT_EQ(cache_->diskBytes(), expected);

  cache_->clearAll();
  EXPECT_EQ(cache_->diskBytes(), 0);
  EXPECT_FALSE(cache_->contains(url(paths[0])));
  std::optional<ImageLoader::Result> again;
  loader_->loadImage(url(paths[0]), [&](const ImageLoader::Result& r) { again = r; });
  ASSERT_TRUE(waitFor([&] { return again.has_value(); }));
  EXPECT_EQ(again->source, ImageCache::Source::None);
  EXPECT_EQ(requests(paths[0]), 2);
}

// A loader may go as soon as its last picture was delivered (a test's own, a bench's): its worker
// touches nothing of it once the download is over. Two thousand loads share one download, held at
// the host until all wait for it, so the worker is still handing out deliveries when the first
// arrives and the loader goes; its memory is then scribbled over, as a later allocation would.
TEST(ImageLoaderLifetime, ALoaderMayGoOnceItsPictureWasDelivered) {
  kit::RunLoop::main().setVirtualClockForTesting(true);
  flowtest::TestHome home;
  imagetest::PictureHost host;
  flowtest::LogCapture log;
  const QString path = QStringLiteral("/shared.png");
  const QString address = host.serve(path, kit::Image(QImage(8, 8, QImage::Format_ARGB32_Premultiplied), 1).pngData());
  constexpr int kLoads = 2000;
  for (int round = 0; round < 10; ++round) {
    auto cache = std::make_unique<ImageCache>(home.path() + QStringLiteral("/round%1").arg(round));
    alignas(ImageLoader) static unsigned char storage[sizeof(ImageLoader)];
    ImageLoader* loader = new (storage) ImageLoader(*cache);
    host.closeGate(path);
    int delivered = 0;
    for (int i = 0; i < kLoads; ++i) {
      loader->loadImage(address, [&delivered](const ImageLoader::Result& r) {
        EXPECT_FALSE(r.error.has_value());
        ++delivered;
      });
    }
    cache->waitForQueries();  // every load now waits for the one download
    ASSERT_TRUE(flowtest::waitUntil([&] { return host.requests(path) == round + 1; }));
    host.openGate(path);
    ASSERT_TRUE(flowtest::waitUntil([&] { return delivered > 0; }));
    loader->~ImageLoader();
    std::memset(storage, 0xFF, sizeof storage);
    cache.reset();
    ASSERT_TRUE(flowtest::waitUntil([&] { return delivered == kLoads; }));
  }
  EXPECT_FALSE(log.contains(QStringLiteral("uncaught exception"))) << log.all().toStdString();
}

TEST(ImageCacheHome, TheSharedCacheFollowsTheAppHome) {
  kit::Image picture = kit::Image::fromData(QByteArray::fromBase64(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="));
  ASSERT_FALSE(picture.isNull());
  const QString key = QStringLiteral("http://127.0.0.1/home_switch.png");
  {
    flowtest::TestHome first;
    ImageCache::shared().store(picture, key);
    EXPECT_TRUE(ImageCache::shared().pathForKey(key).startsWith(kit::Paths::caches()));
    EXPECT_TRUE(ImageCache::shared().contains(key));
  }
  flowtest::TestHome second;
  EXPECT_FALSE(ImageCache::shared().contains(key)) << "another home starts with its own cache";
  EXPECT_TRUE(ImageCache::shared().imageFromMemory(key).isNull());
}

}  // namespace
