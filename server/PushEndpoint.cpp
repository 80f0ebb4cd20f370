// The stand-in push service: binding a device to a channel, the event stream that carries the
// payloads sent to it, and what the operator's side sends (test control, messages).
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <httplib.h>
#include <map>
#include <vector>

#include "platform/foundation/Json.h"
#include "server/HttpServer.h"
#include "server/InterfaceServer.h"
#include "server/PushHub.h"
#include "server/ServerStore.h"

namespace {

// How often an idle stream gets a comment line, so that both ends notice a dead connection.
constexpr double kKeepAliveSeconds = 15;

void sendJson(httplib::Response& response, const QVariantMap& value, int status = 200) {
  response.status = status;
  response.set_content(QJsonDocument(QJsonObject::fromVariantMap(value)).toJson(QJsonDocument::Compact).toStdString(),
                       "application/json; charset=utf-8");
}

void sendError(httplib::Response& response, int status, const QString& reason) {
  sendJson(response, QVariantMap{{QStringLiteral("error"), reason}}, status);
}

QString decoded(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QVariantMap jsonObject(const std::string& body, bool* ok) {
  const QVariant value = kit::json::parse(QByteArray::fromStdString(body));
  *ok = value.typeId() == QMetaType::QVariantMap;
  return value.toMap();
}

bool isDeviceToken(const QString& text) {
  static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
  return hex.match(text).hasMatch();
}

// The channel was bound again: it goes after every other when room is made.
void noteChannelUsed(ServerStore& store, const QString& channel) {
  store.db().run("UPDATE push_channels SET used = (SELECT MAX(used) + 1 FROM push_channels) WHERE channel_id = ?",
                 {channel});
}

std::string eventText(const PushHub::Event& event) {
  return "id: " + std::to_string(event.id) + "\nevent: push\ndata: " + event.data.toStdString() + "\n\n";
}

}  // namespace

void InterfaceServer::installPushRoutes() {
  http_->Post("/push/bind", [this](const httplib::Request& request, httplib::Response& response) {
    handlePushBind(request, response);
  });
  http_->Get("/push/stream", [this](const httplib::Request& request, httplib::Response& response) {
    handlePushStream(request, response);
  });
}

void InterfaceServer::handlePushBind(const httplib::Request& request, httplib::Response& response) {
  // Tests steer the answer as they steer commands: a status, or a reply of their own.
  if (const auto forced = control_.takeOverride(QStringLiteral("PushBind"))) {
    if (forced->httpStatus) {
      response.status = *forced->httpStatus;
      response.set_content(forced->httpBody.toStdString(), "application/json; charset=utf-8");
      return;
    }
    if (forced->data.isValid()) {
      sendJson(response, forced->data.toMap());
      return;
    }
  }
  bool ok = false;
  const QVariantMap body = jsonObject(request.body, &ok);
  if (!ok) return sendError(response, 400, QStringLiteral("the body must be a JSON object"));
  const QString apiKey = body.value(QStringLiteral("apiKey")).toString();
  const QString expected = settings_->platformKey(QStringLiteral("pushApiKey"));
  if (expected.isEmpty() || apiKey != expected) return sendError(response, 401, QStringLiteral("unknown API key"));
  const QString deviceToken = body.value(QStringLiteral("deviceToken")).toString();
  if (!isDeviceToken(deviceToken)) return sendError(response, 400, QStringLiteral("deviceToken must be 64 hex digits"));

  QVariantMap answer;
  bool full = false;
  const auto bindLocked = [&](ServerStore& store) {
    auto row = store.db().prepare(
        "SELECT channel_id, push_user_id, app_id, stream_token FROM push_channels WHERE api_key = ? AND "
        "device_token = ?");
    row->bind(1, apiKey).bind(2, deviceToken);
    QString channel, user, app, token;
    if (row->step()) {
      channel = row->text(0);
      user = row->text(1);
      app = row->text(2);
      token = row->text(3);
      row.reset();
      noteChannelUsed(store, channel);
    } else {
      row.reset();
      if (!makeRoomForChannel(store)) {
        full = true;
        return;
      }
      // Ids as the service hands them out: long decimal numbers; the stream's credential random.
      channel = ServerStore::randomDigits(19);
      user = ServerStore::randomDigits(18);
      app = QStringLiteral("1") + ServerStore::randomDigits(7);
      token = ServerStore::randomHex(24);
      store.db().run(
          "INSERT INTO push_channels(channel_id, api_key, device_token, push_user_id, app_id, stream_token, created, "
          "used) VALUES(?, ?, ?, ?, ?, ?, ?, (SELECT COALESCE(MAX(used), 0) + 1 FROM push_channels))",
          {channel, apiKey, deviceToken, user, app, token, store.clock().stamp()});
    }
    // What was sent to the channel so far: an app starting afresh (after a sign-out) skips it.
    answer = QVariantMap{{QStringLiteral("channelId"), channel},
                         {QStringLiteral("userId"), user},
                         {QStringLiteral("appId"), app},
                         {QStringLiteral("streamToken"), token},
                         {QStringLiteral("lastEventId"), push_->lastPublished(channel)}};
  };
  withStore([&](ServerStore& store) {
    // One transaction: the room made and the channel bound land together, with one write to disk.
    store.db().execScript("BEGIN IMMEDIATE;");
    try {
      bindLocked(store);
      store.db().execScript("COMMIT;");
    } catch (const std::exception&) {
      try {
        store.db().execScript("ROLLBACK;");
      } catch (const std::exception&) {
        // Already rolled back by SQLite itself.
      }
      throw;
    }
  });
  if (full) {
    response.set_header("Retry-After", "60");
    return sendError(response, 503, QStringLiteral("every channel is in use"));
  }
  sendJson(response, answer);
}

bool InterfaceServer::makeRoomForChannel(ServerStore& store) {
  const qint64 cap = std::max(1, options_.maxPushChannels);
  const qint64 stored = store.db().scalar("SELECT COUNT(*) FROM push_channels").value_or(0);
  if (stored < cap) return true;
  // The channels used longest ago go first, of those no stream holds open and that serve no
  // session (ServerStore::channelServesSession): a reported channel never goes for a bind.
  std::vector<QString> going;
  auto rows = store.db().prepare("SELECT channel_id FROM push_channels ORDER BY used, rowid");
  while (qint64(going.size()) < stored - cap + 1 && rows->step()) {
    const QString channel = rows->text(0);
    if (push_->openStreams(channel) == 0 && !store.channelServesSession(channel)) going.push_back(channel);
  }
  rows.reset();
  if (qint64(going.size()) < stored - cap + 1) return false;
  for (const QString& channel : going) {
    store.db().run("DELETE FROM push_channels WHERE channel_id = ?", {channel});
    // A user whose session ended may still name it; nothing can reach them there any more.
    store.db().run("UPDATE users SET push_channel = '', push_machine = '', push_session = '' WHERE push_channel = ?",
                   {channel});
    push_->forget(channel);
  }
  return true;
}

void InterfaceServer::handlePushStream(const httplib::Request& request, httplib::Response& response) {
  const QString channel = request.has_param("channel") ? decoded(request.get_param_value("channel")) : QString();
  const QString authorization = decoded(request.get_header_value("Authorization"));
  const QString source = QString::fromStdString(request.remote_addr);
  std::optional<qint64> lastEventId;
  if (request.has_header("Last-Event-ID")) {
    bool number = false;
    const qint64 id = decoded(request.get_header_value("Last-Event-ID")).toLongLong(&number);
    if (number) lastEventId = id;
  }
  // Checked and opened under the state lock, so that the channel cannot go (room made for a new
  // one) between the two.
  int status = 0;
  std::optional<PushHub::Subscription> opened;
  PushHub::Refusal refusal = PushHub::Refusal::AllFull;
  withStore([&](ServerStore& store) {
    QString token;
    auto row = store.db().prepare("SELECT stream_token FROM push_channels WHERE channel_id = ?");
    row->bind(1, channel);
    if (row->step()) token = row->text(0);
    row.reset();
    if (token.isEmpty()) {
      status = 404;
    } else if (authorization != QStringLiteral("Bearer ") + token) {
      status = 401;
    } else if (!(opened = push_->open(
                     channel, source, lastEventId,
                     [&store](const QString& channelId) { return store.channelServesSession(channelId); }, &refusal))) {
      status = 503;
    }
  });
  // A refused stream's connection closes with the refusal: a client that keeps it open (as one
  // that retries on a new connection may) must not hold it.
  if (!opened) HttpServer::closeAfterReply(response);
  if (status == 404) return sendError(response, 404, QStringLiteral("no such channel"));
  if (status == 401) return sendError(response, 401, QStringLiteral("the channel's credential is missing or wrong"));
  if (!opened) {
    response.set_header("Retry-After", "30");
    return sendError(response, 503,
                     refusal == PushHub::Refusal::SourceFull ? QStringLiteral("too many open streams from this address")
                                                             : QStringLiteral("too many open streams"));
  }
  // The stream is written after this handler returned, on its connection's thread: it holds no
  // worker however long it stays open.
  auto subscription = std::make_shared<PushHub::Subscription>(*opened);
  auto greeted = std::make_shared<bool>(false);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(std::max(1, options_.pushStreamLifetimeSeconds));
  response.set_header("Cache-Control", "no-cache");
  // The connection ends with the stream; it serves no further requests.
  HttpServer::closeAfterReply(response);
  PushHub* hub = push_.get();
  response.set_chunked_content_provider(
      "text/event-stream",
      [this, hub, subscription, greeted, deadline](size_t, httplib::DataSink& sink) {
        if (!*greeted) {
          // The client knows it is connected before the first payload.
          *greeted = true;
          return sink.write(": connected\n\n", 13);
        }
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        // A stream that ends stops counting before its client can see the end, so that what the
        // server reports open is never behind what its clients saw close.
        const auto end = [&] {
          hub->close(*subscription);
          sink.done();
          return true;
        };
        if (left <= 0) return end();  // Its lifetime is over: the client comes back.
        std::vector<PushHub::Event> events;
        switch (hub->waitForEvents(*subscription, std::min(kKeepAliveSeconds, left), &events)) {
          case PushHub::Wait::Shutdown:
          case PushHub::Wait::Dropped: hub->close(*subscription); return false;
          case PushHub::Wait::Replaced:
          case PushHub::Wait::Evicted: return end();
          case PushHub::Wait::Timeout:
            if (std::chrono::steady_clock::now() >= deadline) return true;
            return sink.write(": keep-alive\n\n", 14);
          case PushHub::Wait::Events: break;
        }
        // A user's payload goes out only while the channel still serves them: their session may
        // have ended since it was sent (an expiry says nothing at the time it happens).
        std::map<qint64, bool> serves;
        for (const PushHub::Event& event : events) {
          if (event.addressee != 0) {
            auto known = serves.find(event.addressee);
            if (known == serves.end()) {
              known = serves.emplace(event.addressee, pushReaches(subscription->channelId, event.addressee)).first;
            }
            if (!known->second) {
              hub->withdraw(subscription->channelId, event.addressee);
              hub->delivered(*subscription, event.id);
              continue;
            }
          }
          const std::string text = eventText(event);
          if (!sink.write(text.data(), text.size())) return false;
          hub->delivered(*subscription, event.id);
        }
        return true;
      },
      [hub, subscription](bool) { hub->close(*subscription); });
}

bool InterfaceServer::pushReaches(const QString& channelId, qint64 userId) {
  bool reaches = false;
  withStore([&](ServerStore& store) { reaches = store.pushChannelOf(userId) == channelId; });
  return reaches;
}

namespace {

// Queues the payload for a bound channel, on the addressee's behalf (0: the channel's own), under
// the store's lock: a sign-out, which withdraws the addressee's payloads under the same lock,
// comes wholly before or after it.
bool publishLocked(ServerStore& store, PushHub& hub, const QString& channelId, const QVariantMap& payload,
                   qint64 addressee, QString* error) {
  if (!store.db().scalar("SELECT 1 FROM push_channels WHERE channel_id = ?", {channelId}).has_value()) {
    if (error) *error = QStringLiteral("no such channel: %1").arg(channelId);
    return false;
  }
  kit::Error writeError;
  const auto data = kit::json::write(payload, kit::json::Style::Compact, &writeError);
  if (!data) {
    if (error) *error = writeError.description;
    return false;
  }
  // The number is kept with the state, so that a later run of the server numbers on from it.
  const qint64 id = hub.publish(channelId, *data, addressee);
  store.db().run(
      "INSERT INTO meta(key, value) VALUES('push_last_id', ?) ON CONFLICT(key) DO UPDATE SET value = "
      "MAX(CAST(value AS INTEGER), CAST(excluded.value AS INTEGER))",
      {QString::number(id)});
  return true;
}

}  // namespace

bool InterfaceServer::sendPush(const QString& channelId, const QVariantMap& payload, QString* error) {
  bool sent = false;
  withStore([&](ServerStore& store) { sent = publishLocked(store, *push_, channelId, payload, 0, error); });
  return sent;
}

std::optional<qint64> InterfaceServer::addMessage(const NewMessage& message, bool* pushed, QString* error) {
  if (pushed) *pushed = false;
  std::optional<qint64> messageId;
  withStore([&](ServerStore& store) {
    const auto user = store.userByMobile(message.mobile);
    if (!user) return;
    store.db().run(
        "INSERT INTO messages(user_id, msg_type, redirect_type, title, content, msg, send_mobile, obj_id, url, "
        "send_type, created, score) VALUES(?, 1, ?, ?, ?, ?, '10086', ?, ?, 1, ?, ?)",
        {user->id, message.redirectType, message.title, message.content, message.msg, message.objId, message.url,
         store.clock().stamp(), message.score});
    messageId = store.db().lastInsertId();
    const qint64 unread = store.unreadSingleMessages(user->id);
    // The channel the user's app reported, none once the session it was reported in ended.
    const QString channel = store.pushChannelOf(user->id);
    if (channel.isEmpty()) return;
    const QVariantMap payload{
        {QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), message.title},
                                            {QStringLiteral("badge"), unread},
                                            {QStringLiteral("sound"), QStringLiteral("default")}}},
        {QStringLiteral("msgId"), *messageId},
    };
    const bool sent = publishLocked(store, *push_, channel, payload, user->id, error);
    if (pushed) *pushed = sent;
  });
  if (!messageId) {
    if (error) *error = QStringLiteral("no user with the number %1").arg(message.mobile);
    return std::nullopt;
  }
  return messageId;
}

std::pair<QString, QString> InterfaceServer::pushBinding(const QString& mobile) {
  std::pair<QString, QString> binding;
  withStore([&](ServerStore& store) {
    auto row = store.db().prepare("SELECT push_channel, push_machine FROM users WHERE mobile = ?");
    row->bind(1, mobile);
    if (row->step()) binding = {row->text(0), row->text(1)};
  });
  return binding;
}

int InterfaceServer::pushStreams(const QString& channelId) const { return push_ ? push_->openStreams(channelId) : 0; }

int InterfaceServer::pushStreams() const { return push_ ? push_->openStreams() : 0; }

int InterfaceServer::pushStreamsFrom(const QString& source) const { return push_ ? push_->openStreamsFrom(source) : 0; }

size_t InterfaceServer::pushChannelsKept() const { return push_ ? push_->channels() : 0; }

void InterfaceServer::dropPushStreams(const QString& channelId) {
  if (push_) push_->drop(channelId);
}

void InterfaceServer::installPushTestRoutes() {
  // POST /__test/push?channel=ID with the payload as a JSON object: sends it to the channel.
  http_->Post("/__test/push", [this](const httplib::Request& request, httplib::Response& response) {
    bool ok = false;
    const QVariantMap payload = jsonObject(request.body, &ok);
    if (!ok) return sendError(response, 400, QStringLiteral("the body must be a JSON object"));
    const QString channel = request.has_param("channel") ? decoded(request.get_param_value("channel")) : QString();
    QString error;
    if (!sendPush(channel, payload, &error)) return sendError(response, 404, error);
    sendJson(response, QVariantMap{{QStringLiteral("ok"), true}});
  });
  // POST /__test/message with {"mobile", "title", "content", "msg", "redirectType", "objId", "url",
  // "score"}: adds a message for the user and pushes it to the user's reported channel.
  http_->Post("/__test/message", [this](const httplib::Request& request, httplib::Response& response) {
    bool ok = false;
    const QVariantMap body = jsonObject(request.body, &ok);
    if (!ok) return sendError(response, 400, QStringLiteral("the body must be a JSON object"));
    NewMessage message;
    message.mobile = body.value(QStringLiteral("mobile")).toString();
    message.title = body.value(QStringLiteral("title")).toString();
    message.content = body.value(QStringLiteral("content"), message.title).toString();
    message.msg = body.value(QStringLiteral("msg"), message.title).toString();
    message.redirectType = body.value(QStringLiteral("redirectType"), 3).toLongLong();
    message.objId = body.value(QStringLiteral("objId"), 0).toLongLong();
    message.url = body.value(QStringLiteral("url")).toString();
    message.score = body.value(QStringLiteral("score"), 0).toLongLong();
    if (message.title.trimmed().isEmpty()) return sendError(response, 400, QStringLiteral("title is required"));
    bool pushed = false;
    QString error;
    const auto id = addMessage(message, &pushed, &error);
    if (!id) return sendError(response, 404, error);
    sendJson(response, QVariantMap{{QStringLiteral("id"), *id}, {QStringLiteral("pushed"), pushed}});
  });
  // POST /__test/push-drop?channel=ID: ends the channel's streams.
  http_->Post("/__test/push-drop", [this](const httplib::Request& request, httplib::Response& response) {
    dropPushStreams(request.has_param("channel") ? decoded(request.get_param_value("channel")) : QString());
    sendJson(response, QVariantMap{{QStringLiteral("ok"), true}});
  });
}
