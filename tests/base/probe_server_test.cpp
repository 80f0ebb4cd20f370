// The remote image size probe over HTTP: the stand-in server's pictures (with and without Range),
// and an image host that shows which reader ran, how many requests went out and what happens to
// short replies, error statuses, odd layouts, replies without end and header lines that would
// smuggle in lines of their own.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/ImageSizeProbe.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageLoader.h"
#include "server/InterfaceServer.h"
#include "server/MediaFactory.h"
#include "tests/base/probe_support.h"
#include "tests/support/TestHome.h"
#include "tests/support/TricklingPeer.h"
#include "tests/support/Wait.h"

namespace {

using Size = ImageSizeProbe::Size;

Size decodedSize(const QByteArray& bytes) {
  QImage image;
  EXPECT_TRUE(image.loadFromData(bytes));
  return {double(image.width()), double(image.height())};
}

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes;
}

QImage picture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(0x12, 0xB7, 0xF5));
  QPainter painter(&image);
  painter.fillRect(0, 0, width / 2, height / 2, Qt::white);
  return image;
}

// --- The stand-in server ---

class ProbeStandIn : public ::testing::Test {
protected:
  void SetUp() override {
    server_ = std::make_unique<InterfaceServer>(InterfaceServer::Options{});
    QString error;
    ASSERT_TRUE(server_->start(&error)) << error.toStdString();
  }
  void TearDown() override { server_->stop(); }

  QString url(const QString& route, const QString& name) const { return server_->baseUrl() + route + name; }

  flowtest::TestHome home_;
  std::unique_ptr<InterfaceServer> server_;
};

TEST_F(ProbeStandIn, EveryFormatGivesTheDecodedSizeWhetherOrNotRangeIsHonoured) {
  for (const QString name : {QStringLiteral("banner_pkg.png"), QStringLiteral("share_invite.gif"),
                             QStringLiteral("share_sign.jpg"), QStringLiteral("ad_pop.jpeg")}) {
    const auto image = MediaFactory::imageNamed(name);
    ASSERT_TRUE(image) << name.toStdString();
    const Size expected = decodedSize(image->bytes);
    ASSERT_FALSE(expected.isZero());
    for (const QString route : {QStringLiteral("/images/"), QStringLiteral("/images-whole/")}) {
      EXPECT_EQ(ImageSizeProbe::getImageSizeWithURL(url(route, name)), expected)
          << route.toStdString() << name.toStdString();
    }
  }
}

TEST_F(ProbeStandIn, TheReadersAloneSucceedOnlyWhereTheRangeIsHonoured) {
  const Size png = decodedSize(MediaFactory::imageNamed(QStringLiteral("banner_pkg.png"))->bytes);
  const Size gif = decodedSize(MediaFactory::imageNamed(QStringLiteral("share_invite.gif"))->bytes);
  const Size jpg = decodedSize(MediaFactory::imageNamed(QStringLiteral("share_sign.jpg"))->bytes);

  ImageSizeProbe::Request ranged(QUrl(url(QStringLiteral("/images/"), QStringLiteral("banner_pkg.png"))));
  EXPECT_EQ(ImageSizeProbe::getPNGImageSizeWithRequest(ranged), png);
  EXPECT_EQ(ranged.valueForHTTPHeaderField("range"), QByteArray("bytes=16-23"));
  ImageSizeProbe::Request gifRequest(QUrl(url(QStringLiteral("/images/"), QStringLiteral("share_invite.gif"))));
  EXPECT_EQ(ImageSizeProbe::getGIFImageSizeWithRequest(gifRequest), gif);
  EXPECT_EQ(gifRequest.valueForHTTPHeaderField("Range"), QByteArray("bytes=6-9"));
  ImageSizeProbe::Request jpgRequest(QUrl(url(QStringLiteral("/images/"), QStringLiteral("share_sign.jpg"))));
  EXPECT_EQ(ImageSizeProbe::getJPGImageSizeWithRequest(jpgRequest), jpg);
  EXPECT_EQ(jpgRequest.valueForHTTPHeaderField("Range"), QByteArray("bytes=0-209"));

  // The whole file in answer to a PNG or GIF range fails the length test.
  ImageSizeProbe::Request whole(QUrl(url(QStringLiteral("/images-whole/"), QStringLiteral("banner_pkg.png"))));
  EXPECT_TRUE(ImageSizeProbe::getPNGImageSizeWithRequest(whole).isZero());
  ImageSizeProbe::Request wholeGif(QUrl(url(QStringLiteral("/images-whole/"), QStringLiteral("share_invite.gif"))));
  EXPECT_TRUE(ImageSizeProbe::getGIFImageSizeWithRequest(wholeGif).isZero());
  // A whole JPEG still has its two tables where the rule looks.
  ImageSizeProbe::Request wholeJpg(QUrl(url(QStringLiteral("/images-whole/"), QStringLiteral("share_sign.jpg"))));
  EXPECT_EQ(ImageSizeProbe::getJPGImageSizeWithRequest(wholeJpg), jpg);
}

TEST_F(ProbeStandIn, AMissingPictureGivesTheZeroSize) {
  EXPECT_TRUE(
      ImageSizeProbe::getImageSizeWithURL(url(QStringLiteral("/images/"), QStringLiteral("nothing..png"))).isZero());
  EXPECT_TRUE(ImageSizeProbe::getImageSizeWithURL(server_->baseUrl() + QStringLiteral("/no/such/route.png")).isZero());
}

// --- Which reader, how many requests ---

struct HostCase {
  const char* name;
  std::string path;  // where the host serves the reply
  QString address;   // what the probe is given (path and query)
  probetest::ImageHost::Reply reply;
  Size expected;
  std::vector<std::string> ranges;  // the Range header of each request, in order ("" = none)
};

QByteArray qtJpeg(int width, int height) { return encoded(picture(width, height), "JPEG"); }

// A JPEG whose frame header is not where the rule looks: a comment segment right after the start.
QByteArray jpegWithComment(int width, int height) {
  QByteArray bytes = qtJpeg(width, height);
  bytes.insert(20, QByteArray("\xFF\xFE\x00\x06"
                              "note",
                              8));
  return bytes;
}

// A short JPEG-like file: its 0-209 range gives `length` bytes with a frame header at 89.
QByteArray shortJpeg(qsizetype length, int width, int height) {
  QByteArray bytes(length, '\x11');
  const char fields[] = {char(height >> 8), char(height & 0xFF), char(width >> 8), char(width & 0xFF)};
  for (qsizetype i = 0; i < 4 && 94 + i < length; ++i) bytes[94 + i] = fields[i];
  return bytes;
}

// 24 bytes whose PNG header fields say width 0, height 5.
QByteArray pngHeaderOnly(quint32 width, quint32 height) {
  QByteArray bytes(16, '\0');
  for (quint32 v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.append(char((v >> shift) & 0xFF));
  }
  return bytes;
}

// The first bytes of a PNG file: signature and image header chunk with the given size.
QByteArray pngFileStart(quint32 width, quint32 height) {
  QByteArray bytes("\x89PNG\r\n\x1a\n\x00\x00\x00\x0DIHDR", 16);
  bytes.append(pngHeaderOnly(width, height).mid(16));
  bytes.append(QByteArray("\x08\x06\x00\x00\x00", 5));
  return bytes;
}

std::vector<HostCase> hostCases() {
  const QByteArray png = encoded(picture(300, 120), "PNG");
  const QByteArray jpg = qtJpeg(200, 150);
  const QByteArray wideGif = MediaFactory::solidGif(40000, 3, 0x12, 0xB7, 0xF5);
  const std::string pngRange = "bytes=16-23", gifRange = "bytes=6-9", jpgRange = "bytes=0-209";
  return {
      {"png honoured", "/a.png", "/a.png", {png}, {300, 120}, {pngRange}},
      {"png ignored", "/a.png", "/a.png", {png, 200, false}, {300, 120}, {pngRange, ""}},
      {"png in capitals", "/A.PNG", "/A.PNG", {png}, {300, 120}, {pngRange}},
      {"query does not count", "/a.png", "/a.png?type=.gif", {png}, {300, 120}, {pngRange}},
      {"gif 32767 wide",
       "/v.gif",
       "/v.gif",
       {MediaFactory::solidGif(32767, 3, 0x12, 0xB7, 0xF5)},
       {32767, 3},
       {gifRange}},
      // Past what the decoder takes (no side of 32768 or more): no size, as no picture.
      {"gif 40000 wide", "/w.gif", "/w.gif", {wideGif}, {}, {gifRange, ""}},
      {"png 1 x 2^31-1", "/t.png", "/t.png", {pngHeaderOnly(1, 0x7FFFFFFF)}, {}, {pngRange, ""}},
      {"png 32768 wide", "/u.png", "/u.png", {pngHeaderOnly(32768, 1)}, {}, {pngRange, ""}},
      {"png past the decoder's pixel count", "/p.png", "/p.png", {pngHeaderOnly(20000, 20000)}, {}, {pngRange, ""}},
      {"jpg", "/c.jpg", "/c.jpg", {jpg}, {200, 150}, {jpgRange}},
      {"jpeg", "/c.jpeg", "/c.jpeg", {jpg}, {200, 150}, {jpgRange}},
      {"webp is read as jpeg", "/c.webp", "/c.webp", {jpg}, {200, 150}, {jpgRange}},
      {"no extension is read as jpeg", "/c", "/c", {jpg}, {200, 150}, {jpgRange}},
      {"folder extension does not count", "/dir.png/c", "/dir.png/c", {jpg}, {200, 150}, {jpgRange}},
      {"jpg ignored range", "/c.jpg", "/c.jpg", {jpg, 200, false}, {200, 150}, {jpgRange}},
      {"jpg another layout", "/d.jpg", "/d.jpg", {jpegWithComment(90, 70)}, {90, 70}, {jpgRange, ""}},
      {"jpg short 120", "/e.jpg", "/e.jpg", {shortJpeg(120, 640, 480)}, {640, 480}, {jpgRange}},
      {"jpg short 95", "/f.jpg", "/f.jpg", {shortJpeg(95, 640, 480)}, {}, {jpgRange, ""}},
      {"png one zero field", "/z.png", "/z.png", {pngHeaderOnly(0, 5)}, {0, 5}, {pngRange}},
      {"error page of eight bytes", "/g.png", "/g.png", {"notfound", 404}, {}, {pngRange, ""}},
      {"server error with a picture body", "/h.jpg", "/h.jpg", {jpg, 500}, {}, {jpgRange, ""}},
      {"not there", "/x.gif", "/missing.gif", {png}, {}, {gifRange, ""}},
  };
}

TEST(ProbeImageHost, ReaderRequestsAndFallbackByCase) {
  flowtest::TestHome home;
  for (const HostCase& c : hostCases()) {
    probetest::ImageHost host;
    host.set(c.path, c.reply);
    EXPECT_EQ(ImageSizeProbe::getImageSizeWithURL(host.url(c.address)), c.expected) << c.name;
    std::vector<std::string> ranges;
    for (const auto& seen : host.seen()) ranges.push_back(seen.range);
    EXPECT_EQ(ranges, c.ranges) << c.name;
  }
}

// The probe and the decoder draw the line at the same place: a picture one pixel wider than the
// decoder takes gives no size, one it takes gives its own.
TEST(ProbeImageHost, ThePictureBoundsAreTheDecodersOwn) {
  flowtest::TestHome home;
  probetest::ImageHost host;
  for (const QSize size : {QSize(32767, 1), QSize(32768, 1), QSize(1, 32768)}) {
    SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
    const QByteArray png = encoded(picture(size.width(), size.height()), "PNG");
    host.set("/edge.png", {png});
    const bool decodes = !kit::Image::decode(png, 1.0).image.isNull();
    EXPECT_EQ(decodes, size.width() < 32768 && size.height() < 32768);
    const Size expected = decodes ? Size{double(size.width()), double(size.height())} : Size{};
    EXPECT_EQ(ImageSizeProbe::getImageSizeWithURL(host.url(QStringLiteral("/edge.png"))), expected);
  }
}

TEST(ProbeImageHost, ACancelledProbeStopsItsRequestAndSendsNoOther) {
  flowtest::TestHome home;
  // Its reply would take half a minute; the ranged read alone gets no size from it.
  const flowtest::TricklingPeer peer(30);
  std::atomic<bool> cancelled{false};
  std::thread canceller([&] {
    const auto bound = std::chrono::steady_clock::now() + flowtest::kThreadWaitLimit;
    while (peer.requests() < 1 && std::chrono::steady_clock::now() < bound) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    cancelled = true;
  });
  const Size size = ImageSizeProbe::getImageSizeWithURL(QVariant(peer.url(QStringLiteral("/slow.png"))),
                                                        [&] { return cancelled.load(); });
  canceller.join();
  EXPECT_TRUE(size.isZero());
  EXPECT_EQ(peer.requests(), 1);
  EXPECT_LT(peer.bytesSent(), 30u);

  // Cancelled before it starts, it sends nothing.
  EXPECT_TRUE(ImageSizeProbe::getImageSizeWithURL(QVariant(peer.url(QStringLiteral("/other.png"))), [] {
                return true;
              }).isZero());
  EXPECT_EQ(peer.requests(), 1);
}

TEST(ProbeImageHost, AQUrlIsTakenAsItIs) {
  flowtest::TestHome home;
  probetest::ImageHost host;
  host.set("/q.gif", {MediaFactory::solidGif(12, 34, 0, 0, 0)});
  EXPECT_EQ(ImageSizeProbe::getImageSizeWithURL(QUrl(host.url(QStringLiteral("/q.gif")))), (Size{12, 34}));
  ASSERT_EQ(host.seen().size(), 1u);
}

TEST(ProbeImageHost, NoRequestForAnAddressThatIsNotFetched) {
  flowtest::TestHome home;
  probetest::ImageHost host;
  const QString local =
      host.url(QStringLiteral("/a.png")).replace(QStringLiteral("http://"), QStringLiteral("gopher://"));
  EXPECT_TRUE(ImageSizeProbe::getImageSizeWithURL(local).isZero());
  EXPECT_TRUE(host.seen().empty());
}

// --- Bounds ---

// What loopback sockets may hold once the probe stops reading: the sender's buffer and the
// receiver's, which the system lets grow to tens of megabytes while a reply is read quickly.
constexpr qsizetype kInFlight = 40 * 1024 * 1024;
// How much filler a server "without end" sends here: far past the picture bound and the buffers
// together, so that a probe that reads on is seen to (and yet the test ends if it does).
constexpr qsizetype kEndless = 256 * 1024 * 1024;

TEST(ProbeImageHost, AReplyWithoutEndIsReadOnlyUntilTheHeaderGivesTheSizeOrTheBoundIsPassed) {
  flowtest::TestHome home;
  const std::string pngRange = "bytes=16-23", gifRange = "bytes=6-9", jpgRange = "bytes=0-209";
  struct Case {
    const char* name;
    std::string path;
    QByteArray picture;  // what comes before the filler
    Size expected;
    std::vector<std::string> ranges;
    qsizetype mostSent;  // the bytes the host may have managed to send, over both requests
  };
  const Case cases[] = {
      // The reader's bytes are too many for its rule: the whole download stops at the file's header.
      {"png", "/e.png", encoded(picture(300, 120), "PNG"), {300, 120}, {pngRange, ""}, kInFlight},
      {"gif", "/e.gif", MediaFactory::solidGif(640, 480, 0x12, 0xB7, 0xF5), {640, 480}, {gifRange, ""}, kInFlight},
      // The reader's 210 bytes are all the rule needs.
      {"jpeg in the usual layout", "/e.jpg", qtJpeg(200, 150), {200, 150}, {jpgRange}, kInFlight},
      {"jpeg of another layout", "/o.jpg", jpegWithComment(90, 70), {90, 70}, {jpgRange, ""}, kInFlight},
      // A header that declares a size no picture can have: the answer, and no more reading.
      {"png past the picture bounds", "/b.png", pngFileStart(1, 0x7FFFFFFF), {}, {pngRange, ""}, kInFlight},
      // No header ever gives a size: the download fails at the picture bound.
      {"no picture", "/n.png", QByteArray(), {}, {pngRange, ""}, kit::ImageLoader::kMaxDownloadBytes + 2 * kInFlight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    probetest::ImageHost host;
    host.set(c.path, {c.picture, 200, false, kEndless});
    EXPECT_EQ(ImageSizeProbe::getImageSizeWithURL(host.url(QString::fromStdString(c.path))), c.expected);
    std::vector<std::string> ranges;
    for (const auto& seen : host.seen()) ranges.push_back(seen.range);
    EXPECT_EQ(ranges, c.ranges);
    EXPECT_LT(host.sentBytes(), c.mostSent);
  }
}

TEST(ProbeImageHost, TheWholeDownloadFailsPastThePictureBound) {
  flowtest::TestHome home;
  probetest::ImageHost host;
  const QByteArray png = encoded(picture(40, 30), "PNG");
  host.set("/whole.png", {png, 200, false, kEndless});
  host.set("/small.png", {png});
  EXPECT_TRUE(
      ImageSizeProbe::sendSynchronousRequest(ImageSizeProbe::Request(QUrl(host.url(QStringLiteral("/whole.png")))))
          .isEmpty());
  EXPECT_LT(host.sentBytes(), kit::ImageLoader::kMaxDownloadBytes + kInFlight);
  EXPECT_EQ(
      ImageSizeProbe::sendSynchronousRequest(ImageSizeProbe::Request(QUrl(host.url(QStringLiteral("/small.png"))))),
      png);
}

TEST(ProbeImageHost, AHeaderLineWithALineBreakIsRefusedAndNothingIsSent) {
  flowtest::TestHome home;
  probetest::ImageHost host;
  host.set("/a.png", {encoded(picture(300, 120), "PNG")});
  struct Case {
    const char* name;
    QByteArray field;
    QByteArray value;
    bool sent;
  };
  const Case cases[] = {
      {"a plain line", "X-Trace", "abc", true},
      {"CR LF in the value", "X-Trace", "abc\r\nX-Injected: yes", false},
      {"LF in the value", "X-Trace", "abc\nHost: elsewhere", false},
      {"CR in the value", "X-Trace", "abc\rX-Injected: yes", false},
      {"NUL in the value", "X-Trace", QByteArray("ab\0c", 4), false},
      {"CR LF in the name", "X-Injected: yes\r\nX-Trace", "abc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.clearSeen();
    ImageSizeProbe::Request request(QUrl(host.url(QStringLiteral("/a.png"))));
    request.setValueForHTTPHeaderField(c.value, c.field);
    EXPECT_EQ(ImageSizeProbe::sendSynchronousRequest(request).isEmpty(), !c.sent);
    // A reader sends the same lines and its own Range line.
    EXPECT_EQ(ImageSizeProbe::getPNGImageSizeWithRequest(request), (c.sent ? Size{300, 120} : Size{}));
    EXPECT_EQ(host.seen().size(), c.sent ? 2u : 0u);
  }
}

}  // namespace
