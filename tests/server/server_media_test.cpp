// Images with and without Range, activity pages and the avatar upload.
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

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
  // The database file's size once the pages in its write-ahead log are written back into it.
  qint64 databaseSize(const QString& path) {
    server->withStore([](ServerStore& store) { store.db().execScript("PRAGMA wal_checkpoint(TRUNCATE);"); });
    return QFileInfo(path).size();
  }
  // A server on the database, with its own address in the picture's address.
  void restartOn(const InterfaceServer::Options& options, QString* url) {
    const QString before = server->baseUrl();
    server->stop();
    startServer(options);
    url->replace(0, before.size(), server->baseUrl());
  }
};

// What an avatar's address looks like: a token of 128 random bits in hex.
const QRegularExpression kAvatarAddress(QStringLiteral("^/avatars/([0-9a-f]{32})\\.png$"));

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
    if (round == 2) sizeAfterSecond = databaseSize(database);
  }
  // Six pictures of 190 KB each would add more than a megabyte.
  EXPECT_LE(databaseSize(database), sizeAfterSecond);
  EXPECT_EQ(served(kept.url), std::make_pair(200, noisePng(100)));
  EXPECT_EQ(storedPictures(QStringLiteral("13800002222")), 1);
}

// A database kept from an earlier server, which kept every upload and served each picture at its
// row number ("/avatars/ID.png"), opens: each user keeps the newest picture, the one the icon
// shows, now at an address of its own that the icon points to; the row numbers serve nothing.
TEST_F(AvatarTest, ADatabaseOfAnEarlierServerKeepsEachUsersNewestPictureAtANewAddress) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  server->stop();
  InterfaceServer::Options options;
  options.databasePath = folder.filePath(QStringLiteral("server.db"));
  startServer(options);
  signIn(QStringLiteral("13800002222"));
  signIn(QStringLiteral("13800001111"));
  // The earlier form of the table, with the pictures that server kept: two users', the newest of
  // each being the one its icon shows.
  server->withStore([&](ServerStore& store) {
    auto& db = store.db();
    db.execScript("DROP INDEX avatars_by_token; ALTER TABLE avatars DROP COLUMN token;");
    const qint64 first = store.userByMobile(QStringLiteral("13800001111"))->id;
    const qint64 second = store.userByMobile(QStringLiteral("13800002222"))->id;
    for (const auto& [id, user] :
         std::initializer_list<std::pair<qint64, qint64>>{{5, first}, {6, first}, {7, second}, {11, first}}) {
      db.run("INSERT INTO avatars(id, user_id, png) VALUES(?, ?, ?)",
             {id, user, QString::fromLatin1(noisePng(quint32(id)).toBase64())});
    }
    db.run("UPDATE users SET icon_path = '/avatars/11.png' WHERE id = ?", {first});
    db.run("UPDATE users SET icon_path = '/avatars/7.png' WHERE id = ?", {second});
  });

  server->stop();
  startServer(options);
  EXPECT_EQ(storedPictures(QStringLiteral("13800001111")), 1);
  EXPECT_EQ(storedPictures(QStringLiteral("13800002222")), 1);
  const QString first = iconOf(QStringLiteral("13800001111"));
  const QString second = iconOf(QStringLiteral("13800002222"));
  EXPECT_TRUE(kAvatarAddress.match(first).hasMatch()) << first.toStdString();
  EXPECT_TRUE(kAvatarAddress.match(second).hasMatch()) << second.toStdString();
  EXPECT_NE(first, second);
  EXPECT_EQ(served(server->baseUrl() + first), std::make_pair(200, noisePng(11)));
  EXPECT_EQ(served(server->baseUrl() + second), std::make_pair(200, noisePng(7)));
  for (const char* earlier : {"/avatars/5.png", "/avatars/6.png", "/avatars/7.png", "/avatars/11.png"}) {
    EXPECT_EQ(served(server->baseUrl() + QString::fromLatin1(earlier)).first, 404) << earlier;
  }

  // Once given, the addresses stay; the next upload replaces the picture as ever.
  server->stop();
  startServer(options);
  EXPECT_EQ(iconOf(QStringLiteral("13800001111")), first);
  EXPECT_EQ(served(server->baseUrl() + first), std::make_pair(200, noisePng(11)));
  const Answer newest = upload(*token_, noisePng(12));
  ASSERT_EQ(newest.code, 0);
  EXPECT_EQ(served(newest.url), std::make_pair(200, noisePng(12)));
  EXPECT_EQ(served(server->baseUrl() + first).first, 404);
}

// A picture's address holds 128 random bits, new with every upload: the address of a picture
// replaced serves nothing, and neither do the row numbers nor an address one character off.
TEST_F(AvatarTest, AnAvatarsAddressCannotBeGuessed) {
  signIn(QStringLiteral("13800002222"));
  const Answer other = upload(*token_, noisePng(1));
  signIn(QStringLiteral("13800001111"));
  const Answer replaced = upload(*token_, noisePng(2));
  const Answer newest = upload(*token_, noisePng(3));
  std::set<QString> tokens;
  QString token;
  for (const Answer& answer : {other, replaced, newest}) {
    ASSERT_EQ(answer.code, 0);
    ASSERT_TRUE(answer.url.startsWith(server->baseUrl())) << answer.url.toStdString();
    const auto match = kAvatarAddress.match(answer.url.mid(server->baseUrl().size()));
    ASSERT_TRUE(match.hasMatch()) << answer.url.toStdString();
    token = match.captured(1);
    tokens.insert(token);
  }
  EXPECT_EQ(tokens.size(), 3u) << "a token of its own for every upload";
  EXPECT_EQ(served(newest.url), std::make_pair(200, noisePng(3)));
  EXPECT_EQ(served(other.url), std::make_pair(200, noisePng(1)));
  EXPECT_EQ(served(replaced.url).first, 404);

  qint64 rows = 0;
  server->withStore([&](ServerStore& store) { rows = store.db().scalar("SELECT MAX(id) FROM avatars").value_or(0); });
  QStringList guesses;
  for (qint64 id = 0; id <= rows + 2; ++id) guesses << QStringLiteral("/avatars/%1.png").arg(id);
  QString offByOne = token;
  offByOne.back() = offByOne.back() == u'0' ? u'1' : u'0';
  guesses << QStringLiteral("/avatars/%1.png").arg(offByOne)
          << QStringLiteral("/avatars/%1.png").arg(token.left(token.size() - 1));
  if (token.toUpper() != token) guesses << QStringLiteral("/avatars/%1.png").arg(token.toUpper());
  for (const QString& guess : guesses) EXPECT_EQ(served(server->baseUrl() + guess).first, 404) << guess.toStdString();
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
// many fetch large avatars, commands are not held up. So for a picture just uploaded, served from
// memory, and for one that a fresh server on the kept database reads from its store.
TEST_F(AvatarTest, AStoredPictureIsServedWhileTheStateIsLocked) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  InterfaceServer::Options options;
  options.databasePath = folder.filePath(QStringLiteral("server.db"));
  server->stop();
  startServer(options);
  signIn(QStringLiteral("13800001111"));
  const QByteArray png = noisePng(5);
  Answer uploaded = upload(*token_, png);
  ASSERT_EQ(uploaded.code, 0);

  struct Case {
    const char* name;
    // From a fresh server on the same database, which has read nothing yet.
    bool restarted;
  };
  for (const Case& c : {Case{"just uploaded", false}, Case{"read from the kept database", true}}) {
    SCOPED_TRACE(c.name);
    if (c.restarted) restartOn(options, &uploaded.url);
    flowtest::AnswerGate gate;
    const auto hold = gate.hold();
    // Declared first, so that it goes last: a fetch that took the lock waits for its holder to let go.
    std::future<std::pair<int, QByteArray>> fetching;
    auto locking = gate.call([&] { server->withStore([&](ServerStore&) { hold(); }); });
    ASSERT_TRUE(flowtest::waitUntil([&] { return gate.waiting() == 1; }, "the state locked"));
    fetching = std::async(std::launch::async, [&] { return served(uploaded.url); });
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

// While a picture is read from the store, held with the picture found, a command is answered (on
// a server of one worker, whose place the read does not take) and an upload that replaces the
// picture lands. The read then serves the picture it found, whole; the replaced address serves
// nothing after it, and the new one the new picture.
TEST_F(AvatarTest, ACommandAndAnUploadGoOnWhileAPictureIsRead) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  InterfaceServer::Options options;
  options.databasePath = folder.filePath(QStringLiteral("server.db"));
  options.workers = 1;
  server->stop();
  startServer(options);
  signIn(QStringLiteral("13800001111"));
  const QByteArray before = flowtest::noisePng(900, 41);
  Answer first = upload(*token_, before);
  ASSERT_EQ(first.code, 0);
  // A server that has read nothing yet.
  restartOn(options, &first.url);

  flowtest::AnswerGate gate;
  TestControl::Override hold;
  hold.hold = gate.hold();
  hold.times = 1;
  server->control().setOverride(QStringLiteral("avatar/read"), hold);
  auto fetching = std::async(std::launch::async, [&] { return served(first.url); });
  ASSERT_TRUE(flowtest::waitUntil([&] { return gate.waiting() == 1; }, "the read held with the picture found"));

  auto home = std::async(std::launch::async, [&] {
    return call(QStringLiteral("Home"), {{QStringLiteral("isNew"), 0}});
  });
  const auto answered = [&] { return home.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
  EXPECT_TRUE(
      flowtest::waitUntil([&] { return answered() || server->stateLockWaiters() > 0 || server->workerWaiters() > 0; },
                          "Home answered, or a wait for the state lock or a worker"));
  EXPECT_EQ(server->stateLockWaiters(), 0) << "Home waited for the state lock while a picture was read";
  EXPECT_EQ(server->workerWaiters(), 0) << "Home waited for a worker while a picture was read";
  ASSERT_TRUE(answered());
  EXPECT_EQ(home.get().code(), 0);

  const QByteArray after = flowtest::noisePng(900, 42);
  const Answer second = upload(*token_, after);
  ASSERT_EQ(second.code, 0) << "the upload could not land beside the read";
  EXPECT_EQ(gate.held(), 1) << "the read is still held";

  gate.open();
  EXPECT_EQ(fetching.get(), std::make_pair(200, before));
  EXPECT_EQ(served(first.url).first, 404);
  EXPECT_EQ(served(second.url), std::make_pair(200, after));
}

// The pictures kept in memory: within their bound, the one served least recently goes first, one
// larger than the bound is not kept, and a forgotten picture is not served.
TEST(AvatarCacheTest, KeepsWithinItsBoundWhatWasServedLast) {
  const auto bytes = [](char fill, qsizetype size) { return std::make_shared<const QByteArray>(size, fill); };
  const QString a = QStringLiteral("0a"), b = QStringLiteral("0b"), c = QStringLiteral("0c"), d = QStringLiteral("0d");
  AvatarCache cache(100);
  cache.keep(a, bytes('a', 40));
  cache.keep(b, bytes('b', 40));
  ASSERT_TRUE(cache.find(a));
  cache.keep(c, bytes('c', 40));
  EXPECT_TRUE(cache.find(a)) << "served last: kept";
  EXPECT_FALSE(cache.find(b)) << "served least recently: gone";
  EXPECT_TRUE(cache.find(c));
  EXPECT_EQ(cache.bytesKept(), 80);

  cache.keep(d, bytes('d', 101));
  EXPECT_FALSE(cache.find(d));
  EXPECT_EQ(cache.bytesKept(), 80);
  // The same token again: the new bytes in place of the old.
  cache.keep(c, bytes('e', 50));
  ASSERT_TRUE(cache.find(c));
  EXPECT_EQ(cache.find(c)->at(0), 'e');
  EXPECT_EQ(cache.bytesKept(), 90);

  cache.forget({c});
  EXPECT_FALSE(cache.find(c));
  EXPECT_EQ(cache.bytesKept(), 40);
}

// Pictures not kept are read through the cache: one read serves every fetch of the picture that
// comes while it goes on, no more reads than the bound go on at once (a fetch that finds no place
// by its deadline hears "busy"), a read that fails keeps nothing, and one whose picture was
// forgotten meanwhile serves its own fetches but keeps nothing, nor does a later fetch join it.
class AvatarReadTest : public ::testing::Test {
protected:
  // A read held until its gate opens, counting the reads of each token.
  AvatarCache::Read heldRead(const QString& token, const flowtest::AnswerGate& gate, std::optional<QByteArray> gives) {
    return [this, token, hold = gate.hold(), gives] {
      {
        std::lock_guard lock(mutex_);
        ++reads_[token];
      }
      hold();
      return gives;
    };
  }
  static AvatarCache::Read plainRead(std::optional<QByteArray> gives) {
    return [gives] { return gives; };
  }
  int reads(const QString& token) {
    std::lock_guard lock(mutex_);
    return reads_[token];
  }
  static AvatarCache::Clock::time_point later() { return AvatarCache::Clock::now() + std::chrono::minutes(5); }

  AvatarCache cache{1000, 1};
  std::mutex mutex_;
  std::map<QString, int> reads_;
};

TEST_F(AvatarReadTest, OneReadServesTheFetchesThatComeWhileItGoesOn) {
  AvatarCache roomy(1000, 2);
  const QString token = QStringLiteral("0a");
  flowtest::AnswerGate gate;
  const QByteArray png(10, 'a');
  auto first =
      std::async(std::launch::async, [&] { return roomy.findOrRead(token, heldRead(token, gate, png), later()); });
  ASSERT_TRUE(flowtest::waitUntil([&] { return gate.waiting() == 1; }, "the first fetch's read held"));
  auto second =
      std::async(std::launch::async, [&] { return roomy.findOrRead(token, heldRead(token, gate, png), later()); });
  EXPECT_TRUE(flowtest::waitUntil([&] { return roomy.waitingFetches() == 1 || gate.waiting() == 2; },
                                  "the second fetch waiting, or reading"));
  EXPECT_EQ(gate.waiting(), 1) << "the second fetch read again";
  gate.open();
  const AvatarCache::Found one = first.get();
  const AvatarCache::Found two = second.get();
  ASSERT_TRUE(one.bytes && two.bytes);
  EXPECT_EQ(*one.bytes, png);
  EXPECT_EQ(one.bytes, two.bytes) << "the same read's bytes";
  EXPECT_EQ(reads(token), 1);
  EXPECT_EQ(roomy.find(token), one.bytes) << "kept";
}

TEST_F(AvatarReadTest, NoMoreReadsGoOnThanTheBound) {
  const QString token = QStringLiteral("0a");
  flowtest::AnswerGate gate;
  const QByteArray png(10, 'a');
  auto held =
      std::async(std::launch::async, [&] { return cache.findOrRead(token, heldRead(token, gate, png), later()); });
  ASSERT_TRUE(flowtest::waitUntil([&] { return gate.waiting() == 1; }, "the read held"));
  // Another picture's fetch finds no place by its deadline.
  const QString other = QStringLiteral("0b");
  const AvatarCache::Found late =
      cache.findOrRead(other, plainRead(png), AvatarCache::Clock::now() + std::chrono::milliseconds(50));
  EXPECT_TRUE(late.busy);
  EXPECT_FALSE(late.bytes);
  EXPECT_EQ(reads(other), 0);
  // One that waits on has its place once the read has ended.
  auto waiting =
      std::async(std::launch::async, [&] { return cache.findOrRead(other, heldRead(other, gate, png), later()); });
  EXPECT_TRUE(flowtest::waitUntil([&] { return cache.waitingFetches() == 1 || gate.waiting() == 2; },
                                  "the other fetch waiting for a place, or reading"));
  EXPECT_EQ(reads(other), 0) << "two reads at once";
  gate.open();
  EXPECT_TRUE(held.get().bytes);
  const AvatarCache::Found found = waiting.get();
  ASSERT_TRUE(found.bytes);
  EXPECT_EQ(*found.bytes, png);
  EXPECT_EQ(reads(other), 1);
}

TEST_F(AvatarReadTest, AMissingOrFailedReadKeepsNothing) {
  struct Case {
    const char* name;
    std::optional<QByteArray> gives;
    bool busy;
  };
  for (const Case& c : {Case{"no such picture", QByteArray(), false}, Case{"the read failed", std::nullopt, true}}) {
    SCOPED_TRACE(c.name);
    const QString token = QString::fromLatin1(QByteArray(c.name).toHex());
    const AvatarCache::Found found = cache.findOrRead(token, plainRead(c.gives), later());
    EXPECT_FALSE(found.bytes);
    EXPECT_EQ(found.busy, c.busy);
    EXPECT_FALSE(cache.find(token));
    // A read that throws counts as one that failed.
    const AvatarCache::Found thrown = cache.findOrRead(
        token, []() -> std::optional<QByteArray> { throw std::runtime_error("no read"); }, later());
    EXPECT_TRUE(thrown.busy);
    EXPECT_FALSE(thrown.bytes);
    // The next fetch reads again.
    const AvatarCache::Found again = cache.findOrRead(token, plainRead(QByteArray(3, 'x')), later());
    ASSERT_TRUE(again.bytes);
    EXPECT_EQ(*again.bytes, QByteArray(3, 'x'));
  }
}

TEST_F(AvatarReadTest, AReadOfAPictureForgottenMeanwhileKeepsNothingAndIsJoinedByNoLaterFetch) {
  AvatarCache roomy(1000, 2);
  const QString token = QStringLiteral("0c");
  flowtest::AnswerGate gate;
  const QByteArray before(10, 'b');
  auto held =
      std::async(std::launch::async, [&] { return roomy.findOrRead(token, heldRead(token, gate, before), later()); });
  ASSERT_TRUE(flowtest::waitUntil([&] { return gate.waiting() == 1; }, "the read held"));
  roomy.forget({token});
  // A fetch after the forget reads for itself, and finds the picture gone.
  auto after =
      std::async(std::launch::async, [&] { return roomy.findOrRead(token, plainRead(QByteArray()), later()); });
  const auto answered = [&] { return after.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
  EXPECT_TRUE(flowtest::waitUntil([&] { return answered() || roomy.waitingFetches() > 0; },
                                  "the later fetch answered, or waiting for the read under way"));
  ASSERT_TRUE(answered()) << "the later fetch joined the read of the picture forgotten";
  const AvatarCache::Found gone = after.get();
  EXPECT_FALSE(gone.bytes);
  EXPECT_FALSE(gone.busy);
  gate.open();
  const AvatarCache::Found found = held.get();
  ASSERT_TRUE(found.bytes);
  EXPECT_EQ(*found.bytes, before) << "the fetch that began before has the picture it read, whole";
  EXPECT_FALSE(roomy.find(token)) << "but it is not kept";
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
