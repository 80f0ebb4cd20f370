#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "core/config/Settings.h"
#include "server/AttemptLimits.h"
#include "server/AvatarCache.h"
#include "server/ServerClock.h"
#include "server/TestControl.h"

class HttpServer;
class PushHub;
class ServerStore;
class QTemporaryDir;
namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

// The stand-in interface server: HTTP on the loopback address, the command URL with the real
// request and reply envelopes, the avatar upload URL, activity pages and images, the push
// service's binding and event-stream endpoints (PushEndpoint.cpp), state in SQLite.
// Tests run it in-process on port 0; the interface-server program runs it in the foreground.
class InterfaceServer {
public:
  struct Options {
    QString host = QStringLiteral("127.0.0.1");
    // 0 picks a free port.
    int port = 0;
    // The SQLite file; empty makes a temporary one that goes with the server.
    QString databasePath;
    // Put each SMS code into the "SmsVcode" description (local runs only).
    bool revealCodes = false;
    // Test control: offer the /__test routes over HTTP and keep a log of the latest requests
    // (control().requests()). Without it no request is kept. Over HTTP each /__test request must
    // carry the run's secret in the "X-Test-Control" header, name this server in its Host header and
    // send its body as application/json.
    bool testControl = false;
    // Where start() writes the run's test control secret (an owner-only file); empty: a file in a
    // private folder of the server's own (testControlSecretPath()).
    QString testControlSecretFile;
    // The settings file with the envelope keys; empty uses the app's own (Settings::configPath()).
    QString configPath;
    // Settings given directly win over configPath.
    std::optional<Settings> settings;
    // Push streams open at most (one per channel). A stream of a channel that a session still going
    // reported takes the place of one of another channel; beyond, a stream is refused with 503
    // unless its source holds fewer than the busiest one (of its kind), whose oldest stream then
    // makes room (PushHub::Limits).
    int maxPushStreams = 256;
    // Push streams one source (an address) may hold open; beyond, its new stream is refused with
    // 503 (one of a reported channel takes the place of its source's oldest of another channel).
    int pushStreamsPerSource = 64;
    // Push streams of channels that serve no session going (none reported them, or the session
    // they were reported in ended) open at most, all sources together.
    int unreportedPushStreams = 128;
    // Push channels kept bound at most; a new device's bind makes room by forgetting the channel
    // used longest ago of those that serve nobody now and have no stream open, or is refused with
    // 503 when every channel is in use.
    int maxPushChannels = 1024;
    // A push stream ends in good order after this long; its client comes back with its last event.
    int pushStreamLifetimeSeconds = 30 * 60;
    // Requests answered at once at most (0: one fewer than the cores, at least eight); others wait.
    int workers = 0;
    // A request must arrive whole (headers and body) within this long of its first byte, or its
    // connection is closed; one arriving slowly holds no worker meanwhile.
    double requestArrivalSeconds = 10;
    // A request whose bytes stop coming for this long ends its connection before its deadline.
    int requestPauseSeconds = 5;
    // Connections one source (an address) may hold open at once; at the cap its new connection takes
    // the place of its connection that waited longest for a request, or is refused when all of
    // them are being answered (HttpServer). Generous: the app and the tests share the loopback address.
    int connectionsPerSource = 128;
    // Connections that may wait for a request at once (new, idle between requests, or with one
    // arriving), all sources together; beyond, the one that waited longest of the source with the
    // most waiting is closed (HttpServer).
    int waitingConnections = 256;
    // Each new user starts with a month of use (sign-ins, bean history, play records), as the
    // demo shows it; off, new users start fresh (most tests).
    bool userHistory = false;
  };

  explicit InterfaceServer(Options options);
  ~InterfaceServer();
  InterfaceServer(const InterfaceServer&) = delete;
  InterfaceServer& operator=(const InterfaceServer&) = delete;

  // Opens the database, binds the port and serves on a background thread. False with the reason in
  // *error when the settings, the database or the port cannot be had.
  bool start(QString* error = nullptr);
  // Stops serving and waits for the thread; safe to call twice.
  void stop();

  [[nodiscard]] int port() const { return port_; }
  // "http://127.0.0.1:PORT".
  [[nodiscard]] QString baseUrl() const;
  [[nodiscard]] const Settings& settings() const { return *settings_; }

  // --- Test control
  [[nodiscard]] TestControl& control() { return control_; }
  // The header /__test requests carry the secret in.
  static constexpr const char* kTestControlHeader = "X-Test-Control";
  // The run's random secret and the file that holds it; empty without test control.
  [[nodiscard]] const QString& testControlSecret() const { return testControlSecret_; }
  [[nodiscard]] const QString& testControlSecretPath() const { return testControlSecretPath_; }
  [[nodiscard]] std::optional<QString> lastSmsCode(const QString& mobile = QString()) const {
    return control_.lastSmsCode(mobile);
  }
  // Moves the server's clock forward (next day's sign-in, session expiry).
  void advanceClock(qint64 seconds) { clock_.advance(seconds); }
  // Runs f on the state under the server's lock (tests inspect or prepare data this way).
  void withStore(const std::function<void(ServerStore&)>& f);
  // Requests (or other callers) waiting for the state's lock now.
  [[nodiscard]] int stateLockWaiters() const { return stateMutex_.waiting(); }

  // --- The push service (PushEndpoint.cpp)
  // Sends a payload to a bound push channel; false (with the reason) for an unknown channel or a
  // payload that is not JSON-writable.
  bool sendPush(const QString& channelId, const QVariantMap& payload, QString* error = nullptr);
  // A message to one user, as the operator's console adds it: stored as an unread single message,
  // then pushed to the channel the user's app reported ("CustomerPushAccountPost") with the title
  // as alert text and the unread count as badge. The message's id; none (with the reason) for an
  // unknown user. A user without a channel that serves them (none reported, or the session it was
  // reported in has ended: ServerStore::pushChannelOf) gets the message without a push.
  struct NewMessage {
    QString mobile;
    QString title;
    QString content;
    QString msg;
    qint64 redirectType = 3;
    qint64 objId = 0;
    QString url;
    qint64 score = 0;
  };
  std::optional<qint64> addMessage(const NewMessage& message, bool* pushed = nullptr, QString* error = nullptr);
  // The push channel and push user id the user's app reported; empty texts before that.
  [[nodiscard]] std::pair<QString, QString> pushBinding(const QString& mobile);
  // Streams open on the channel now, and on all channels.
  [[nodiscard]] int pushStreams(const QString& channelId) const;
  [[nodiscard]] int pushStreams() const;
  // Streams open from the source ("127.0.0.1").
  [[nodiscard]] int pushStreamsFrom(const QString& source) const;
  // Channels the push service keeps payloads or numbers for (a bound on its memory).
  [[nodiscard]] size_t pushChannelsKept() const;
  // Ends the channel's open streams, as a dropped network would; their clients come back.
  void dropPushStreams(const QString& channelId);

  // Connections from the source ("127.0.0.1") open now, and those of them waiting for a request.
  [[nodiscard]] int openConnections(const QString& source) const;
  [[nodiscard]] int waitingConnections(const QString& source) const;
  // Requests waiting for a worker's place now.
  [[nodiscard]] int workerWaiters() const;

private:
  void installRoutes();
  void installTestRoutes();
  // The gate in front of every /__test route: secret, Host header and content type.
  bool admitTestRequest(const httplib::Request& request, httplib::Response& response) const;
  bool writeTestControlSecret(QString* error);
  void handleCommand(const httplib::Request& request, httplib::Response& response);
  void handleUpload(const httplib::Request& request, httplib::Response& response);
  void handleImage(const httplib::Request& request, httplib::Response& response, bool honourRange);
  void handleAvatar(const httplib::Request& request, httplib::Response& response);
  void handleStoreLookup(const httplib::Request& request, httplib::Response& response);
  void installPushRoutes();
  void installPushTestRoutes();
  void handlePushBind(const httplib::Request& request, httplib::Response& response);
  void handlePushStream(const httplib::Request& request, httplib::Response& response);
  // Under the state lock: room for one more bound channel; false when every channel is in use.
  bool makeRoomForChannel(ServerStore& store);
  // Whether a payload sent for the user may still go out on the channel.
  bool pushReaches(const QString& channelId, qint64 userId);

  Options options_;
  std::optional<Settings> settings_;
  ServerClock clock_;
  TestControl control_;
  // Sign-in tries per mobile number and per source.
  AttemptLimits attempts_;
  std::unique_ptr<QTemporaryDir> temporaryDir_;
  std::unique_ptr<QTemporaryDir> secretDir_;
  QString testControlSecret_;
  QString testControlSecretPath_;
  std::unique_ptr<ServerStore> store_;
  std::unique_ptr<PushHub> push_;
  std::unique_ptr<HttpServer> http_;
  std::thread thread_;
  // The lock of the state, counting those that wait for it (what tests look at to see that a
  // request takes no part in it).
  class StateLock {
  public:
    void lock() {
      ++waiting_;
      mutex_.lock();
      --waiting_;
    }
    void unlock() { mutex_.unlock(); }
    [[nodiscard]] int waiting() const { return waiting_; }

  private:
    std::mutex mutex_;
    std::atomic<int> waiting_{0};
  };
  // Serialises every use of the store: commands run one at a time against SQLite.
  StateLock stateMutex_;
  // The stored avatars as served, read outside the state lock.
  AvatarCache avatars_;
  int port_ = 0;
};
