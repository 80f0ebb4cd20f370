#include "platform/services/PushService.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Url.h"
#include "platform/services/PushStream.h"
#include "platform/services/RemoteNotifications.h"

namespace kit {

namespace {

constexpr double kFirstPause = 0.25;
constexpr double kLongestPause = 30;
constexpr long kBindTimeoutSeconds = 20;
constexpr qsizetype kMaxReplyBytes = 64 * 1024;

QString textOf(const QVariantMap& map, const char* key) {
  const QVariant value = map.value(QString::fromLatin1(key));
  return value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
}

}  // namespace

PushService& PushService::shared() {
  static NoDestructor<PushService> service(Key{});  // its stream must not be torn down after the toolkit
  return *service;
}

PushService::PushService(Key) {}
PushService::~PushService() = default;

double PushService::backoffSeconds(int failures) {
  if (failures <= 1) return kFirstPause;
  const double pause = kFirstPause * std::pow(2.0, std::min(failures - 1, 16));
  return std::min(pause, kLongestPause);
}

void PushService::setServiceAddress(const QString& address) {
  std::lock_guard lock(mutex_);
  address_ = address;
  while (address_.endsWith(u'/')) address_.chop(1);
}

QString PushService::serviceAddress() const {
  std::lock_guard lock(mutex_);
  return address_;
}

void PushService::registerChannel(const QVariantMap& launchOptions, const QString& apiKey, int pushMode, bool debug) {
  std::lock_guard lock(mutex_);
  apiKey_ = apiKey;
  pushMode_ = pushMode;
  debug_ = debug;
  registered_ = !apiKey.isEmpty();
}

bool PushService::isRegistered() const {
  std::lock_guard lock(mutex_);
  return registered_;
}

void PushService::unregisterChannel() {
  std::shared_ptr<PushStream> old;
  std::vector<BindCompletion> waiting;
  {
    std::lock_guard lock(mutex_);
    registered_ = false;
    waiting.swap(waitingForToken_);
    old = std::move(stream_);
  }
  if (old) old->stop();
  for (auto& completion : waiting) {
    if (completion) completion(Error(kErrorDomain, NotRegistered, QStringLiteral("the push service was stopped")));
  }
}

void PushService::unbindChannel() {
  // As disconnect(): a stream being set up is either in place to be stopped here or sees the new
  // generation and does not start.
  std::lock_guard setUp(streamMutex_);
  std::shared_ptr<PushStream> old;
  std::vector<BindCompletion> waiting;
  {
    std::lock_guard lock(mutex_);
    ++generation_;
    startAfterBind_ = true;
    binding_ = {};
    listener_ = {};
    waiting.swap(waitingForToken_);
    old = std::move(stream_);
  }
  // Once stopped, the stream hands over nothing more; what it handed over before carries the old
  // generation and is dropped.
  if (old) old->stop();
  for (auto& completion : waiting) {
    if (completion) completion(Error(kErrorDomain, Unbound, QStringLiteral("the binding was given up")));
  }
}

void PushService::registerDeviceToken(const QByteArray& deviceToken) {
  std::vector<BindCompletion> waiting;
  {
    std::lock_guard lock(mutex_);
    deviceToken_ = deviceToken;
    if (!deviceToken.isEmpty()) waiting.swap(waitingForToken_);
  }
  for (auto& completion : waiting) bindChannel(std::move(completion));
}

QByteArray PushService::deviceToken() const {
  std::lock_guard lock(mutex_);
  return deviceToken_;
}

QString PushService::channelId() const {
  std::lock_guard lock(mutex_);
  return binding_.channelId;
}

QString PushService::userId() const {
  std::lock_guard lock(mutex_);
  return binding_.userId;
}

QString PushService::appId() const {
  std::lock_guard lock(mutex_);
  return binding_.appId;
}

bool PushService::isConnected() const {
  std::lock_guard lock(mutex_);
  return stream_ && stream_->isConnected();
}

int PushService::connectionCount() const {
  std::lock_guard lock(mutex_);
  return stream_ ? stream_->connectionCount() : 0;
}

void PushService::setPayloadHandlerForTesting(PayloadHandler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void PushService::bindChannel(BindCompletion completion) {
  quint64 generation = 0;
  {
    std::lock_guard lock(mutex_);
    if (registered_ && deviceToken_.isEmpty()) {
      waitingForToken_.push_back(std::move(completion));
      return;
    }
    ++bindsUnderWay_;
    generation = generation_;
  }
  globalQueue().async([this, generation, completion = std::move(completion)] {
    bindNow(completion, generation);
    std::lock_guard lock(mutex_);
    --bindsUnderWay_;
    bindsDone_.notify_all();
  });
}

void PushService::bindNow(const BindCompletion& completion, quint64 generation) {
  auto finish = [&completion](const std::optional<Error>& error) {
    if (completion) completion(error);
  };
  const auto givenUp = [] {
    return Error(kErrorDomain, Unbound, QStringLiteral("the binding was given up meanwhile"));
  };
  QString address, apiKey;
  QByteArray token;
  int mode = 0;
  {
    std::lock_guard lock(mutex_);
    if (!registered_) {
      finish(Error(kErrorDomain, NotRegistered, QStringLiteral("the push service was not started")));
      return;
    }
    address = address_;
    apiKey = apiKey_;
    token = deviceToken_;
    mode = pushMode_;
  }
  if (token.isEmpty()) {
    finish(Error(kErrorDomain, NoDeviceToken, QStringLiteral("no device token yet")));
    return;
  }
  if (address.isEmpty()) {
    finish(Error(kErrorDomain, NoAddress, QStringLiteral("no push service address")));
    return;
  }
  const QVariantMap request{{QStringLiteral("apiKey"), apiKey},
                            {QStringLiteral("deviceToken"), QString::fromLatin1(token.toHex())},
                            {QStringLiteral("mode"), mode}};
  HttpClient::Options options;
  options.timeoutSeconds = kBindTimeoutSeconds;
  options.maxBodyBytes = kMaxReplyBytes;
  Error error;
  const auto reply = HttpClient::post(address + QStringLiteral("/push/bind"), json::write(request).value_or("{}"),
                                      "application/json", options, &error);
  if (!reply) {
    finish(Error(kErrorDomain, Transport, QStringLiteral("push service: %1").arg(error.description)));
    return;
  }
  const QVariantMap answer = json::parse(reply->body).toMap();
  if (reply->status != 200) {
    const QString reason = textOf(answer, "error");
    finish(Error(kErrorDomain, reply->status,
                 reason.isEmpty() ? QStringLiteral("the push service answered HTTP %1").arg(reply->status) : reason));
    return;
  }
  Binding binding;
  binding.address = address;
  binding.channelId = textOf(answer, "channelId");
  binding.userId = textOf(answer, "userId");
  binding.appId = textOf(answer, "appId");
  binding.streamToken = textOf(answer, "streamToken").toUtf8();
  // The ids travel into a property list and a query: anything but plain ids is refused.
  static const auto plain = [](const QString& id) {
    return std::all_of(id.begin(), id.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'-' || c == u'_'; });
  };
  if (!plain(binding.channelId) || !plain(binding.userId) || !plain(binding.appId)) {
    finish(Error(kErrorDomain, BadReply, QStringLiteral("the push service gave an id that is not plain text")));
    return;
  }
  // A number, or nothing (another service may not say); it travels in a header line.
  const QVariant last = answer.value(QStringLiteral("lastEventId"));
  if (last.isValid() && !last.isNull()) {
    const bool number = last.typeId() == QMetaType::LongLong || last.typeId() == QMetaType::Int;
    const qlonglong value = number ? last.toLongLong() : -1;
    if (value < 0) {
      finish(
          Error(kErrorDomain, BadReply, QStringLiteral("the push service gave a last event id that is not a number")));
      return;
    }
    binding.lastEventId = QString::number(value);
  }
  // The token travels in the stream request's header line.
  if (!HttpClient::isSafeHeaderLine(binding.streamToken)) {
    finish(Error(kErrorDomain, BadReply, QStringLiteral("the push service gave a token that holds a line break")));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (generation != generation_) {
      finish(givenUp());
      return;
    }
    binding_ = binding;
  }
  finish(std::nullopt);
}

bool PushService::connect(const QString& channelId, ChannelListener listener) {
  // One stream at a time is set up, so that two connects in quick succession make one connection.
  // The stream being replaced stops outside mutex_: its thread may be waiting for mutex_ in
  // deliver().
  std::lock_guard setUp(streamMutex_);
  Binding binding;
  quint64 generation = 0;
  QString url;
  std::shared_ptr<PushStream> old;
  {
    std::lock_guard lock(mutex_);
    if (!registered_ || channelId.isEmpty() || binding_.channelId != channelId) return false;
    binding = binding_;
    generation = generation_;
    url = binding.address + QStringLiteral("/push/stream?channel=") + url::percentEncode(binding.channelId);
    // The same channel with the same credential: the running connection serves on (it is of this
    // generation: unbindChannel takes the stream away).
    if (stream_ && !stream_->hasEnded() && stream_->url() == url && stream_->bearerToken() == binding.streamToken) {
      listener_ = std::move(listener);
      return true;
    }
    old = std::move(stream_);
  }
  if (old) old->stop();
  quint64 number = 0;
  {
    std::lock_guard lock(mutex_);
    number = ++streamNumber_;
  }
  PushStream::Callbacks callbacks;
  callbacks.connected = [this, generation, number] { tell(generation, number, ChannelEvent::Opened); };
  callbacks.event = [this, generation, channel = binding.channelId](const ServerSentEvents::Event& event) {
    if (event.type == QLatin1String("push")) {
      deliver(generation, channel, event.ownId ? event.id : QString(), event.data);
    }
  };
  callbacks.failed = [this, generation, number](const Error& error, bool fatal, double retryInSeconds) {
    // Told before the line is logged: whoever reads "giving up" finds the listener's turn queued.
    if (fatal) tell(generation, number, ChannelEvent::Refused);
    log(QStringLiteral("push service: %1 (%2)")
            .arg(error.description,
                 fatal ? QStringLiteral("giving up") : QStringLiteral("again in %1 s").arg(retryInSeconds, 0, 'f', 3)));
  };
  auto stream = std::make_shared<PushStream>(url, binding.streamToken, std::move(callbacks), &backoffSeconds);
  {
    std::lock_guard lock(mutex_);
    // Stopped meanwhile (unregisterChannel does not wait for streamMutex_): no connection.
    if (!registered_ || generation != generation_) return false;
    if (startAfterBind_) stream->resumeAfter(binding.lastEventId);
    startAfterBind_ = false;
    stream_ = stream;
    listener_ = std::move(listener);
  }
  stream->start();
  return true;
}

void PushService::tell(quint64 generation, quint64 stream, ChannelEvent event) {
  // On the stream's thread, which the listener's owner may be waiting for (it stops the stream
  // under its own lock): the listener runs later, on the main queue, if the stream is still the
  // binding's then.
  const auto current = [this, generation, stream] {
    return generation == generation_ && stream == streamNumber_ && stream_ != nullptr;
  };
  {
    std::lock_guard lock(mutex_);
    if (!current() || !listener_) return;
  }
  mainQueue().async([this, current, event] {
    ChannelListener listener;
    {
      std::lock_guard lock(mutex_);
      if (!current()) return;
      listener = listener_;
    }
    if (listener) listener(event);
  });
}

bool PushService::Delivered::contains(const QString& id) const {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void PushService::Delivered::add(const QString& id) {
  ids.push_back(id);
  while (ids.size() > kRememberedPushIds) ids.pop_front();
}

void PushService::deliver(quint64 generation, const QString& channel, const QString& id, const QByteArray& data) {
  Error error;
  const QVariant payload = json::parse(data, &error);
  if (payload.typeId() != QMetaType::QVariantMap) {
    log(QStringLiteral("push service: a payload that is not a JSON object was dropped"));
    return;
  }
  PayloadHandler handler;
  bool debug = false;
  std::shared_ptr<std::atomic<int>> pending;
  {
    std::lock_guard lock(mutex_);
    // Read while the binding was given up, before its stream stopped.
    if (generation != generation_) return;
    if (delivered_.channel != channel) delivered_ = Delivered{channel, {}};
    // Heard already: a server that sends it again (one that ignores the resume point, or a new
    // connection's) must not show it to the user twice.
    if (!id.isEmpty()) {
      if (delivered_.contains(id)) return;
      delivered_.add(id);
    }
    handler = handler_;
    debug = debug_;
    pending = pendingDeliveries_;
  }
  // A stream faster than the main queue must not pile payloads up there without end.
  if (pending->fetch_add(1) >= kMaxPendingDeliveries) {
    pending->fetch_sub(1);
    if (!droppedDeliveries_.exchange(true)) {
      log(QStringLiteral("push service: payloads come faster than the app takes them; the excess is dropped"));
    }
    return;
  }
  if (debug) log(QStringLiteral("push service: payload %1").arg(QString::fromUtf8(data)));
  mainQueue().async([this, generation, handler, map = payload.toMap(), pending] {
    pending->fetch_sub(1);
    {
      // The binding was given up while the payload waited for the main queue.
      std::lock_guard lock(mutex_);
      if (generation != generation_) return;
    }
    if (handler) {
      handler(map);
    } else {
      RemoteNotifications::shared().receiveRemoteNotification(map);
    }
  });
}

void PushService::disconnect() {
  std::lock_guard setUp(streamMutex_);
  std::shared_ptr<PushStream> old;
  {
    std::lock_guard lock(mutex_);
    old = std::move(stream_);
  }
  if (old) old->stop();
}

void PushService::resetForTesting() {
  std::shared_ptr<PushStream> old;
  std::vector<BindCompletion> waiting;
  {
    std::unique_lock lock(mutex_);
    bindsDone_.wait_for(lock, std::chrono::seconds(30), [this] { return bindsUnderWay_ == 0; });
    waiting.swap(waitingForToken_);
    old = std::move(stream_);
    // Deliveries a test discarded never count down: the next test starts from none.
    pendingDeliveries_ = std::make_shared<std::atomic<int>>(0);
    droppedDeliveries_ = false;
    address_.clear();
    apiKey_.clear();
    pushMode_ = 0;
    debug_ = false;
    registered_ = false;
    deviceToken_.clear();
    binding_ = {};
    // What a test left on the main queue reaches no later test.
    ++generation_;
    startAfterBind_ = false;
    delivered_ = {};
    handler_ = {};
    listener_ = {};
  }
  if (old) old->stop();
  for (auto& completion : waiting) {
    if (completion) completion(Error(kErrorDomain, NoDeviceToken, QStringLiteral("no device token came")));
  }
}

}  // namespace kit
