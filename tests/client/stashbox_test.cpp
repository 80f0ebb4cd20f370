// Cached remote images over the shared cache, against the stand-in server's pictures.
#include "core/util/Stashbox.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>
#include <optional>

#include "core/config/Settings.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCache.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "server/InterfaceServer.h"
#include "tests/platform/images/PictureHost.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

namespace {

// Holds what the view operation's callback handed over. viewHadImage is read inside the callback,
// so it shows whether the image was set before the callback ran.
struct Report {
  QString key;
  kit::Image cached;
  bool succeeded = false;
  bool viewHadImage = false;  // whether the view showed an image when the report came
};

class StashboxTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The main run loop runs on a virtual clock for the whole test, and TearDown discards whatever
    // is still queued on it.
    kit::RunLoop::main().setVirtualClockForTesting(true);
    InterfaceServer::Options options;
    options.settings = Settings::shared();
    // The server counts picture requests only with its test control.
    options.testControl = true;
    server_ = std::make_unique<InterfaceServer>(options);
    QString error;
    ASSERT_TRUE(server_->start(&error)) << error.toStdString();
  }
  void TearDown() override {
    // Image cache queries still running are waited for before the server stops, so none of them is
    // left talking to a server that is gone. Pending main-loop work is then dropped so it cannot
    // run in the next test.
    kit::ImageCache::shared().waitForQueries();
    server_->stop();
    kit::RunLoop::main().discardPending();
  }

  [[nodiscard]] QString url(const QString& path) const { return server_->baseUrl() + path; }
  [[nodiscard]] int requests(const QString& path) const { return server_->control().mediaRequestCount(path); }

  // Starts the view operation and waits until its callback has filled the report. If the wait
  // times out, the failed check is recorded and a default Report comes back: not succeeded, with a
  // null image.
  static Report load(const std::shared_ptr<kit::ImageView>& view, const QString& address) {
    std::optional<Report> report;
    Stashbox::StashboxImageWithURL(view, address,
                                   [&](const std::shared_ptr<kit::ImageView>& shown, const QString& key,
                                       const kit::Image& cached, bool succeeded) {
                                     report = Report{key, cached, succeeded, !shown->image().isNull()};
                                   });
    EXPECT_TRUE(flowtest::waitUntil([&] { return report.has_value(); }));
    return report.value_or(Report{});
  }

  // Declared before server_, so the home exists before the server starts and is torn down after
  // it.
  flowtest::TestHome home_;  // the shared cache's disk part follows the home
  std::unique_ptr<InterfaceServer> server_;
};

TEST_F(StashboxTest, TheSecondLoadIsServedFromTheCache) {
  const QString path = QStringLiteral("/images/stash_icon.png");
  auto view = std::make_shared<kit::ImageView>();
  // The first load downloads the picture: the callback gets a null image, although the view
  // already shows the picture. The key is the address itself.
  const Report first = load(view, url(path));
  EXPECT_TRUE(first.succeeded);
  EXPECT_TRUE(first.cached.isNull()) << "after a download the callback gets no image";
  EXPECT_TRUE(first.viewHadImage) << "the view shows the image before the callback";
  EXPECT_EQ(first.key, url(path));
  EXPECT_EQ(requests(path), 1);

  auto other = std::make_shared<kit::ImageView>();
  // A second view then gets the cached image in the callback, shows that same image, and the
  // server count stays at 1.
  const Report second = load(other, url(path));
  EXPECT_TRUE(second.succeeded);
  ASSERT_FALSE(second.cached.isNull());
  EXPECT_TRUE(other->image().isSameAs(second.cached));
  EXPECT_EQ(requests(path), 1) << "no second request";
}

TEST_F(StashboxTest, AFailedDownloadLeavesTheViewAndStoresNothing) {
  // A missing picture, an HTML page that is no picture, and port 1, where nothing answers. In all
  // three the view keeps the image it had and the cache stores no entry.
  const QString addresses[] = {url(QStringLiteral("/images/no_such.bmp")),
                               url(QStringLiteral("/pages/activity/sign.html")),
                               QStringLiteral("http://127.0.0.1:1/a.png")};
  for (const QString& address : addresses) {
    auto view = std::make_shared<kit::ImageView>();
    const kit::Image before = kit::Image::named(QStringLiteral("errortips_default"));
    view->setImage(before);
    const Report report = load(view, address);
    EXPECT_FALSE(report.succeeded) << address.toStdString();
    EXPECT_TRUE(report.cached.isNull());
    EXPECT_TRUE(view->image().isSameAs(before)) << address.toStdString();
    EXPECT_FALSE(kit::ImageCache::shared().contains(address));
  }
}

TEST_F(StashboxTest, AnImageAnsweredToItsCallerIsFoundByTheViewOperation) {
  const QString path = QStringLiteral("/images/answered.jpg");
  kit::Error error;
  // The direct operation returns the image itself and leaves error code 0 on success. A second
  // call is answered from the cache, and the view operation then finds the same entry, so the
  // server sees one request.
  const kit::Image image = Stashbox::imageWithURLStr(url(path), &error);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(error.code, 0);
  EXPECT_TRUE(Stashbox::imageWithURLStr(url(path)).isSameAs(image)) << "the second answer comes from the cache";
  auto view = std::make_shared<kit::ImageView>();
  const Report report = load(view, url(path));
  EXPECT_FALSE(report.cached.isNull());
  EXPECT_EQ(requests(path), 1);

  kit::Error transport;
  // A connection failure reports the HttpClient error domain. An HTML body, by contrast, gives a
  // null image with code 0.
  EXPECT_TRUE(Stashbox::imageWithURLStr(QStringLiteral("http://127.0.0.1:1/x.png"), &transport).isNull());
  EXPECT_EQ(transport.domainText(), kit::HttpClient::kErrorDomain);
  kit::Error none;
  EXPECT_TRUE(Stashbox::imageWithURLStr(url(QStringLiteral("/pages/activity/sign.html")), &none).isNull());
  EXPECT_EQ(none.code, 0) << "a body that is no picture is no transport error";
}

// One picture, one key: the address as written and as the view operation normalises it (the
// scheme and host in lower case) find the same cached picture, whichever operation stored it.
TEST_F(StashboxTest, BothOperationsShareOneKeyForTheSameAddress) {
  const QString base = server_->baseUrl();
  ASSERT_TRUE(base.startsWith(QStringLiteral("http://")));
  const QString shouted = QStringLiteral("HTTP://") + base.mid(7);
  struct Case {
    const char* name;
    QString path;
    bool answerFirst;
  };
  const Case cases[] = {
      {"answered, then into a view", QStringLiteral("/images/answered_first.png"), true},
      {"into a view, then answered", QStringLiteral("/images/viewed_first.png"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString address = shouted + c.path;
    auto view = std::make_shared<kit::ImageView>();
    // Each case stores through one operation and reads through the other, and the single request
    // proves the second one hit the same entry.
    if (c.answerFirst) {
      ASSERT_FALSE(Stashbox::imageWithURLStr(address).isNull());
      const Report report = load(view, address);
      EXPECT_FALSE(report.cached.isNull()) << "the view operation finds what the answer stored";
    } else {
      const Report report = load(view, address);
      ASSERT_TRUE(report.succeeded);
      EXPECT_FALSE(Stashbox::imageWithURLStr(address).isNull());
    }
    EXPECT_EQ(requests(c.path), 1) << "downloaded once";
  }
}

// A picture larger than the screen is kept smaller in memory, and comes back from disk the same:
// the disk keeps the file as it came, not the smaller picture.
TEST_F(StashboxTest, APictureLargerThanTheScreenIsTheSameFromDisk) {
  // The screen is 375 by 667 points at scale 2, which is 750 by 1334 pixels. The 3000 by 1000
  // picture is kept at 750 by 250 pixels, matching the screen's pixel width at the same 3:1 ratio.
  // Its size in points stays 1500 by 500, the original pixels divided by the scale.
  kit::Screen::main().setSize(kit::Size(375, 667));
  kit::Screen::main().setScale(2);
  QImage wide(3000, 1000, QImage::Format_RGB32);
  wide.fill(Qt::darkYellow);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(QImageWriter(&buffer, "PNG").write(wide));
  imagetest::PictureHost host;
  const QString address = host.serve(QStringLiteral("/wide.png"), png);

  // Clearing memory at the end of the first pass forces the second pass to decode the untouched
  // file from disk. It must come back with the same reduced pixels and the same point size as the
  // network pass.
  for (const char* from : {"the network", "disk"}) {
    const kit::Image image = Stashbox::imageWithURLStr(address);
    ASSERT_FALSE(image.isNull()) << from;
    EXPECT_EQ(image.pixelWidth(), 750) << from;
    EXPECT_EQ(image.pixelHeight(), 250) << from;
    EXPECT_DOUBLE_EQ(image.size().width, 1500) << from << ": the picture's own size in points";
    EXPECT_DOUBLE_EQ(image.size().height, 500) << from;
    kit::ImageCache::shared().clearMemory();
  }
}

}  // namespace
