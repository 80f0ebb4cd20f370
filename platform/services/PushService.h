#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/Error.h"

namespace kit {

class PushStream;

// The push-notification service as the app's push code sees it on this platform: the app
// registers with its API key, hands over the device token, and binds, which gets it a channel id
// and a user id from the service; once the app connects (when it knows the channel serves its
// user), one long-lived HTTP connection to the service's push endpoint brings the payloads sent to
// that channel, reconnecting with back-off when it drops (a refusal ends it: the app hears of it
// and binds again), and each payload reaches
// RemoteNotifications as a received push (on the main queue),
// once: a payload whose event id was handed over already (one of the channel's latest kRememberedPushIds,
// for as long as the process runs) is not handed over again, and none is handed over once the
// binding it came on has been given up (unbindChannel). Any thread.
//
// The service speaks JSON over HTTP: POST <address>/push/bind with {"apiKey", "deviceToken"
// (hex), "mode"} answers {"channelId", "userId", "appId", "streamToken"} and, optionally,
// "lastEventId" (the number of the newest payload sent to the channel so far); GET
// <address>/push/stream?channel=<id> with "Authorization: Bearer <streamToken>" is the event
// stream whose "push" events carry the payloads as JSON.
class PushService {
public:
  static inline const QString kErrorDomain = QStringLiteral("kit.push");
  // Failures of our own; an HTTP status from the service is its own code.
  enum ErrorCode : long {
    NotRegistered = 1,
    NoDeviceToken = 2,
    BadReply = 3,
    Transport = 4,
    NoAddress = 5,
    // The binding was given up (unbindChannel) while the bind was on its way.
    Unbound = 6
  };
  using BindCompletion = std::function<void(const std::optional<Error>& error)>;
  using PayloadHandler = std::function<void(const QVariantMap& payload)>;
  // What became of the connection that connect() opened: the service answered with the stream, or
  // refused it for good (it does not know the channel, or not with this credential: it forgot the
  // channel, and only a new bind gets one it knows).
  enum class ChannelEvent { Opened, Refused };
  using ChannelListener = std::function<void(ChannelEvent event)>;

  static PushService& shared();

  // --- Set-up ---
  // Where the service answers ("http://127.0.0.1:8081"); read at each bind.
  void setServiceAddress(const QString& address);
  [[nodiscard]] QString serviceAddress() const;
  // The app's registration: its API key, the push mode (1: production) and debug output (each
  // payload logged). The launch options are the app's own business.
  void registerChannel(const QVariantMap& launchOptions, const QString& apiKey, int pushMode, bool debug);
  [[nodiscard]] bool isRegistered() const;
  // The app no longer takes pushes (the user switched them off): the connection closes at once,
  // a bind under way opens none, and binds fail as unregistered until registerChannel again.
  void unregisterChannel();
  void registerDeviceToken(const QByteArray& deviceToken);
  [[nodiscard]] QByteArray deviceToken() const;

  // --- Binding ---
  // Asks the service for this device's channel on a worker; the completion runs there, with no
  // error once channelId(), userId() and appId() hold the binding. It opens no connection: what the
  // channel carries is whoever the service last heard it belongs to, so the app connects once it
  // has told its own server so (connect). A connection open already stays as it is. Without a
  // registration it fails at once; before the device token has come it waits for it (the platform
  // hands the token over a moment after launch).
  void bindChannel(BindCompletion completion);
  // Opens the connection of the binding to `channelId`, the one bound last (or keeps the one open
  // to it with the same credential, or moves the one open to it). False, with nothing opened, when
  // the binding is another one or none (given up, or never made) or the service was stopped. The
  // first connection after unbindChannel starts after the bind's "lastEventId": what waited for the
  // channel then was sent for the user who signed out. Any thread; the connection is made on the
  // stream's own thread. `listener` hears, on the main queue, what becomes of this connection (of
  // the one kept, in place of the listener given before) for as long as it is the binding's; not
  // once the binding was given up, the service stopped or another connect took its place.
  bool connect(const QString& channelId, ChannelListener listener = {});
  [[nodiscard]] QString channelId() const;
  [[nodiscard]] QString userId() const;
  [[nodiscard]] QString appId() const;
  // The user the binding was for has gone (signed out): the connection closes at once, and
  // nothing that came on it reaches the app any more, also a payload read just now or waiting
  // for the main queue. A bind under way fails (Unbound) and opens no connection; the ids are
  // forgotten. The registration stays: the next bind opens the connection again.
  void unbindChannel();

  // --- The connection ---
  [[nodiscard]] bool isConnected() const;
  // Connections opened since the last connect that started one.
  [[nodiscard]] int connectionCount() const;
  // The pause before reconnecting after `failures` failures in a row: 0.25 s, doubling, at most 30 s
  // (the stream waits a random part of up to half less; PushStream).
  [[nodiscard]] static double backoffSeconds(int failures);
  // Payloads handed to the main queue and not yet taken, at most; beyond, a payload is dropped.
  static constexpr int kMaxPendingDeliveries = 64;
  // The ids of the channel's latest payloads handed over that are remembered (not handed over again).
  static constexpr size_t kRememberedPushIds = 256;
  // Closes the connection (the app is quitting); the next connect opens it again.
  void disconnect();
  // Where payloads go, on the main queue; by default RemoteNotifications' receiveRemoteNotification.
  void setPayloadHandlerForTesting(PayloadHandler handler);

  // Waits for binds under way, then closes the connection and forgets registration, token, binding
  // and handler (tests).
  void resetForTesting();

  PushService(const PushService&) = delete;
  PushService& operator=(const PushService&) = delete;
  ~PushService();

private:
  struct Key {};

public:
  explicit PushService(Key);

private:
  struct Binding {
    // The service that gave it, which its connection goes to.
    QString address;
    QString channelId, userId, appId;
    QByteArray streamToken;
    // The newest payload's number when the service answered; empty when it did not say.
    QString lastEventId;
  };
  void bindNow(const BindCompletion& completion, quint64 generation);
  // A payload from the stream of the binding of `generation`.
  void deliver(quint64 generation, const QString& channel, const QString& id, const QByteArray& data);
  // What became of the stream numbered `stream` of the binding of `generation`, for its listener.
  void tell(quint64 generation, quint64 stream, ChannelEvent event);

  // The ids of the latest payloads handed to the app, for one channel (the one bound last).
  struct Delivered {
    QString channel;
    std::deque<QString> ids;
    [[nodiscard]] bool contains(const QString& id) const;
    void add(const QString& id);
  };

  mutable std::mutex mutex_;
  // Held while a stream is set up or taken down (never mutex_ while a stream stops).
  std::mutex streamMutex_;
  // Shared with the deliveries queued on the main queue, which may outlive a reset (under mutex_).
  std::shared_ptr<std::atomic<int>> pendingDeliveries_ = std::make_shared<std::atomic<int>>(0);
  std::atomic<bool> droppedDeliveries_{false};
  QString address_;
  QString apiKey_;
  int pushMode_ = 0;
  bool debug_ = false;
  bool registered_ = false;
  QByteArray deviceToken_;
  Binding binding_;
  // Counts the bindings given up (unbindChannel, a reset): binds, streams and payloads carry the
  // one they began under and end where it is no longer the current one.
  quint64 generation_ = 0;
  // Set by unbindChannel until a connection starts: that one starts after its bind's lastEventId.
  bool startAfterBind_ = false;
  Delivered delivered_;
  PayloadHandler handler_;
  std::shared_ptr<PushStream> stream_;
  // Counts the streams made: the listener hears only of the one in stream_.
  quint64 streamNumber_ = 0;
  ChannelListener listener_;
  int bindsUnderWay_ = 0;
  std::vector<BindCompletion> waitingForToken_;
  std::condition_variable bindsDone_;
};

}  // namespace kit
