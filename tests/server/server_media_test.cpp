// Images with and without Range, activity pages and the avatar upload.
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <set>

#include "core/model/ReplyModels.h"
#include "server/AvatarCache.h"
#include "server/MediaFactory.h"
#include "tests/server/ServerHarness.h"
#include "tests/support/AnswerGate.h"
#include "tests/support/NoisePicture.h"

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
    auto reply = gate.call([this] { return client().Get("/images/banner_pkg.png"); });
    ASSERT_TRUE(flowtest::waitUntil([&] { return gate.waiting() == 1; }, "the picture held at the gate"));
    EXPECT_FALSE(reply.ready());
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

QByteArray pngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QByteArray pngBytes() {
  QImage image(24, 16, QImage::Format_RGB32);
  image.fill(Qt::red);
  return pngOf(image);
}

// A picture of noise: its PNG is about 190 KB, each number's another.
QByteArray noisePng(quint32 number) { return flowtest::noisePng(256, number); }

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

class AvatarTest : public MediaTest {
protected:
  // The upload's answer: its result code and the picture's address.
  struct Answer {
    int code = -1;
    QString url;
  };
  Answer upload(const QString& token, const QByteArray& png) {
    const auto result =
        client().Post("/share-interface/interface/upload.action", avatarBody(token, png).toStdString(), "text/xml");
    if (!result) return {};
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
    return {object.value(QStringLiteral("respCode")).toInt(-1), object.value(QStringLiteral("data")).toString()};
  }
  // The picture served at the address, and its HTTP status.
  std::pair<int, QByteArray> served(const QString& url) {
    const auto result = client().Get(url.mid(server->baseUrl().size()).toStdString());
    if (!result) return {0, {}};
    return {result->status, QByteArray::fromStdString(result->body)};
  }
  qint64 storedPictures(const QString& mobile) {
    qint64 count = -1;
    server->withStore([&](ServerStore& store) {
      count = store.db()
                  .scalar("SELECT COUNT(*) FROM avatars WHERE user_id = ?", {store.userByMobile(mobile)->id})
                  .value_or(-1);
    });
    return count;
  }
  QString iconOf(const QString& mobile) {
    QString path;
    server->withStore([&](ServerStore& store) { path = store.userByMobile(mobile)->iconPath; });
    return path;
  }
};

// Each upload replaces the user's picture: the newest alone is stored and served, the database file
// stays the size it had after the second upload, and another user's picture stays.
TEST_F(AvatarTest, AUsersUploadsKeepOnlyTheNewestPicture) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString database = folder.filePath(QStringLiteral("server.db"));
  server->stop();
  InterfaceServer::Options options;
  options.databasePath = database;
  startServer(options);

  signIn(QStringLiteral("13800002222"));
  const QString other = *token_;
  const Answer kept = upload(other, noisePng(100));
  ASSERT_EQ(kept.code, 0);
  signIn(QStringLiteral("13800001111"));

  QStringList earlier;
  qint64 sizeAfterSecond = 0;
  for (quint32 round = 1; round <= 6; ++round) {
    SCOPED_TRACE(round);
    const QByteArray png = noisePng(round);
    const Answer answer = upload(*token_, png);
    ASSERT_EQ(answer.code, 0);
    EXPECT_EQ(served(answer.url), std::make_pair(200, png));
    EXPECT_EQ(server->baseUrl() + iconOf(QStringLiteral("13800001111")), answer.url);
    for (const QString& url : earlier) EXPECT_EQ(served(url).first, 404) << url.toStdString();
    EXPECT_EQ(storedPictures(QStringLiteral("13800001111")), 1);
    // A new address each time: a client's copy of an earlier picture is never taken for this one.
    EXPECT_FALSE(earlier.contains(answer.url)) << answer.url.toStdString();
    EXPECT_NE(answer.url, kept.url);
    earlier << answer.url;
    if (round == 2) sizeAfterSecond = QFileInfo(database).size();
  }
  // Six pictures of 190 KB each would add more than a megabyte.
  EXPECT_LE(QFileInfo(database).size(), sizeAfterSecond);
  EXPECT_EQ(served(kept.url), std::make_pair(200, noisePng(100)));
  EXPECT_EQ(storedPictures(QStringLiteral("13800002222")), 1);
}

// A database kept from a server that stored every upload keeps, on start, each user's newest
// picture: the one the user's icon shows.
TEST_F(AvatarTest, ADatabaseWithEveryEarlierUploadKeepsEachUsersNewestOnStart) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  server->stop();
  InterfaceServer::Options options;
  options.databasePath = folder.filePath(QStringLiteral("server.db"));
  startServer(options);
  signIn(QStringLiteral("13800001111"));
  const auto insert = [&](qint64 id, quint32 picture) {
    server->withStore([&](ServerStore& store) {
      store.db().run("INSERT INTO avatars(id, user_id, png) VALUES(?, ?, ?)",
                     {id, store.userByMobile(QStringLiteral("13800001111"))->id,
                      QString::fromLatin1(noisePng(picture).toBase64())});
    });
  };
  // The upload takes an id above the one there; two earlier uploads are then put back under it, as
  // the server before kept them.
  insert(10, 10);
  const Answer newest = upload(*token_, noisePng(2));
  ASSERT_EQ(newest.code, 0);
  ASSERT_TRUE(newest.url.endsWith(QStringLiteral("/avatars/11.png"))) << newest.url.toStdString();
  insert(5, 5);
  insert(6, 6);
  ASSERT_EQ(storedPictures(QStringLiteral("13800001111")), 3);

  server->stop();
  startServer(options);
  EXPECT_EQ(storedPictures(QStringLiteral("13800001111")), 1);
  EXPECT_EQ(served(newest.url), std::make_pair(200, noisePng(2)));
}

// The picture is decoded outside the server's state lock: a command is answered while an upload is
// held in its decode, and the upload lands once let go.
TEST_F(AvatarTest, ACommandIsAnsweredWhileAnUploadIsDecoded) {
  signIn(QStringLiteral("13800001111"));
  flowtest::AnswerGate gate;
  TestControl::Override hold;
  hold.hold = gate.hold();
  hold.times = 1;
  server->control().setOverride(QStringLiteral("AvatarUpload/decode"), hold);
  const QByteArray png = noisePng(7);
  auto uploading = gate.call([&, token = *token_] { return upload(token, png); });
  ASSERT_TRUE(flowtest::waitUntil([&] { return gate.waiting() == 1; }, "the upload held in its decode"));

  const Reply home = call(QStringLiteral("Home"), {{QStringLiteral("isNew"), 0}});
  EXPECT_EQ(home.code(), 0) << home.desc().toStdString();
  EXPECT_EQ(gate.waiting(), 1) << "the command waited for the upload";

  gate.open();
  const Answer answer = uploading.get();
  ASSERT_EQ(answer.code, 0);
  EXPECT_EQ(served(answer.url), std::make_pair(200, png));
}

// A session that ends while its upload is decoded stores nothing: the upload is refused as one
// without a session, and the icon stays as it was.
TEST_F(AvatarTest, AnUploadWhoseSessionEndedDuringItsDecodeStoresNothing) {
  signIn(QStringLiteral("13800001111"));
  const Answer before = upload(*token_, noisePng(1));
  ASSERT_EQ(before.code, 0);
  flowtest::AnswerGate gate;
  TestControl::Override hold;
  hold.hold = gate.hold();
  hold.times = 1;
  server->control().setOverride(QStringLiteral("AvatarUpload/decode"), hold);
  auto uploading = gate.call([&, token = *token_] { return upload(token, noisePng(2)); });
  ASSERT_TRUE(flowtest::waitUntil([&] { return gate.waiting() == 1; }, "the upload held in its decode"));
  EXPECT_EQ(call(QStringLiteral("Logout")).code(), 0);
  gate.open();

  EXPECT_EQ(uploading.get().code, 1006);
  EXPECT_EQ(server->baseUrl() + iconOf(QStringLiteral("13800001111")), before.url);
  EXPECT_EQ(served(before.url), std::make_pair(200, noisePng(1)));
  EXPECT_EQ(storedPictures(QStringLiteral("13800001111")), 1);
}

// A stored picture is served without the state lock, which a command holds while it runs: however
// many fetch a large avatar, commands are not held up. So for a picture just uploaded and for one
// read before from a kept database; the server reads that one from its store once, then serves it
// from memory.
TEST_F(AvatarTest, AStoredPictureIsServedWhileTheStateIsLocked) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  InterfaceServer::Options options;
  options.databasePath = folder.filePath(QStringLiteral("server.db"));
  server->stop();
  startServer(options);
  signIn(QStringLiteral("13800001111"));
  const QByteArray png = noisePng(5);
  const Answer uploaded = upload(*token_, png);
  ASSERT_EQ(uploaded.code, 0);

  struct Case {
    const char* name;
    // From a fresh server on the same database, read once.
    bool restarted;
  };
  for (const Case& c : {Case{"just uploaded", false}, Case{"read once from a kept database", true}}) {
    SCOPED_TRACE(c.name);
    if (c.restarted) {
      server->stop();
      startServer(options);
      ASSERT_EQ(
          served(QString(uploaded.url).replace(QRegularExpression(QStringLiteral("^http://[^/]+")), server->baseUrl())),
          std::make_pair(200, png));
    }
    const QString url =
        QString(uploaded.url).replace(QRegularExpression(QStringLiteral("^http://[^/]+")), server->baseUrl());
    flowtest::AnswerGate gate;
    const auto hold = gate.hold();
    // Declared first, so that it goes last: a fetch that took the lock waits for its holder to let go.
    std::future<std::pair<int, QByteArray>> fetching;
    auto locking = gate.call([&] { server->withStore([&](ServerStore&) { hold(); }); });
    ASSERT_TRUE(flowtest::waitUntil([&] { return gate.waiting() == 1; }, "the state locked"));
    fetching = std::async(std::launch::async, [&] { return served(url); });
    const auto fetched = [&] { return fetching.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    // Until it is served, or something waits for the lock (the fetch would, if it took it).
    EXPECT_TRUE(flowtest::waitUntil([&] { return fetched() || server->stateLockWaiters() > 0; },
                                    "the picture served, or a wait for the state lock"));
    EXPECT_TRUE(fetched()) << "the picture waited for the state lock";
    EXPECT_EQ(server->stateLockWaiters(), 0);
    gate.open();
    locking.get();
    EXPECT_EQ(fetching.get(), std::make_pair(200, png));
  }
}

// The pictures kept in memory: within their bound, the one served least recently goes first, one
// larger than the bound is not kept, one read from the store before a picture was forgotten is not
// kept (it may be the one forgotten), and a forgotten picture is not served.
TEST(AvatarCacheTest, KeepsWithinItsBoundWhatWasServedLast) {
  const auto bytes = [](char fill, qsizetype size) { return std::make_shared<const QByteArray>(size, fill); };
  AvatarCache cache(100);
  cache.keep(1, bytes('a', 40));
  cache.keep(2, bytes('b', 40));
  ASSERT_TRUE(cache.find(1));
  cache.keep(3, bytes('c', 40));
  EXPECT_TRUE(cache.find(1)) << "served last: kept";
  EXPECT_FALSE(cache.find(2)) << "served least recently: gone";
  EXPECT_TRUE(cache.find(3));
  EXPECT_EQ(cache.bytesKept(), 80);

  cache.keep(4, bytes('d', 101));
  EXPECT_FALSE(cache.find(4));
  EXPECT_EQ(cache.bytesKept(), 80);
  // The same id again: the new bytes in place of the old.
  cache.keep(3, bytes('e', 50));
  ASSERT_TRUE(cache.find(3));
  EXPECT_EQ(cache.find(3)->at(0), 'e');
  EXPECT_EQ(cache.bytesKept(), 90);

  const quint64 readAt = cache.version();
  cache.forget({3});
  EXPECT_FALSE(cache.find(3));
  cache.keep(5, bytes('f', 10), readAt);
  EXPECT_FALSE(cache.find(5)) << "read before a picture was forgotten";
  cache.keep(5, bytes('f', 10), cache.version());
  EXPECT_TRUE(cache.find(5));
  EXPECT_EQ(cache.bytesKept(), 50);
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
