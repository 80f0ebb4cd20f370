// The stand-in push service: binding a device to a channel, the stream's credential, delivery of
// what is sent (also while no stream is open, and after a reconnect from the last event read),
// messages added on the server pushed to the channel the user's app reported and to no channel
// that no longer serves the user, the bounds on streams and channels (which streams are let in,
// which channels a bind may take), and the test routes.
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <source_location>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Json.h"
#include "platform/services/ServerSentEvents.h"
#include "tests/server/ServerHarness.h"
#include "tests/support/AnswerGate.h"
#include "tests/support/TricklingPeer.h"
#include "tests/support/Wait.h"

namespace servertest {
namespace {

const QString kDevice = QString(64, u'a');

// Reads one push stream on a thread of its own until the server ends it, or until the reader goes
// (then it ends the connection itself: a stream the server keeps open must not hold up the test).
// Its waits end at once once a check of the test has failed (tests/support/Wait.h), and once the
// stream ended without what they wait for.
class StreamReader {
public:
  using Events = std::vector<kit::ServerSentEvents::Event>;

  StreamReader(int port, const QString& channel, const QString& token, const QString& lastEventId = QString())
      : client_("127.0.0.1", port) {
    client_.set_read_timeout(60, 0);
    httplib::Headers headers{{"Authorization", ("Bearer " + token).toStdString()}};
    if (!lastEventId.isEmpty()) headers.emplace("Last-Event-ID", lastEventId.toStdString());
    const std::string path = "/push/stream?channel=" + channel.toStdString();
    thread_ = std::thread([this, headers, path] {
      auto result = client_.Get(
          path, headers,
          [this](const httplib::Response& response) {
            status_ = response.status;
            changed_.notify_all();
            return !stopping_;
          },
          [this](const char* data, size_t length) {
            {
              std::lock_guard lock(mutex_);
              raw_.append(data, qsizetype(length));
              for (auto& event : parser_.feed(QByteArray(data, qsizetype(length)))) events_.push_back(std::move(event));
            }
            changed_.notify_all();
            return !stopping_;
          });
      if (result) status_ = result->status;
      done_ = true;
      changed_.notify_all();
    });
  }
  ~StreamReader() { stop(); }
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;

  // Waits until the condition on the events holds.
  bool waitFor(const std::function<bool(const Events&)>& condition,
               std::source_location where = std::source_location::current()) {
    return waitOn([&] { return condition(events_); }, "events on the stream", where);
  }
  // Waits until the server said it is connected.
  bool waitUntilOpen(std::source_location where = std::source_location::current()) {
    return waitOn([&] { return raw_.contains(": connected"); }, "the stream open", where);
  }
  // Waits until the server answered (the status is known) or ended the connection.
  bool waitForAnswer(std::source_location where = std::source_location::current()) {
    return waitOn([&] { return status_ != 0; }, "the stream's answer", where);
  }
  // Waits until the server ends the stream, then for the reader's thread.
  void join(std::source_location where = std::source_location::current()) {
    waitOn([&] { return bool(done_); }, "the stream's end", where);
    stop();
  }
  [[nodiscard]] Events events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  [[nodiscard]] QByteArray raw() {
    std::lock_guard lock(mutex_);
    return raw_;
  }
  [[nodiscard]] int status() const { return status_; }
  [[nodiscard]] bool done() const { return done_; }

private:
  // Waits (under the reader's lock for each look) until `holds`, or the stream ended, or the test
  // failed; whether it holds.
  bool waitOn(const std::function<bool()>& holds, const char* what, const std::source_location& where) {
    const auto looked = [&] {
      std::lock_guard lock(mutex_);
      return holds();
    };
    flowtest::waitWhile([&] { return looked() || done_; },
                        [&](double seconds, const std::function<bool()>& stop) {
                          const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
                          while (!stop() && std::chrono::steady_clock::now() < until) {
                            std::unique_lock lock(mutex_);
                            changed_.wait_for(lock, kLookEvery);
                          }
                        },
                        flowtest::WaitState([what] { return std::string(what); }), where);
    return looked();
  }
  // Ends the connection unless the server has, and waits for the thread.
  void stop() {
    stopping_ = true;
    // The client may not have connected yet when first told to stop: told again until it ends.
    while (!done_) {
      client_.stop();
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, kLookEvery, [this] { return bool(done_); });
    }
    if (thread_.joinable()) thread_.join();
  }

  static constexpr std::chrono::milliseconds kLookEvery{50};

  httplib::Client client_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  QByteArray raw_;
  kit::ServerSentEvents parser_;
  Events events_;
  std::atomic<int> status_{0};
  std::atomic<bool> done_{false};
  std::atomic<bool> stopping_{false};
};

class PushServerTest : public ServerFixture {
protected:
  struct Bound {
    int status = 0;
    QVariantMap reply;
  };
  Bound bind(const QVariantMap& body) {
    auto http = client();
    const auto result = http.Post("/push/bind", QJsonDocument(QJsonObject::fromVariantMap(body)).toJson().toStdString(),
                                  "application/json");
    if (!result) return {};
    return {result->status, kit::json::parse(QByteArray::fromStdString(result->body)).toMap()};
  }
  Bound bindDevice(const QString& device = kDevice) {
    return bind({{QStringLiteral("apiKey"), testSettings().platformKey(QStringLiteral("pushApiKey"))},
                 {QStringLiteral("deviceToken"), device},
                 {QStringLiteral("mode"), 1}});
  }
  static QString field(const Bound& bound, const char* key) {
    return bound.reply.value(QString::fromLatin1(key)).toString();
  }
  static QVariantMap payload(const kit::ServerSentEvents::Event& event) { return kit::json::parse(event.data).toMap(); }
  static QString alertOf(const kit::ServerSentEvents::Event& event) {
    return payload(event).value(QStringLiteral("aps")).toMap().value(QStringLiteral("alert")).toString();
  }
  // The signed-in user reports the device's binding; the result code.
  int report(const Bound& bound) {
    return call(QStringLiteral("CustomerPushAccountPost"), {{QStringLiteral("channel"), field(bound, "channelId")},
                                                            {QStringLiteral("machine"), field(bound, "userId")}})
        .code();
  }
  // A message for the user, as the operator's console adds it: whether it was pushed.
  bool messageFor(const QString& mobile, const QString& title) {
    InterfaceServer::NewMessage message;
    message.mobile = mobile;
    message.title = title;
    bool pushed = false;
    EXPECT_TRUE(server->addMessage(message, &pushed).has_value());
    return pushed;
  }
  static QVariantMap alert(const QString& text) {
    return {{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), text}}}};
  }
};

TEST_F(PushServerTest, BindingNeedsTheAppsKeyAndADeviceTokenAndGivesStableIds) {
  const QString key = testSettings().platformKey(QStringLiteral("pushApiKey"));
  struct Case {
    const char* name;
    QVariantMap body;
    int status;
  };
  const Case cases[] = {
      {"no key", {{QStringLiteral("deviceToken"), kDevice}}, 401},
      {"wrong key",
       {{QStringLiteral("apiKey"), QStringLiteral("other")}, {QStringLiteral("deviceToken"), kDevice}},
       401},
      {"no token", {{QStringLiteral("apiKey"), key}}, 400},
      {"short token", {{QStringLiteral("apiKey"), key}, {QStringLiteral("deviceToken"), QStringLiteral("abc")}}, 400},
      {"upper-case hex", {{QStringLiteral("apiKey"), key}, {QStringLiteral("deviceToken"), QString(64, u'A')}}, 400},
      {"quote in token",
       {{QStringLiteral("apiKey"), key}, {QStringLiteral("deviceToken"), QString(63, u'a') + QStringLiteral("'")}},
       400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bound bound = bind(c.body);
    EXPECT_EQ(bound.status, c.status);
    EXPECT_FALSE(field(bound, "error").isEmpty());
    EXPECT_TRUE(field(bound, "channelId").isEmpty());
  }
  auto http = client();
  EXPECT_EQ(http.Post("/push/bind", "not json", "application/json")->status, 400);

  const Bound first = bindDevice();
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(field(first, "channelId").size(), 19);
  EXPECT_EQ(field(first, "userId").size(), 18);
  EXPECT_FALSE(field(first, "appId").isEmpty());
  EXPECT_FALSE(field(first, "streamToken").isEmpty());
  // The same device again: the same channel; another device: its own.
  const Bound again = bindDevice();
  EXPECT_EQ(again.reply, first.reply);
  const Bound other = bindDevice(QString(64, u'b'));
  EXPECT_NE(field(other, "channelId"), field(first, "channelId"));
  EXPECT_NE(field(other, "streamToken"), field(first, "streamToken"));
}

TEST_F(PushServerTest, TheStreamNeedsTheChannelsCredential) {
  const Bound bound = bindDevice();
  const QString channel = field(bound, "channelId");
  const QString token = field(bound, "streamToken");
  struct Case {
    const char* name;
    QString channel;
    QString token;
    int status;
  };
  const Case cases[] = {
      {"unknown channel", QStringLiteral("123"), token, 404},
      {"no channel", QString(), token, 404},
      {"no credential", channel, QString(), 401},
      // One character changed: a random credential may itself start with "0".
      {"another channel's credential", channel,
       (token.startsWith(u'0') ? QStringLiteral("1") : QStringLiteral("0")) + token.mid(1), 401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StreamReader reader(server->port(), c.channel, c.token);
    reader.waitForAnswer();
    EXPECT_EQ(reader.status(), c.status);
    EXPECT_TRUE(reader.events().empty());
  }
  StreamReader open(server->port(), channel, token);
  ASSERT_TRUE(open.waitUntilOpen());
  EXPECT_EQ(open.status(), 200);
  EXPECT_EQ(server->pushStreams(channel), 1);
  server->dropPushStreams(channel);
  open.join();
}

TEST_F(PushServerTest, WhatIsSentArrivesOnceInOrderAlsoAcrossAReconnect) {
  const Bound bound = bindDevice();
  const QString channel = field(bound, "channelId");
  const QString token = field(bound, "streamToken");

  // Sent while nobody listens: it waits for the first stream.
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("one"))));
  auto reader = std::make_unique<StreamReader>(server->port(), channel, token);
  ASSERT_TRUE(reader->waitFor([](const auto& events) { return events.size() == 1; }));
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("two"))));
  ASSERT_TRUE(reader->waitFor([](const auto& events) { return events.size() == 2; }));
  auto events = reader->events();
  EXPECT_EQ(events[0].type, QStringLiteral("push"));
  EXPECT_EQ(events[0].id, QStringLiteral("1"));
  EXPECT_EQ(payload(events[0]), alert(QStringLiteral("one")));
  EXPECT_EQ(events[1].id, QStringLiteral("2"));

  // The network drops; two more are sent meanwhile; the client comes back with the last id it read.
  server->dropPushStreams(channel);
  reader->join();
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("three"))));
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("four"))));
  reader = std::make_unique<StreamReader>(server->port(), channel, token, QStringLiteral("2"));
  ASSERT_TRUE(reader->waitFor([](const auto& events) { return events.size() == 2; }));
  events = reader->events();
  EXPECT_EQ(payload(events[0]), alert(QStringLiteral("three")));
  EXPECT_EQ(payload(events[1]), alert(QStringLiteral("four")));
  EXPECT_EQ(events[1].id, QStringLiteral("4"));
  server->dropPushStreams(channel);
  reader->join();

  // A stream without an id starts after what some stream already took; nothing is repeated.
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("five"))));
  reader = std::make_unique<StreamReader>(server->port(), channel, token);
  ASSERT_TRUE(reader->waitFor([](const auto& events) { return !events.empty(); }));
  events = reader->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(payload(events[0]), alert(QStringLiteral("five")));
  server->dropPushStreams(channel);
  reader->join();

  QString error;
  EXPECT_FALSE(server->sendPush(QStringLiteral("999"), alert(QStringLiteral("x")), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("no such channel")));
}

TEST_F(PushServerTest, AMessageAddedOnTheServerIsPushedToTheChannelTheAppReported) {
  signIn(QStringLiteral("13900001111"));
  InterfaceServer::NewMessage message;
  message.mobile = QStringLiteral("13900001111");
  message.title = QStringLiteral("您的流量包已到账");
  message.content = QStringLiteral("30M省内流量包已到账,请查收。");

  // Before the app reported a channel: stored, not pushed.
  bool pushed = true;
  const auto first = server->addMessage(message, &pushed);
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(pushed);

  const Bound bound = bindDevice();
  const QString channel = field(bound, "channelId");
  const Reply report =
      call(QStringLiteral("CustomerPushAccountPost"),
           {{QStringLiteral("channel"), channel}, {QStringLiteral("machine"), field(bound, "userId")}});
  ASSERT_EQ(report.code(), 0);
  EXPECT_EQ(server->pushBinding(QStringLiteral("13900001111")), std::make_pair(channel, field(bound, "userId")));

  StreamReader reader(server->port(), channel, field(bound, "streamToken"));
  ASSERT_TRUE(reader.waitUntilOpen());
  const auto second = server->addMessage(message, &pushed);
  ASSERT_TRUE(second.has_value());
  ASSERT_TRUE(pushed);
  ASSERT_TRUE(reader.waitFor([](const auto& events) { return !events.empty(); }));
  const QVariantMap received = payload(reader.events()[0]);
  const QVariantMap aps = received.value(QStringLiteral("aps")).toMap();
  EXPECT_EQ(aps.value(QStringLiteral("alert")).toString(), message.title);
  // The badge counts the user's unread single messages, the two new ones among them.
  qint64 unread = 0;
  server->withStore([&](ServerStore& store) {
    unread = store.unreadSingleMessages(store.userByMobile(QStringLiteral("13900001111"))->id);
  });
  EXPECT_EQ(aps.value(QStringLiteral("badge")).toLongLong(), unread);
  EXPECT_GE(unread, 2);
  EXPECT_EQ(received.value(QStringLiteral("msgId")).toLongLong(), *second);

  QString error;
  message.mobile = QStringLiteral("13900002222");
  EXPECT_FALSE(server->addMessage(message, &pushed, &error).has_value());
  EXPECT_TRUE(error.contains(QStringLiteral("13900002222")));
  server->dropPushStreams(channel);
}

// A device token of its own for each number.
QString deviceNumber(int i) { return QStringLiteral("%1").arg(i + 1, 64, 16, QLatin1Char('0')); }

TEST_F(PushServerTest, OpenStreamsDoNotHoldUpCommands) {
  signIn(QStringLiteral("13900006666"));
  // More streams than the HTTP library starts workers (one fewer than the cores, at least eight).
  const int count = int(std::max(8u, std::thread::hardware_concurrency())) + 4;
  std::vector<std::unique_ptr<StreamReader>> readers;
  std::vector<QString> channels;
  for (int i = 0; i < count; ++i) {
    const Bound bound = bindDevice(deviceNumber(i));
    ASSERT_EQ(bound.status, 200) << i;
    channels.push_back(field(bound, "channelId"));
    readers.push_back(std::make_unique<StreamReader>(server->port(), channels.back(), field(bound, "streamToken")));
  }
  bool allOpen = true;
  for (auto& reader : readers) allOpen = reader->waitUntilOpen() && allOpen;
  // Commands, binds and pictures are answered while every stream stays open.
  const Reply home = call(QStringLiteral("Home"), {{QStringLiteral("isNew"), QStringLiteral("0")}});
  const Bound another = bindDevice(deviceNumber(count));
  const auto picture = client().Get("/images/banner_sign.png");
  int open = 0;
  for (const QString& channel : channels) open += server->pushStreams(channel);
  for (const QString& channel : channels) server->dropPushStreams(channel);
  for (auto& reader : readers) reader->join();
  ASSERT_TRUE(allOpen);
  EXPECT_EQ(home.httpStatus, 200);
  EXPECT_EQ(home.code(), 0) << home.desc().toStdString();
  EXPECT_EQ(another.status, 200);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->status, 200);
  EXPECT_EQ(open, count);
}

// A client keeps the ids it was told and will not hear one again: a server that comes back on the
// same database numbers on after the last payload it ever sent.
TEST_F(PushServerTest, PayloadNumbersGoOnAcrossRunsOnOneDatabase) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  InterfaceServer::Options options;
  options.databasePath = folder.filePath(QStringLiteral("server.db"));
  server->stop();
  startServer(options);
  Bound bound = bindDevice();
  const QString channel = field(bound, "channelId");
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("one"))));
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("two"))));
  {
    StreamReader reader(server->port(), channel, field(bound, "streamToken"));
    ASSERT_TRUE(reader.waitFor([](const auto& events) { return events.size() == 2; }));
    EXPECT_EQ(reader.events()[1].id, QStringLiteral("2"));
    server->dropPushStreams(channel);
  }

  server->stop();
  startServer(options);
  bound = bindDevice();
  ASSERT_EQ(field(bound, "channelId"), channel);
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("three"))));
  // Whether the client comes back with the id it last read or without one, the new payload comes
  // with a number it has not seen.
  for (const QString& last : {QString(), QStringLiteral("2")}) {
    SCOPED_TRACE(last.toStdString());
    StreamReader reader(server->port(), channel, field(bound, "streamToken"), last);
    ASSERT_TRUE(reader.waitFor([](const auto& events) { return !events.empty(); }));
    const auto events = reader.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(payload(events[0]), alert(QStringLiteral("three")));
    EXPECT_EQ(events[0].id, QStringLiteral("3"));
    server->dropPushStreams(channel);
  }
}

TEST_F(PushServerTest, ANewStreamReplacesTheChannelsOpenOne) {
  const Bound bound = bindDevice();
  const QString channel = field(bound, "channelId");
  const QString token = field(bound, "streamToken");
  StreamReader first(server->port(), channel, token);
  ASSERT_TRUE(first.waitUntilOpen());
  StreamReader second(server->port(), channel, token);
  ASSERT_TRUE(second.waitUntilOpen());
  // The first one ends in good order; one stream is left on the channel and it gets the payload.
  first.join();
  EXPECT_EQ(first.status(), 200);
  EXPECT_EQ(server->pushStreams(channel), 1);
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("to the newest"))));
  ASSERT_TRUE(second.waitFor([](const auto& events) { return events.size() == 1; }));
  EXPECT_TRUE(first.events().empty());
  server->dropPushStreams(channel);
  second.join();
}

TEST_F(PushServerTest, StreamsEndAfterTheirLifetimeAndAreBoundedInNumber) {
  server->stop();
  InterfaceServer::Options options;
  options.maxPushStreams = 2;
  options.pushStreamLifetimeSeconds = 1;
  startServer(options);
  std::vector<Bound> bound;
  for (int i = 0; i < 3; ++i) bound.push_back(bindDevice(deviceNumber(i)));

  // A stream whose lifetime is over ends in good order, and its client reads on after its last event.
  ASSERT_TRUE(server->sendPush(field(bound[0], "channelId"), alert(QStringLiteral("one"))));
  StreamReader aged(server->port(), field(bound[0], "channelId"), field(bound[0], "streamToken"));
  const bool ended = aged.waitFor([&](const auto&) { return aged.done(); });
  if (!ended) server->dropPushStreams(field(bound[0], "channelId"));
  aged.join();
  ASSERT_TRUE(ended);
  EXPECT_EQ(aged.status(), 200);
  EXPECT_EQ(aged.events().size(), 1u);

  // Two open streams at most; the channel of an open one may still replace it.
  server->stop();
  options.pushStreamLifetimeSeconds = 600;
  startServer(options);
  bound.clear();
  for (int i = 0; i < 3; ++i) bound.push_back(bindDevice(deviceNumber(i)));
  StreamReader a(server->port(), field(bound[0], "channelId"), field(bound[0], "streamToken"));
  StreamReader b(server->port(), field(bound[1], "channelId"), field(bound[1], "streamToken"));
  ASSERT_TRUE(a.waitUntilOpen());
  ASSERT_TRUE(b.waitUntilOpen());
  StreamReader refused(server->port(), field(bound[2], "channelId"), field(bound[2], "streamToken"));
  refused.waitForAnswer();
  EXPECT_EQ(refused.status(), 503);
  StreamReader replacing(server->port(), field(bound[1], "channelId"), field(bound[1], "streamToken"));
  EXPECT_TRUE(replacing.waitUntilOpen());
  b.join();
  EXPECT_EQ(server->pushStreams(), 2);
  server->dropPushStreams(field(bound[0], "channelId"));
  server->dropPushStreams(field(bound[1], "channelId"));
}

TEST_F(PushServerTest, ADeviceTokenHoldsOneChannel) {
  const Bound first = bindDevice();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(field(bindDevice(), "channelId"), field(first, "channelId"));
  qint64 channels = 0;
  server->withStore([&](ServerStore& store) {
    channels = store.db().scalar("SELECT COUNT(*) FROM push_channels WHERE device_token = ?", {kDevice}).value_or(0);
  });
  EXPECT_EQ(channels, 1);
}

TEST_F(PushServerTest, AUserReportsOnlyAChannelItsDeviceBound) {
  const Bound mine = bindDevice();
  const Bound theirs = bindDevice(QString(64, u'c'));
  signIn(QStringLiteral("13900004444"));
  auto report = [this](const QString& channel, const QString& machine) {
    return call(QStringLiteral("CustomerPushAccountPost"),
                {{QStringLiteral("channel"), channel}, {QStringLiteral("machine"), machine}})
        .code();
  };
  struct Case {
    const char* name;
    QString channel;
    QString machine;
  };
  const Case refused[] = {
      {"a channel nobody bound", QStringLiteral("1234567890123456789"), field(mine, "userId")},
      {"another device's channel with this device's user id", field(theirs, "channelId"), field(mine, "userId")},
      {"a channel without its user id", field(mine, "channelId"), QString()},
      {"a user id without its channel", QString(), field(mine, "userId")},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(report(c.channel, c.machine), 1001);
    EXPECT_EQ(server->pushBinding(QStringLiteral("13900004444")), std::make_pair(QString(), QString()));
  }
  ASSERT_EQ(report(field(mine, "channelId"), field(mine, "userId")), 0);
  EXPECT_EQ(server->pushBinding(QStringLiteral("13900004444")),
            std::make_pair(field(mine, "channelId"), field(mine, "userId")));

  // The device signs in as someone else: the channel follows, the first user's messages stay on the server.
  signIn(QStringLiteral("13900005555"));
  ASSERT_EQ(report(field(mine, "channelId"), field(mine, "userId")), 0);
  EXPECT_EQ(server->pushBinding(QStringLiteral("13900004444")), std::make_pair(QString(), QString()));
  InterfaceServer::NewMessage message;
  message.mobile = QStringLiteral("13900004444");
  message.title = QStringLiteral("只给第一位用户");
  bool pushed = true;
  ASSERT_TRUE(server->addMessage(message, &pushed).has_value());
  EXPECT_FALSE(pushed);
  // The empty pair forgets the channel.
  EXPECT_EQ(report(QString(), QString()), 0);
  EXPECT_EQ(server->pushBinding(QStringLiteral("13900005555")), std::make_pair(QString(), QString()));
}

// Once the channel no longer serves the user (they signed out on it, another user took it, or they
// moved to another device), nothing more of theirs goes there: neither a new message nor one that
// waited for the channel's next stream, which gets only what was sent to the device itself.
TEST_F(PushServerTest, AChannelThatNoLongerServesAUserGetsNothingMoreOfTheirs) {
  struct Case {
    const char* name;
    // Ends the user's hold on the channel; the user who signed in last is the one it was for.
    std::function<void(const Bound& channel)> release;
    // Where the user's messages go afterwards (a channel), if anywhere.
    bool pushedAfter;
  };
  auto report = [this](const Bound& bound) {
    return call(QStringLiteral("CustomerPushAccountPost"), {{QStringLiteral("channel"), field(bound, "channelId")},
                                                            {QStringLiteral("machine"), field(bound, "userId")}})
        .code();
  };
  int devices = 40;
  const Case cases[] = {
      {"signed out", [&](const Bound&) { EXPECT_EQ(call(QStringLiteral("Logout")).code(), 0); }, false},
      {"another user took the channel",
       [&](const Bound& channel) {
         signIn(QStringLiteral("13900007000"));
         EXPECT_EQ(report(channel), 0);
       },
       false},
      {"the user moved to another device",
       [&](const Bound&) { EXPECT_EQ(report(bindDevice(deviceNumber(devices++))), 0); }, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString mobile = QStringLiteral("1390000710%1").arg(n++);
    signIn(mobile);
    const Bound bound = bindDevice(deviceNumber(devices++));
    const QString channel = field(bound, "channelId");
    ASSERT_EQ(report(bound), 0);
    // Sent while the app's stream is away: the user's message waits, and so does one for the device.
    InterfaceServer::NewMessage message;
    message.mobile = mobile;
    message.title = QStringLiteral("等着的私人消息");
    bool pushed = false;
    ASSERT_TRUE(server->addMessage(message, &pushed).has_value());
    ASSERT_TRUE(pushed);
    ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("给设备的"))));

    c.release(bound);
    EXPECT_NE(server->pushBinding(mobile).first, channel);
    message.title = QStringLiteral("之后的私人消息");
    ASSERT_TRUE(server->addMessage(message, &pushed).has_value());
    EXPECT_EQ(pushed, c.pushedAfter);

    // The payloads go in order: the user's would come first.
    StreamReader reader(server->port(), channel, field(bound, "streamToken"));
    ASSERT_TRUE(reader.waitFor([](const auto& events) { return !events.empty(); }));
    const auto events = reader.events();
    EXPECT_EQ(payload(events.front()), alert(QStringLiteral("给设备的")));
    EXPECT_EQ(events.size(), 1u);
    server->dropPushStreams(channel);
    reader.join();
  }
}

// The bind's answer says how far the channel's payloads are numbered, so that an app starting
// afresh there (after a sign-out) can skip what waited for the user before.
TEST_F(PushServerTest, TheBindSaysTheNumberOfTheChannelsNewestPayload) {
  const Bound first = bindDevice();
  const QString channel = field(first, "channelId");
  EXPECT_EQ(first.reply.value(QStringLiteral("lastEventId")).toLongLong(), 0);
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("one"))));
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("two"))));
  const Bound again = bindDevice();
  ASSERT_TRUE(again.reply.contains(QStringLiteral("lastEventId")));
  const QString last = again.reply.value(QStringLiteral("lastEventId")).toString();
  // A stream resuming there gets what is sent from then on only.
  StreamReader reader(server->port(), channel, field(again, "streamToken"), last);
  ASSERT_TRUE(reader.waitUntilOpen());
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("three"))));
  ASSERT_TRUE(reader.waitFor([](const auto& events) { return !events.empty(); }));
  const auto events = reader.events();
  EXPECT_EQ(payload(events.front()), alert(QStringLiteral("three")));
  EXPECT_EQ(events.size(), 1u);
  server->dropPushStreams(channel);
  reader.join();
}

TEST_F(PushServerTest, TestRoutesSendPushesAndMessagesOnlyWithTestControl) {
  const Bound bound = bindDevice();
  const QString channel = field(bound, "channelId");
  auto http = client();
  const std::string path = "/__test/push?channel=" + channel.toStdString();
  EXPECT_EQ(http.Post(path, R"({"aps":{"alert":"x"}})", "application/json")->status, 404);

  restartWithTestControl();
  const Bound again = bindDevice();
  const QString channel2 = field(again, "channelId");
  StreamReader reader(server->port(), channel2, field(again, "streamToken"));
  ASSERT_TRUE(reader.waitUntilOpen());
  auto http2 = testClient();
  EXPECT_EQ(
      http2
          .Post("/__test/push?channel=" + channel2.toStdString(), R"({"aps":{"alert":"经由测试"}})", "application/json")
          ->status,
      200);
  EXPECT_EQ(http2.Post("/__test/push?channel=" + channel2.toStdString(), "[1]", "application/json")->status, 400);
  EXPECT_EQ(http2.Post("/__test/push?channel=nope", "{}", "application/json")->status, 404);
  ASSERT_TRUE(reader.waitFor([](const auto& events) { return events.size() == 1; }));
  EXPECT_EQ(payload(reader.events()[0]), alert(QStringLiteral("经由测试")));

  signIn(QStringLiteral("13900003333"));
  ASSERT_EQ(call(QStringLiteral("CustomerPushAccountPost"),
                 {{QStringLiteral("channel"), channel2}, {QStringLiteral("machine"), field(again, "userId")}})
                .code(),
            0);
  const auto added =
      http2.Post("/__test/message", R"({"mobile":"13900003333","title":"新消息标题"})", "application/json");
  ASSERT_EQ(added->status, 200);
  const QVariantMap answer = kit::json::parse(QByteArray::fromStdString(added->body)).toMap();
  ASSERT_TRUE(answer.value(QStringLiteral("pushed")).toBool());
  ASSERT_TRUE(reader.waitFor([](const auto& events) { return events.size() == 2; }));
  EXPECT_EQ(payload(reader.events()[1]).value(QStringLiteral("msgId")), answer.value(QStringLiteral("id")));
  EXPECT_EQ(http2.Post("/__test/message", R"({"mobile":"13900003333"})", "application/json")->status, 400);
  EXPECT_EQ(http2.Post("/__test/message", R"({"mobile":"13900009999","title":"t"})", "application/json")->status, 404);
  server->dropPushStreams(channel2);
}

// ---- Whom a channel serves once a session ended ----

// A user's channel serves them for as long as the session they reported it in lasts. Once that
// session has ended, however it ended, nothing of theirs goes there: neither a new message nor one
// that waited for the channel's next stream. What is sent to the device itself still goes.
TEST_F(PushServerTest, OnceTheSessionThatReportedTheChannelEndedNothingOfTheUsersReachesIt) {
  struct Case {
    const char* name;
    // Ends the session of the user signed in last, whose token it was.
    std::function<void(const QString& token)> end;
  };
  const Case cases[] = {
      {"expired", [&](const QString&) { server->advanceClock(ServerStore::kSessionSeconds + 1); }},
      {"ended at the server",
       [&](const QString&) { server->withStore([](ServerStore& s) { s.expireAllSessions(); }); }},
      {"signed out", [&](const QString&) { EXPECT_EQ(call(QStringLiteral("Logout")).code(), 0); }},
      {"signed in again on another device", [&](const QString&) { signIn(QString(mobile_)); }},
      {"its renewal refused",
       [&](const QString& token) {
         EXPECT_EQ(
             call(QStringLiteral("Authc"),
                  {{QStringLiteral("vcode"), QString()}, {QStringLiteral("secret"), QStringLiteral("stale")}}, token)
                 .code(),
             1103);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString mobile = QStringLiteral("1390000720%1").arg(n);
    signIn(mobile);
    const QString token = *token_;
    const Bound bound = bindDevice(deviceNumber(60 + n++));
    const QString channel = field(bound, "channelId");
    ASSERT_EQ(report(bound), 0);
    // Sent while the app's stream is away: it waits for the channel's next stream.
    ASSERT_TRUE(messageFor(mobile, QStringLiteral("等着的私人消息")));

    c.end(token);
    EXPECT_FALSE(messageFor(mobile, QStringLiteral("之后的私人消息")));
    ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("给设备的"))));

    // The payloads go in order: the user's would come first.
    StreamReader reader(server->port(), channel, field(bound, "streamToken"));
    ASSERT_TRUE(reader.waitFor([](const auto& events) { return !events.empty(); }));
    const auto events = reader.events();
    EXPECT_EQ(alertOf(events.front()), QStringLiteral("给设备的"));
    EXPECT_EQ(events.size(), 1u);
    server->dropPushStreams(channel);
    reader.join();
  }
}

// The first number's session expires and its app hears so ("Home" answers 1006); another number
// signs in on the same device, binds (the same channel) and opens its stream, then reports the
// channel: the report fails, is held while a message comes, or goes through. Nothing for the first
// number reaches the channel before, during or after the report; the second number's messages reach
// it once its report went through.
TEST_F(PushServerTest, AfterAnExpiryAnotherNumberOnTheDeviceGetsNothingOfTheFirstNumbers) {
  enum class Reporting { Fails, Held, GoesThrough };
  struct Case {
    const char* name;
    Reporting reporting;
  };
  const Case cases[] = {
      {"the report fails", Reporting::Fails},
      {"the report is held", Reporting::Held},
      {"the report goes through", Reporting::GoesThrough},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString first = QStringLiteral("1390000730%1").arg(n);
    const QString second = QStringLiteral("1390000731%1").arg(n);
    const QString device = deviceNumber(80 + n++);
    signIn(first);
    const Bound bound = bindDevice(device);
    const QString channel = field(bound, "channelId");
    ASSERT_EQ(report(bound), 0);
    ASSERT_TRUE(messageFor(first, QStringLiteral("过期之前")));

    server->advanceClock(ServerStore::kSessionSeconds + 1);
    EXPECT_EQ(call(QStringLiteral("Home"), {{QStringLiteral("isNew"), 0}}).code(), 1006);
    signIn(second);
    const Bound again = bindDevice(device);
    ASSERT_EQ(field(again, "channelId"), channel);
    StreamReader reader(server->port(), channel, field(again, "streamToken"));
    ASSERT_TRUE(reader.waitUntilOpen());
    EXPECT_FALSE(messageFor(first, QStringLiteral("报告之前")));

    switch (c.reporting) {
      case Reporting::Fails: {
        TestControl::Override failing;
        failing.httpStatus = 500;
        failing.times = 1;
        server->control().setOverride(QStringLiteral("CustomerPushAccountPost"), failing);
        EXPECT_EQ(call(QStringLiteral("CustomerPushAccountPost"),
                       {{QStringLiteral("channel"), channel}, {QStringLiteral("machine"), field(again, "userId")}})
                      .httpStatus,
                  500);
        break;
      }
      case Reporting::Held: {
        flowtest::AnswerGate gate;
        TestControl::Override held;
        held.hold = gate.hold();
        held.times = 1;
        server->control().setOverride(QStringLiteral("CustomerPushAccountPost"), held);
        QVariantMap params = commonParams(token_, second);
        params.insert(QStringLiteral("cmd"), QStringLiteral("CustomerPushAccountPost"));
        params.insert(QStringLiteral("channel"), channel);
        params.insert(QStringLiteral("machine"), field(again, "userId"));
        const QByteArray body = envelope(params, token_);
        auto reporting = gate.call([&, body, token = token_] { return postRaw(body, token); });
        ASSERT_TRUE(flowtest::waitUntil([&] { return gate.waiting() == 1; }, "the report held"));
        EXPECT_FALSE(messageFor(first, QStringLiteral("报告之中")));
        gate.open();
        EXPECT_EQ(reporting.get().code(), 0);
        break;
      }
      case Reporting::GoesThrough: EXPECT_EQ(report(again), 0); break;
    }
    EXPECT_FALSE(messageFor(first, QStringLiteral("报告之后")));
    const bool secondsPushed = messageFor(second, QStringLiteral("给现在登录的号码"));
    EXPECT_EQ(secondsPushed, c.reporting != Reporting::Fails);
    ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("给设备的"))));

    ASSERT_TRUE(reader.waitFor(
        [](const auto& events) { return !events.empty() && alertOf(events.back()) == QStringLiteral("给设备的"); }));
    std::vector<QString> shown;
    for (const auto& event : reader.events()) shown.push_back(alertOf(event));
    std::vector<QString> expected;
    if (secondsPushed) expected.push_back(QStringLiteral("给现在登录的号码"));
    expected.push_back(QStringLiteral("给设备的"));
    EXPECT_EQ(shown, expected);
    server->dropPushStreams(channel);
    reader.join();
  }
}

// ---- Bounds on streams and channels ----

// A stream from an address of the test's choosing: what the server answered first is in its
// received text.
std::unique_ptr<flowtest::RawClient> streamFrom(int port, const char* source, const QVariantMap& bound) {
  auto client = std::make_unique<flowtest::RawClient>(port, source);
  EXPECT_TRUE(client->connected()) << source;
  EXPECT_TRUE(
      client->send("GET /push/stream?channel=" + bound.value(QStringLiteral("channelId")).toString().toStdString() +
                   " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                   bound.value(QStringLiteral("streamToken")).toString().toStdString() + "\r\n\r\n"));
  EXPECT_TRUE(client->readReply(60)) << source;
  return client;
}

bool answered(const flowtest::RawClient& client, const char* status) {
  return client.received().rfind(std::string("HTTP/1.1 ") + status, 0) == 0;
}

// An address holds at most its share of the streams, and once every stream is open a new device
// from an address that holds fewer takes the place of the busiest address's oldest stream. The
// busiest keep at least as many as the newcomer, so that two addresses do not go on taking each
// other's places as their clients come back. (No session reported these channels: streams of one
// kind.)
TEST_F(PushServerTest, AnAddressHoldsABoundedShareOfTheStreams) {
  server->stop();
  InterfaceServer::Options options;
  options.maxPushStreams = 6;
  options.pushStreamsPerSource = 3;
  startServer(options);
  std::vector<QVariantMap> devices;
  for (int i = 0; i < 10; ++i) devices.push_back(bindDevice(deviceNumber(i)).reply);

  // Two addresses take what they may: three each, and the fourth of each is refused.
  std::vector<std::unique_ptr<flowtest::RawClient>> held;
  int next = 0;
  for (const char* source : {"127.0.0.2", "127.0.0.3"}) {
    for (int i = 0; i < 3; ++i) {
      held.push_back(streamFrom(server->port(), source, devices[size_t(next++)]));
      EXPECT_TRUE(answered(*held.back(), "200")) << held.back()->received();
    }
    const auto refused = streamFrom(server->port(), source, devices[size_t(next)]);
    EXPECT_TRUE(answered(*refused, "503")) << refused->received();
    EXPECT_NE(refused->received().find("Retry-After: 30"), std::string::npos) << refused->received();
    EXPECT_EQ(server->pushStreamsFrom(QString::fromLatin1(source)), 3);
  }
  ASSERT_EQ(server->pushStreams(), 6);

  // A new device elsewhere gets its stream: the oldest of the first address's ends in good order.
  const auto ended = [](flowtest::RawClient& client) {
    return client.readUntilClosed(std::chrono::steady_clock::now() + std::chrono::seconds(60));
  };
  const auto newcomer = streamFrom(server->port(), "127.0.0.1", devices[6]);
  ASSERT_TRUE(answered(*newcomer, "200")) << newcomer->received();
  // Counted out as the newcomer is let in; its connection ends after.
  EXPECT_EQ(server->pushStreamsFrom(QStringLiteral("127.0.0.2")), 2);
  EXPECT_EQ(server->pushStreamsFrom(QStringLiteral("127.0.0.3")), 3);
  EXPECT_EQ(server->pushStreams(), 6);
  EXPECT_TRUE(ended(*held[0]));
  EXPECT_NE(held[0]->received().find("0\r\n\r\n"), std::string::npos) << held[0]->received();
  // Its client coming back would leave the busiest address fewer than it holds: refused.
  const auto comingBack = streamFrom(server->port(), "127.0.0.2", devices[0]);
  EXPECT_TRUE(answered(*comingBack, "503")) << comingBack->received();

  // The new device's address takes the busiest one's oldest once more; then all hold as many, and
  // its next is refused.
  const auto secondOfIt = streamFrom(server->port(), "127.0.0.1", devices[7]);
  ASSERT_TRUE(answered(*secondOfIt, "200")) << secondOfIt->received();
  const auto thirdOfIt = streamFrom(server->port(), "127.0.0.1", devices[8]);
  EXPECT_TRUE(answered(*thirdOfIt, "503")) << thirdOfIt->received();
  for (const char* source : {"127.0.0.1", "127.0.0.2", "127.0.0.3"}) {
    EXPECT_EQ(server->pushStreamsFrom(QString::fromLatin1(source)), 2) << source;
  }
  EXPECT_TRUE(ended(*held[3]));
  // A channel's stream may always replace its own, whatever its address holds.
  const auto replacing = streamFrom(server->port(), "127.0.0.2", devices[1]);
  ASSERT_TRUE(answered(*replacing, "200")) << replacing->received();
  EXPECT_TRUE(ended(*held[1]));
  EXPECT_TRUE(flowtest::waitUntil([&] { return server->pushStreams() == 6; },
                                  [&] { return std::to_string(server->pushStreams()) + " streams open"; }));
  for (const auto& device : devices) server->dropPushStreams(device.value(QStringLiteral("channelId")).toString());
}

// With the defaults, two addresses that bind 128 devices each and open a stream for every one
// leave room for a new device's stream.
TEST_F(PushServerTest, TwoAddressesHoldingAllTheyMayLeaveANewDeviceItsStream) {
  std::vector<std::unique_ptr<flowtest::RawClient>> streams;
  int refused = 0;
  int device = 0;
  for (const char* source : {"127.0.0.2", "127.0.0.3"}) {
    for (int i = 0; i < 128; ++i) {
      const Bound bound = bindDevice(deviceNumber(device++));
      ASSERT_EQ(bound.status, 200);
      auto stream = streamFrom(server->port(), source, bound.reply);
      if (answered(*stream, "503")) {
        ++refused;
      } else {
        streams.push_back(std::move(stream));
      }
    }
  }
  EXPECT_EQ(refused, 256 - 2 * 64);
  const Bound mine = bindDevice(kDevice);
  ASSERT_EQ(mine.status, 200);
  const auto stream = streamFrom(server->port(), "127.0.0.1", mine.reply);
  EXPECT_TRUE(answered(*stream, "200")) << stream->received();
}

// A stream of a channel that a session still going reported is let in before any other; the others
// (no session reported the channel, or its session ended) hold a share of the places together, and
// among streams of one kind an address holds its share and the busiest address gives way. Each step
// opens a stream and says what the server answers and whose stream, if any, ends for it.
TEST_F(PushServerTest, AStreamOfAReportedChannelIsLetInBeforeOthers) {
  server->stop();
  InterfaceServer::Options options;
  options.maxPushStreams = 6;
  options.pushStreamsPerSource = 3;
  options.unreportedPushStreams = 3;
  startServer(options);
  enum Device { R1, R2, R3, R4, R5, R6, R7, A1, A2, A3, A4, A5, A6, kDevices };
  // R1-R7 reported by a user of their own each; A1-A6 bound and reported by nobody.
  std::vector<QVariantMap> devices;
  std::vector<std::pair<QString, QString>> sessions;
  for (int i = R1; i <= R7; ++i) {
    const QString mobile = QStringLiteral("1390000760%1").arg(i);
    signIn(mobile);
    const Bound bound = bindDevice(deviceNumber(200 + i));
    ASSERT_EQ(report(bound), 0);
    devices.push_back(bound.reply);
    sessions.emplace_back(mobile, *token_);
  }
  for (int i = A1; i < kDevices; ++i) devices.push_back(bindDevice(deviceNumber(200 + i)).reply);
  const auto channelOf = [&](int device) {
    return devices[size_t(device)].value(QStringLiteral("channelId")).toString();
  };

  struct Step {
    const char* what;
    Device device;
    const char* source;
    const char* status;
    // The device whose stream the new one ends, if any.
    std::optional<Device> ends;
    // What a refusal says.
    const char* says = nullptr;
  };
  std::map<int, std::unique_ptr<flowtest::RawClient>> streams;
  const auto take = [&](const Step& step) {
    SCOPED_TRACE(step.what);
    auto stream = streamFrom(server->port(), step.source, devices[size_t(step.device)]);
    EXPECT_TRUE(answered(*stream, step.status)) << stream->received();
    if (step.says) EXPECT_NE(stream->received().find(step.says), std::string::npos) << stream->received();
    if (step.ends) {
      // Counted out as the new one is let in; its connection ends after.
      EXPECT_EQ(server->pushStreams(channelOf(*step.ends)), 0);
      ASSERT_TRUE(streams.contains(*step.ends));
      EXPECT_TRUE(streams[*step.ends]->readUntilClosed(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
    }
    if (answered(*stream, "200")) streams[step.device] = std::move(stream);
    // Exactly the streams taken and not ended since are open.
    int open = 0;
    for (int device = 0; device < kDevices; ++device) open += server->pushStreams(channelOf(device));
    EXPECT_EQ(open, server->pushStreams());
    EXPECT_LE(server->pushStreams(), 6);
  };
  const Step before[] = {
      {"unreported streams from one address", A1, "127.0.0.2", "200"},
      {"unreported streams from one address, the second", A2, "127.0.0.2", "200"},
      {"an unreported stream from the address that will hold reported ones", A3, "127.0.0.4", "200"},
      {"the unreported share full: the busiest address gives up its oldest", A4, "127.0.0.3", "200", A1},
      {"an address holding as many as the busiest is refused", A5, "127.0.0.3", "503", {}, "\"too many open streams\""},
      {"reported streams take the free places", R1, "127.0.0.4", "200"},
      {"reported streams take the free places, the second", R2, "127.0.0.4", "200"},
      {"at its address's share, a reported stream takes its address's unreported place", R3, "127.0.0.4", "200", A3},
      {"the last free place", R4, "127.0.0.5", "200"},
      {"every place taken: an unreported stream gives way, the busiest address's oldest", R5, "127.0.0.5", "200", A2},
      {"of addresses holding as many, the oldest stream gives way", R6, "127.0.0.5", "200", A4},
      {"an address holding its share of reported streams is refused", R7, "127.0.0.4", "503", {}, "from this address"},
      {"an unreported stream takes no reported one's place", A6, "127.0.0.7", "503", {}, "\"too many open streams\""},
      {"every place reported: the busiest address gives up its oldest", R7, "127.0.0.6", "200", R1},
      {"coming back would leave the busiest address fewer than this one", R1, "127.0.0.4", "503"},
  };
  // Each step builds on those before: the first that went wrong ends the test.
  for (const Step& step : before) {
    take(step);
    if (HasFailure()) return;
  }
  EXPECT_EQ(server->pushStreamsFrom(QStringLiteral("127.0.0.4")), 2);
  EXPECT_EQ(server->pushStreamsFrom(QStringLiteral("127.0.0.5")), 3);

  // R5's user signs out: its stream serves no session any more, and is the first to give way.
  EXPECT_EQ(call(QStringLiteral("Logout"), {}, sessions[R5].second, sessions[R5].first).code(), 0);
  take({"a stream whose session ended gives way to a reported one", R1, "127.0.0.4", "200", R5});
  EXPECT_EQ(server->pushStreamsFrom(QStringLiteral("127.0.0.4")), 3);
  EXPECT_EQ(server->pushStreams(), 6);
  for (int device = 0; device < kDevices; ++device) server->dropPushStreams(channelOf(device));
}

// One device whose user reported its channel, and a stream from each of 255 other addresses with the
// app's own push key: those hold their share and no more. When the device's stream drops (a network
// blip, the stream's lifetime over), the free place is not for a 256th address to take; the device
// comes back at once and gets what was sent for its user.
TEST_F(PushServerTest, StreamsFrom255AddressesLeaveAReportedDeviceItsPlace) {
  signIn(QStringLiteral("13900007650"));
  const Bound mine = bindDevice(deviceNumber(250));
  ASSERT_EQ(report(mine), 0);
  const QString channel = field(mine, "channelId");
  auto device = std::make_unique<StreamReader>(server->port(), channel, field(mine, "streamToken"));
  ASSERT_TRUE(device->waitUntilOpen());

  const auto address = [](int i) { return "127.1." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250); };
  std::vector<std::unique_ptr<flowtest::RawClient>> held;
  int refused = 0;
  for (int i = 0; i < 256; ++i) {
    const Bound bound = bindDevice(deviceNumber(1000 + i));
    ASSERT_EQ(bound.status, 200) << i;
    auto stream = streamFrom(server->port(), address(i).c_str(), bound.reply);
    if (answered(*stream, "200")) {
      held.push_back(std::move(stream));
    } else {
      EXPECT_TRUE(answered(*stream, "503")) << stream->received();
      ++refused;
    }
    // The device's stream drops once 255 addresses have tried: the 256th tries for the place it left.
    if (i == 254) {
      server->dropPushStreams(channel);
      device->join();
      ASSERT_EQ(server->pushStreams(channel), 0);
    }
  }

  device = std::make_unique<StreamReader>(server->port(), channel, field(mine, "streamToken"));
  ASSERT_TRUE(device->waitUntilOpen()) << "answered " << device->status();
  EXPECT_EQ(device->status(), 200);
  ASSERT_TRUE(messageFor(QStringLiteral("13900007650"), QStringLiteral("还能收到")));
  ASSERT_TRUE(device->waitFor([](const auto& events) { return !events.empty(); }));
  EXPECT_EQ(alertOf(device->events().front()), QStringLiteral("还能收到"));
  EXPECT_EQ(held.size(), 128u);
  EXPECT_EQ(refused, 256 - 128);
  server->dropPushStreams(channel);
}

// The bound channels are kept to a number: a new device's bind makes room by forgetting the channel
// used longest ago of those that serve nobody now and have no stream open (binding again counts as
// a use); with every channel in use the bind is refused until one is free.
TEST_F(PushServerTest, TheBoundChannelsAreKeptToANumber) {
  server->stop();
  InterfaceServer::Options options;
  options.maxPushChannels = 4;
  startServer(options);
  auto stored = [&] {
    qint64 count = 0;
    server->withStore(
        [&](ServerStore& store) { count = store.db().scalar("SELECT COUNT(*) FROM push_channels").value_or(0); });
    return count;
  };
  auto kept = [&](const Bound& bound) {
    bool there = false;
    server->withStore([&](ServerStore& store) {
      there = store.db()
                  .scalar("SELECT 1 FROM push_channels WHERE channel_id = ?", {field(bound, "channelId")})
                  .has_value();
    });
    return there;
  };
  std::vector<Bound> bound;
  for (int i = 0; i < 4; ++i) bound.push_back(bindDevice(deviceNumber(i)));
  // The first serves a signed-in user, the second has its stream open.
  signIn(QStringLiteral("13900007400"));
  ASSERT_EQ(report(bound[0]), 0);
  const auto streaming = streamFrom(server->port(), "127.0.0.1", bound[1].reply);
  ASSERT_TRUE(answered(*streaming, "200")) << streaming->received();
  // The third is bound again, after the fourth.
  EXPECT_EQ(bindDevice(deviceNumber(2)).reply, bound[2].reply);
  ASSERT_TRUE(server->sendPush(field(bound[3], "channelId"), alert(QStringLiteral("没人收的"))));

  // A new device: the fourth goes (used longest ago of the two unused), with what waited for it.
  bound.push_back(bindDevice(deviceNumber(4)));
  ASSERT_EQ(bound[4].status, 200);
  EXPECT_EQ(stored(), 4);
  EXPECT_FALSE(kept(bound[3]));
  EXPECT_FALSE(server->sendPush(field(bound[3], "channelId"), alert(QStringLiteral("x"))));
  const auto gone = streamFrom(server->port(), "127.0.0.1", bound[3].reply);
  EXPECT_TRUE(answered(*gone, "404")) << gone->received();
  for (int i : {0, 1, 2, 4}) EXPECT_TRUE(kept(bound[size_t(i)])) << i;
  // A device bound before gets its channel back without making room.
  EXPECT_EQ(bindDevice(deviceNumber(2)).reply.value(QStringLiteral("channelId")), field(bound[2], "channelId"));
  EXPECT_EQ(stored(), 4);

  // Another: of the third and the fifth, the third was bound again since the fifth was bound.
  bound.push_back(bindDevice(deviceNumber(5)));
  ASSERT_EQ(bound[5].status, 200);
  EXPECT_FALSE(kept(bound[4]));
  EXPECT_TRUE(kept(bound[2]));

  // Every channel in use: streams on the third and the sixth as well. A new device is refused.
  const auto third = streamFrom(server->port(), "127.0.0.1", bound[2].reply);
  const auto sixth = streamFrom(server->port(), "127.0.0.1", bound[5].reply);
  ASSERT_TRUE(answered(*third, "200")) << third->received();
  ASSERT_TRUE(answered(*sixth, "200")) << sixth->received();
  auto http = client();
  const QByteArray body =
      kit::json::write(QVariantMap{{QStringLiteral("apiKey"), testSettings().platformKey(QStringLiteral("pushApiKey"))},
                                   {QStringLiteral("deviceToken"), deviceNumber(6)}})
          .value_or("{}");
  const auto full = http.Post("/push/bind", body.toStdString(), "application/json");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->status, 503);
  EXPECT_EQ(full->get_header_value("Retry-After"), "60");
  EXPECT_EQ(stored(), 4);

  // The user's session ends: their channel serves nobody, and is the one to go.
  server->advanceClock(ServerStore::kSessionSeconds + 1);
  const Bound seventh = bindDevice(deviceNumber(6));
  ASSERT_EQ(seventh.status, 200);
  EXPECT_FALSE(kept(bound[0]));
  EXPECT_TRUE(server->pushBinding(QStringLiteral("13900007400")).first.isEmpty());
  EXPECT_EQ(stored(), 4);
  for (const Bound* open : {&bound[1], &bound[2], &bound[5]}) server->dropPushStreams(field(*open, "channelId"));
}

// However many devices bind, from wherever, a channel that a session still going reported keeps
// its place: the binds make room with channels that serve no session and have no stream open, and
// are refused (503, to be tried again later) once none is left. A channel that went is refused by
// name, so that its app binds again: its report with 1001, its stream with 404. Nothing of what the
// service kept for a channel that went is kept.
TEST_F(PushServerTest, BindsNeverTakeTheChannelOfASessionStillGoing) {
  server->stop();
  InterfaceServer::Options options;
  options.maxPushChannels = 4;
  startServer(options);
  signIn(QStringLiteral("13900007700"));
  const Bound mine = bindDevice(deviceNumber(300));
  ASSERT_EQ(report(mine), 0);
  // Another user's app has bound and is about to report.
  const Bound pending = bindDevice(deviceNumber(301));
  ASSERT_TRUE(server->sendPush(field(pending, "channelId"), alert(QStringLiteral("等着的"))));

  for (int i = 0; i < 12; ++i) {
    const Bound bound = bindDevice(deviceNumber(310 + i));
    ASSERT_EQ(bound.status, 200) << i;
    ASSERT_TRUE(server->sendPush(field(bound, "channelId"), alert(QStringLiteral("给设备的"))));
  }
  EXPECT_EQ(server->pushBinding(QStringLiteral("13900007700")).first, field(mine, "channelId"));
  EXPECT_TRUE(messageFor(QStringLiteral("13900007700"), QStringLiteral("还在")));
  // The service keeps payloads and numbers for no more channels than are bound.
  EXPECT_LE(server->pushChannelsKept(), 4u);

  // The channel that went: refused as unknown.
  signIn(QStringLiteral("13900007701"));
  const Reply refused =
      call(QStringLiteral("CustomerPushAccountPost"), {{QStringLiteral("channel"), field(pending, "channelId")},
                                                       {QStringLiteral("machine"), field(pending, "userId")}});
  EXPECT_EQ(refused.code(), 1001);
  EXPECT_EQ(refused.desc(), QStringLiteral("推送通道无效"));
  const auto gone = streamFrom(server->port(), "127.0.0.1", pending.reply);
  EXPECT_TRUE(answered(*gone, "404")) << gone->received();
  // Bound again, it reports.
  const Bound again = bindDevice(deviceNumber(301));
  ASSERT_EQ(again.status, 200);
  EXPECT_EQ(report(again), 0);

  // Every channel serves a session still going: a new device is refused, to try again later.
  for (int i = 0; i < 2; ++i) {
    signIn(QStringLiteral("1390000771%1").arg(i));
    const Bound bound = bindDevice(deviceNumber(330 + i));
    ASSERT_EQ(bound.status, 200) << i;
    ASSERT_EQ(report(bound), 0) << i;
  }
  auto http = client();
  const QByteArray body =
      kit::json::write(QVariantMap{{QStringLiteral("apiKey"), testSettings().platformKey(QStringLiteral("pushApiKey"))},
                                   {QStringLiteral("deviceToken"), deviceNumber(340)}})
          .value_or("{}");
  const auto full = http.Post("/push/bind", body.toStdString(), "application/json");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->status, 503);
  EXPECT_EQ(full->get_header_value("Retry-After"), "60");
  EXPECT_EQ(server->pushBinding(QStringLiteral("13900007700")).first, field(mine, "channelId"));
}

}  // namespace
}  // namespace servertest
