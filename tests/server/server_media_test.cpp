// Images with and without Range, activity pages and the avatar upload.
#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include <future>
#include <set>

#include "core/model/ReplyModels.h"
#include "server/MediaFactory.h"
#include "tests/server/ServerHarness.h"
#include "tests/support/AnswerGate.h"

using servertest::Reply;
using servertest::ServerFixture;

namespace {

class MediaTest : public ServerFixture {};

quint32 bigEndian32(const std::string& bytes, size_t at) {
  return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16) |
         (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
}

TEST_F(MediaTest, RangeRequestsReadTheSizeFromTheHeaderBytes) {
  auto http = client();
  const auto whole = http.Get("/images/banner_pkg.png");
  ASSERT_TRUE(whole);
  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(QByteArray::fromStdString(whole->body), "PNG"));

  const auto png = http.Get("/images/banner_pkg.png", {{"Range", "bytes=16-23"}});
  ASSERT_TRUE(png);
  EXPECT_EQ(png->status, 206);
  EXPECT_EQ(png->get_header_value("Content-Range"), "bytes 16-23/" + std::to_string(whole->body.size()));
  ASSERT_EQ(png->body.size(), 8u);
  EXPECT_EQ(bigEndian32(png->body, 0), quint32(decoded.width()));
  EXPECT_EQ(bigEndian32(png->body, 4), quint32(decoded.height()));

  const auto gif = http.Get("/images/share_invite.gif", {{"Range", "bytes=6-9"}});
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->status, 206);
  ASSERT_EQ(gif->body.size(), 4u);
  QImage gifImage;
  ASSERT_TRUE(gifImage.loadFromData(QByteArray::fromStdString(http.Get("/images/share_invite.gif")->body), "GIF"));
  EXPECT_EQ(quint8(gif->body[0]) + 256 * quint8(gif->body[1]), gifImage.width());
  EXPECT_EQ(quint8(gif->body[2]) + 256 * quint8(gif->body[3]), gifImage.height());

  // The layout the JPEG reader expects: two quantisation tables, the frame header after them.
  const auto jpeg = http.Get("/images/share_sign.jpg", {{"Range", "bytes=0-209"}});
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->status, 206);
  ASSERT_EQ(jpeg->body.size(), 210u);
  EXPECT_EQ(quint8(jpeg->body[21]), 0xDB);
  EXPECT_EQ(quint8(jpeg->body[90]), 0xDB);
  QImage jpegImage;
  ASSERT_TRUE(jpegImage.loadFromData(QByteArray::fromStdString(http.Get("/images/share_sign.jpg")->body), "JPEG"));
  EXPECT_EQ(256 * quint8(jpeg->body[163]) + quint8(jpeg->body[164]), jpegImage.height());
  EXPECT_EQ(256 * quint8(jpeg->body[165]) + quint8(jpeg->body[166]), jpegImage.width());
}

TEST_F(MediaTest, TheWholeRouteIgnoresRange) {
  auto http = client();
  const auto ranged = http.Get("/images-whole/banner_pkg.png", {{"Range", "bytes=16-23"}});
  ASSERT_TRUE(ranged);
  EXPECT_EQ(ranged->status, 200);
  EXPECT_FALSE(ranged->has_header("Content-Range"));
  EXPECT_EQ(ranged->body, http.Get("/images/banner_pkg.png")->body);
}

// "image/NAME" holds one picture, "image" every picture.
TEST_F(MediaTest, TheImageOverridesHoldPicturesUntilTheirGateOpens) {
  restartWithTestControl();
  for (const QString& word : {QStringLiteral("image/banner_pkg.png"), QStringLiteral("image")}) {
    SCOPED_TRACE(word.toStdString());
    flowtest::AnswerGate gate;
    TestControl::Override held;
    held.hold = gate.hold();
    server->control().setOverride(word, held);
    auto reply = std::async(std::launch::async, [this] { return client().Get("/images/banner_pkg.png"); });
    ASSERT_TRUE(flowtest::waitUntil([&] { return gate.waiting() == 1; }, "the picture held at the gate"));
    EXPECT_EQ(reply.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    if (word != QStringLiteral("image")) {
      // Another picture goes by.
      const auto other = client().Get("/images/share_invite.gif");
      ASSERT_TRUE(other);
      EXPECT_EQ(other->status, 200);
    }
    gate.open();
    const auto picture = reply.get();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    QImage image;
    EXPECT_TRUE(image.loadFromData(QByteArray::fromStdString(picture->body)));
    server->control().clearOverride(word);
  }
}

TEST_F(MediaTest, UnknownOrUnsafeNamesAreNotFound) {
  auto http = client();
  for (const char* path : {"/images/nothing.bmp", "/images/..%2Fconfig.png", "/images/UPPER.png", "/images/",
                           "/pages/../config/app.json", "/pages/activity/none.html", "/avatars/999.png"}) {
    const auto result = http.Get(path);
    ASSERT_TRUE(result) << path;
    EXPECT_EQ(result->status, 404) << path;
  }
}

TEST_F(MediaTest, DrawnImagesAreKeptForAFewNamesOnly) {
  // Any plain name draws a picture; a client asking for ever new names must not grow the server.
  auto http = client();
  const auto first = http.Get("/images/banner_pkg.png");
  ASSERT_TRUE(first);
  for (size_t i = 0; i < MediaFactory::kImageCacheCapacity + 50; ++i) {
    const auto reply = http.Get(QStringLiteral("/images/n%1.png").arg(i).toStdString());
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200);
  }
  EXPECT_EQ(MediaFactory::cachedImageCount(), MediaFactory::kImageCacheCapacity);
  // A name drawn again gives the same picture.
  const auto again = http.Get("/images/banner_pkg.png");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, first->body);
}

TEST_F(MediaTest, ActivityPagesCallTheBridge) {
  auto http = client();
  const auto page = http.Get("/pages/activity/sign.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  const QString html = QString::fromStdString(page->body);
  EXPECT_TRUE(html.contains(QStringLiteral("每日签到")));
  EXPECT_TRUE(html.contains(QStringLiteral("jscall://goPage#p#2001")));
  EXPECT_TRUE(html.contains(QStringLiteral("var vqz")));
}

QByteArray pngBytes() {
  QImage image(24, 16, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The avatar body as the app builds it: "2", the token field's length, the token in lowercase hex,
// the PNG in Base64 lines of 64 characters.
QByteArray avatarBody(const QString& token, const QByteArray& image) {
  const QByteArray hex = token.toUtf8().toHex();
  const QByteArray length = hex.size() < 2 ? "0" + QByteArray::number(hex.size()) : QByteArray::number(hex.size());
  QByteArray base64 = image.toBase64();
  QByteArray lines;
  for (qsizetype i = 0; i < base64.size(); i += 64) {
    if (i > 0) lines += "\r\n";
    lines += base64.mid(i, 64);
  }
  return "2" + length + hex + lines;
}

TEST_F(MediaTest, AvatarUploadStoresThePictureAndAnswersPlainJson) {
  signIn(QStringLiteral("13800001111"));
  auto http = client();
  auto post = [&http](const QByteArray& body) {
    const auto result = http.Post("/share-interface/interface/upload.action", body.toStdString(), "text/xml");
    EXPECT_TRUE(result);
    return QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
  };
  const QJsonObject ok = post(avatarBody(*token_, pngBytes()));
  ASSERT_EQ(ok.value(QStringLiteral("respCode")).toInt(-1), 0)
      << ok.value(QStringLiteral("respDesc")).toString().toStdString();
  const QString url = ok.value(QStringLiteral("data")).toString();
  ASSERT_TRUE(url.startsWith(server->baseUrl() + QStringLiteral("/avatars/")));
  const auto stored = http.Get(url.mid(server->baseUrl().size()).toStdString());
  ASSERT_TRUE(stored);
  EXPECT_EQ(QByteArray::fromStdString(stored->body), pngBytes());
  const auto detail = ModelMapper::fill<UserMsgInfoModel>(
      call(QStringLiteral("CustomerDetail")).map().value(QStringLiteral("userInfo")));
  EXPECT_EQ(detail->iconPath.value_or(QString()), url);

  EXPECT_EQ(post(avatarBody(QString(), pngBytes())).value(QStringLiteral("respCode")).toInt(), 1006)
      << "signed out: \"200\" and the image";
  EXPECT_EQ(post(avatarBody(QStringLiteral("NOTATOKEN"), pngBytes())).value(QStringLiteral("respCode")).toInt(), 1006);
  EXPECT_EQ(post(avatarBody(*token_, QByteArrayLiteral("not a picture"))).value(QStringLiteral("respCode")).toInt(),
            1001);
  EXPECT_EQ(post(QByteArrayLiteral("garbage")).value(QStringLiteral("respCode")).toInt(), 1006);
}

// Every address the demo data holds (advertisements, offers, messages, share ways, tasks, a user's
// month of use) and every picture or link of the pages among them is served: an offer or a message
// that opens a bare "404" is a fault of the data.
TEST_F(MediaTest, EveryAddressInTheDemoDataIsServed) {
  server->stop();
  InterfaceServer::Options options;
  options.userHistory = true;
  startServer(options);
  signIn(QStringLiteral("13800001111"));

  // Addresses elsewhere: the operator's own account on another site, which the app opens outside.
  const std::set<QString> elsewhere{QStringLiteral("http://weibo.cn/wulanxingyu")};
  std::set<QString> paths;
  std::set<QString> external;
  server->withStore([&](ServerStore& store) {
    auto& db = store.db();
    std::vector<QString> tables;
    auto names = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    while (names->step()) tables.push_back(names->text(0));
    for (const QString& table : tables) {
      std::vector<QString> columns;
      auto info = db.prepare("SELECT name FROM pragma_table_info(?)");
      info->bind(1, table);
      while (info->step()) columns.push_back(info->text(0));
      for (const QString& column : columns) {
        // Names from the schema itself, never from a request.
        const QByteArray sql = QStringLiteral(
                                   "SELECT DISTINCT \"%1\" FROM \"%2\" WHERE typeof(\"%1\") = 'text' AND "
                                   "(\"%1\" LIKE '/%' OR \"%1\" LIKE 'http://%' OR \"%1\" LIKE 'https://%')")
                                   .arg(column, table)
                                   .toUtf8();
        auto values = db.prepare(sql.constData());
        while (values->step()) {
          const QString value = values->text(0);
          if (value.startsWith(u'/')) {
            paths.insert(value);
          } else if (value.startsWith(store.baseUrl() + u'/')) {
            paths.insert(value.mid(store.baseUrl().size()));
          } else {
            external.insert(value);
          }
        }
      }
    }
  });
  EXPECT_EQ(external, elsewhere);
  // The data links pages, pictures and the download page at least.
  ASSERT_TRUE(paths.count(QStringLiteral("/pages/activity/agio4.html"))) << "the walk found the offers";
  ASSERT_TRUE(paths.count(QStringLiteral("/pages/download.html")));

  auto http = client();
  std::set<QString> walked;
  std::vector<QString> queue(paths.begin(), paths.end());
  static const QRegularExpression linked(QStringLiteral(R"re((?:src|href)="(/[^"]*)")re"));
  while (!queue.empty()) {
    const QString path = queue.back();
    queue.pop_back();
    if (!walked.insert(path).second) continue;
    SCOPED_TRACE(path.toStdString());
    const auto answer = http.Get(path.toStdString());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_FALSE(answer->body.empty());
    if (!path.startsWith(QStringLiteral("/pages/"))) continue;
    const QString html = QString::fromStdString(answer->body);
    EXPECT_TRUE(html.contains(QStringLiteral("<title>"))) << "a page of its own, not an error text";
    for (auto match = linked.globalMatch(html); match.hasNext();) queue.push_back(match.next().captured(1));
  }
}

TEST_F(MediaTest, ReplyLinksPointAtThisServer) {
  signIn(QStringLiteral("13800001111"));
  const auto home = ModelMapper::fill<homeModel>(call(QStringLiteral("Home")).data());
  ASSERT_TRUE(home.ok());
  ASSERT_FALSE(home->adInfo.adInfoList.empty());
  auto http = client();
  for (const auto& entry : home->adInfo.adInfoList) {
    ASSERT_TRUE(entry.image.startsWith(server->baseUrl())) << entry.image.toStdString();
    const auto picture = http.Get(entry.image.mid(server->baseUrl().size()).toStdString());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200) << entry.image.toStdString();
  }
  const auto gift = http.Get(home->giftUrl.mid(server->baseUrl().size()).toStdString());
  ASSERT_TRUE(gift);
  EXPECT_EQ(gift->status, 200);
}

}  // namespace
