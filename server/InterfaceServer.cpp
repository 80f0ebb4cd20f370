#include "server/InterfaceServer.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <httplib.h>
#include <thread>

#include "platform/foundation/Paths.h"
#include "server/ActivityPages.h"
#include "server/HttpServer.h"
#include "server/MediaFactory.h"
#include "server/PushHub.h"
#include "server/ServerStore.h"

namespace {

void sendJson(httplib::Response& response, const QVariant& value) {
  const QJsonDocument document = value.typeId() == QMetaType::QVariantList
                                     ? QJsonDocument::fromVariant(value)
                                     : QJsonDocument(QJsonObject::fromVariantMap(value.toMap()));
  response.set_content(document.toJson(QJsonDocument::Compact).toStdString(), "application/json; charset=utf-8");
}

QString decoded(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Threads for connections beyond the push streams, the waiting connections and the workers.
constexpr size_t kSpareConnections = 64;

// An avatar's fetch waits this long at most for its picture to be read (for a place among the
// reads, or for the read of it under way); then it is answered "busy".
constexpr std::chrono::seconds kAvatarReadPatience{20};

}  // namespace

InterfaceServer::InterfaceServer(Options options) : options_(std::move(options)) {
  control_.setRecording(options_.testControl);
}

InterfaceServer::~InterfaceServer() { stop(); }

bool InterfaceServer::start(QString* error) {
  auto fail = [error](const QString& reason) {
    if (error) *error = reason;
    return false;
  };
  if (http_) return fail(QStringLiteral("already started"));

  if (options_.settings) {
    settings_ = options_.settings;
  } else {
    const QString path = options_.configPath.isEmpty() ? Settings::configPath() : options_.configPath;
    if (path.isEmpty()) return fail(QStringLiteral("no settings file found (set --config or FLOWAPP_CONFIG)"));
    QString reason;
    settings_ = Settings::fromFile(path, &reason);
    if (!settings_) return fail(QStringLiteral("settings %1: %2").arg(path, reason));
  }

  QString databasePath = options_.databasePath;
  if (databasePath.isEmpty()) {
    temporaryDir_ = std::make_unique<QTemporaryDir>();
    if (!temporaryDir_->isValid()) return fail(QStringLiteral("cannot make a temporary folder"));
    databasePath = QDir(temporaryDir_->path()).filePath(QStringLiteral("interface-server.db"));
  }
  try {
    store_ = std::make_unique<ServerStore>(databasePath, clock_);
    store_->setUserHistory(options_.userHistory);
  } catch (const std::exception& fault) {
    return fail(QString::fromUtf8(fault.what()));
  }

  // Clients keep the payload numbers they were told: on a kept database, numbering goes on.
  const qint64 lastPush =
      store_->db().scalar("SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'push_last_id'").value_or(0);
  push_ = std::make_unique<PushHub>(
      PushHub::Limits{options_.maxPushStreams, options_.pushStreamsPerSource, options_.unreportedPushStreams},
      lastPush + 1);
  const size_t workers = options_.workers > 0 ? size_t(options_.workers) : HttpServer::defaultWorkers();
  const size_t waiting = size_t(std::max(1, options_.waitingConnections));
  // A thread for each connection: the open push streams, the connections waiting for a request, as
  // many again as there are workers and then some, for requests that wait for a worker. Waiting
  // connections alone never fill them.
  const size_t threads = size_t(std::max(0, options_.maxPushStreams)) + waiting + workers + kSpareConnections;
  http_ = std::make_unique<HttpServer>(HttpServer::Limits{
      workers, options_.requestArrivalSeconds, size_t(std::max(1, options_.connectionsPerSource)), waiting, threads});
  http_->set_payload_max_length(16 * 1024 * 1024);
  http_->set_read_timeout(std::max(1, options_.requestPauseSeconds), 0);
  // Headers and body go out in separate writes; without this each reply waits for a delayed ACK.
  http_->set_tcp_nodelay(true);
  // Browsers keep idle connections open; a short keep-alive lets stop() return promptly.
  http_->set_keep_alive_timeout(1);
  installRoutes();
  installPushRoutes();
  if (options_.testControl) {
    testControlSecret_ = ServerStore::randomHex(32);
    http_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
      const bool testRoute = request.path == "/__test" || request.path.rfind("/__test/", 0) == 0;
      if (!testRoute || admitTestRequest(request, response)) return httplib::Server::HandlerResponse::Unhandled;
      return httplib::Server::HandlerResponse::Handled;
    });
    installTestRoutes();
    installPushTestRoutes();
  }

  const std::string host = options_.host.toStdString();
  if (options_.port == 0) {
    port_ = http_->bind_to_any_port(host);
    if (port_ <= 0) {
      http_.reset();
      return fail(QStringLiteral("cannot bind %1").arg(options_.host));
    }
  } else {
    if (!http_->bind_to_port(host, options_.port)) {
      http_.reset();
      return fail(QStringLiteral("cannot bind %1:%2").arg(options_.host, QString::number(options_.port)));
    }
    port_ = options_.port;
  }
  store_->setBaseUrl(baseUrl());
  if (options_.testControl && !writeTestControlSecret(error)) {
    http_.reset();
    return false;
  }
  // The socket already listens after binding: connections made before the thread runs wait in its backlog.
  thread_ = std::thread([server = http_.get()] { server->listenAfterBind(); });
  // stop() only reaches a loop that has begun running, so start() returns once it has.
  for (int i = 0; i < 5000 && !http_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void InterfaceServer::stop() {
  // Push streams wait on the hub: wake them first, or the HTTP workers could not be joined.
  if (push_) push_->shutdown();
  if (http_) http_->stop();
  if (thread_.joinable()) thread_.join();
  http_.reset();
}

bool InterfaceServer::writeTestControlSecret(QString* error) {
  QString path = options_.testControlSecretFile;
  if (path.isEmpty()) {
    secretDir_ = std::make_unique<QTemporaryDir>();
    if (!secretDir_->isValid()) {
      if (error) *error = QStringLiteral("cannot make a folder for the test control secret");
      return false;
    }
    QFile::setPermissions(secretDir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    path = QDir(secretDir_->path()).filePath(QStringLiteral("test-control.secret"));
  }
  QString why;
  if (!kit::Paths::writeAtomically(path, testControlSecret_.toLatin1() + '\n', &why)) {
    if (error) *error = QStringLiteral("cannot write the test control secret to %1: %2").arg(path, why);
    return false;
  }
  testControlSecretPath_ = path;
  return true;
}

bool InterfaceServer::admitTestRequest(const httplib::Request& request, httplib::Response& response) const {
  auto refuse = [&response](int status, const QString& reason) {
    sendJson(response, QVariantMap{{QStringLiteral("error"), reason}});
    response.status = status;
    return false;
  };
  // A page of another site that a browser sent here names its own host (DNS rebinding) or this one.
  const QString host = decoded(request.get_header_value("Host")).toLower();
  const QString port = QString::number(port_);
  const bool loopback = options_.host == QLatin1String("127.0.0.1");
  if (host != options_.host.toLower() + u':' + port && !(loopback && host == QStringLiteral("localhost:") + port)) {
    return refuse(403, QStringLiteral("test control answers requests for %1:%2 only").arg(options_.host, port));
  }
  const std::string given = request.get_header_value(kTestControlHeader);
  const QByteArray expected = testControlSecret_.toLatin1();
  // Compared in constant time: how long a refusal takes says nothing of the secret.
  unsigned difference = given.size() == size_t(expected.size()) ? 0u : 1u;
  for (size_t i = 0; i < given.size() && i < size_t(expected.size()); ++i) {
    difference |= unsigned(quint8(given[i]) ^ quint8(expected[qsizetype(i)]));
  }
  if (difference != 0) {
    return refuse(403, QStringLiteral("test control needs the run's secret in the %1 header")
                           .arg(QString::fromLatin1(kTestControlHeader)));
  }
  // Pages can send text and forms without asking first, never JSON.
  if (request.method == "POST" || request.method == "PUT" || request.method == "PATCH") {
    const QString type = decoded(request.get_header_value("Content-Type")).section(u';', 0, 0).trimmed().toLower();
    if (type != QLatin1String("application/json")) {
      return refuse(415, QStringLiteral("test control takes application/json only"));
    }
  }
  return true;
}

int InterfaceServer::openConnections(const QString& source) const {
  return http_ ? int(http_->connectionsFrom(source.toStdString())) : 0;
}

int InterfaceServer::waitingConnections(const QString& source) const {
  return http_ ? int(http_->waitingFrom(source.toStdString())) : 0;
}

int InterfaceServer::workerWaiters() const { return http_ ? http_->waitingForWorkers() : 0; }

QString InterfaceServer::baseUrl() const {
  return QStringLiteral("http://%1:%2").arg(options_.host, QString::number(port_));
}

void InterfaceServer::withStore(const std::function<void(ServerStore&)>& f) {
  std::lock_guard lock(stateMutex_);
  f(*store_);
}

void InterfaceServer::installRoutes() {
  http_->Post(
      "/share-interface/interface/spi.action",
      [this](const httplib::Request& request, httplib::Response& response) { handleCommand(request, response); });
  http_->Post(
      "/share-interface/interface/upload.action",
      [this](const httplib::Request& request, httplib::Response& response) { handleUpload(request, response); });
  http_->Get(R"(/images/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
    handleImage(request, response, true);
  });
  // The same pictures from a server that ignores Range, as some image hosts do.
  http_->Get(R"(/images-whole/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
    handleImage(request, response, false);
  });
  // Avatar reads are bounded by the avatars' own places (AvatarCache): fetches of pictures not kept,
  // however many, never keep commands from a worker.
  http_->GetOutsideWorkers(
      R"(/avatars/([0-9a-f]+)\.png)",
      [this](const httplib::Request& request, httplib::Response& response) { handleAvatar(request, response); });
  http_->Get("/lookup", [this](const httplib::Request& request, httplib::Response& response) {
    handleStoreLookup(request, response);
  });
  http_->Get(R"(/pages/(.+))", [](const httplib::Request& request, httplib::Response& response) {
    const auto html = ActivityPages::page(decoded(request.matches[1]));
    if (!html) {
      response.status = 404;
      response.set_content("<html><body>404</body></html>", "text/html; charset=utf-8");
      return;
    }
    response.set_content(html->toStdString(), "text/html; charset=utf-8");
  });
}

void InterfaceServer::handleImage(const httplib::Request& request, httplib::Response& response, bool honourRange) {
  const auto image = MediaFactory::imageNamed(decoded(request.matches[1]));
  if (!image) {
    response.status = 404;
    response.set_content("not found", "text/plain");
    return;
  }
  control_.noteMediaRequest(QString::fromStdString(request.path));
  // A slow image host, for tests: the override of "image/NAME" delays or holds the picture NAME,
  // that of "image" every picture.
  auto override = control_.takeOverride(QStringLiteral("image/") + decoded(request.matches[1]));
  if (!override) override = control_.takeOverride(QStringLiteral("image"));
  if (override) {
    if (override->delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(override->delayMs));
    if (override->hold) override->hold();
  }
  if (!honourRange) {
    // The HTTP library cuts any body to the requested range; forgetting the parsed range (the request
    // object is the library's own mutable one) makes this route answer with the whole picture.
    const_cast<httplib::Request&>(request).ranges.clear();
    response.status = 200;
  }
  response.set_content(image->bytes.toStdString(), image->mimeType.constData());
}

// The application store's look-up service: the app's own record for its store identifier, an
// empty result list for any other. Tests steer it with the override of the command word "lookup".
void InterfaceServer::handleStoreLookup(const httplib::Request& request, httplib::Response& response) {
  if (const auto override = control_.takeOverride(QStringLiteral("lookup"))) {
    if (override->delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(override->delayMs));
    if (override->hold) override->hold();
    response.status = override->httpStatus.value_or(200);
    response.set_content(override->httpBody.toStdString(), "text/javascript; charset=utf-8");
    return;
  }
  const QString id = request.has_param("id") ? decoded(request.get_param_value("id")) : QString();
  QVariantList results;
  if (!id.isEmpty() && id == settings_->appStoreId()) {
    const QString page = QStringLiteral("https://%1/cn/app/id%2?mt=8").arg(settings_->appStoreProductPageHost(), id);
    results << QVariantMap{
        {QStringLiteral("trackId"), id.toLongLong()},
        {QStringLiteral("artistName"), QStringLiteral("流量宝运营中心")},
        {QStringLiteral("description"), QStringLiteral("订购流量包、兑换智慧豆、使用流量券,分享赚取流量。")},
        {QStringLiteral("price"), 0.0},
        {QStringLiteral("releaseNotes"), QStringLiteral("1. 新增流量券转赠\n2. 修复已知问题")},
        {QStringLiteral("minimumOsVersion"), QStringLiteral("8.0")},
        {QStringLiteral("trackViewUrl"), page},
        {QStringLiteral("version"), QStringLiteral("4.2.0")},
    };
  }
  sendJson(response,
           QVariantMap{{QStringLiteral("resultCount"), results.size()}, {QStringLiteral("results"), results}});
}

void InterfaceServer::handleAvatar(const httplib::Request& request, httplib::Response& response) {
  const QString token = decoded(request.matches[1]);
  // Neither a picture kept in memory nor one read from the store takes the state lock: however
  // many fetch large pictures, kept or not, commands go on.
  const auto read = [&]() -> std::optional<QByteArray> {
    try {
      return store_->readAvatar(token, [this] {
        // Tests hold a read here, with its picture found.
        if (const auto hook = control_.takeOverride(QStringLiteral("avatar/read")); hook && hook->hold) hook->hold();
      });
    } catch (const std::exception& fault) {
      qWarning().noquote() << "avatar read failed:" << fault.what();
      return std::nullopt;
    }
  };
  const AvatarCache::Found found = avatars_.findOrRead(token, read, AvatarCache::Clock::now() + kAvatarReadPatience);
  if (found.busy) {
    response.status = 503;
    response.set_header("Retry-After", "5");
    response.set_content("busy", "text/plain");
    return;
  }
  const AvatarCache::Bytes png = found.bytes;
  if (!png || png->isEmpty()) {
    response.status = 404;
    response.set_content("not found", "text/plain");
    return;
  }
  // Written from the kept bytes, without a copy for each request.
  response.set_content_provider(size_t(png->size()), "image/png",
                                [png](size_t offset, size_t length, httplib::DataSink& sink) {
                                  const size_t size = size_t(png->size());
                                  if (offset >= size) return false;
                                  return sink.write(png->constData() + offset, std::min(length, size - offset));
                                });
}

void InterfaceServer::installTestRoutes() {
  http_->Get("/__test/requests", [this](const httplib::Request& request, httplib::Response& response) {
    const QString cmd = request.has_param("cmd") ? decoded(request.get_param_value("cmd")) : QString();
    QVariantList list;
    for (const auto& recorded : cmd.isEmpty() ? control_.requests() : control_.requests(cmd)) {
      list << TestControl::toMap(recorded);
    }
    sendJson(response, list);
  });
  http_->Delete("/__test/requests", [this](const httplib::Request&, httplib::Response& response) {
    control_.clearRequests();
    sendJson(response, QVariantMap{{QStringLiteral("ok"), true}});
  });
  http_->Post(R"(/__test/override/([A-Za-z0-9]+))", [this](const httplib::Request& request,
                                                           httplib::Response& response) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &parseError);
    if (!document.isObject()) {
      response.status = 400;
      sendJson(response, QVariantMap{{QStringLiteral("error"), QStringLiteral("the body must be a JSON object")}});
      return;
    }
    control_.setOverride(decoded(request.matches[1]), TestControl::overrideFromMap(document.object().toVariantMap()));
    sendJson(response, QVariantMap{{QStringLiteral("ok"), true}});
  });
  http_->Delete(R"(/__test/override/([A-Za-z0-9]+))",
                [this](const httplib::Request& request, httplib::Response& response) {
                  control_.clearOverride(decoded(request.matches[1]));
                  sendJson(response, QVariantMap{{QStringLiteral("ok"), true}});
                });
  http_->Delete("/__test/overrides", [this](const httplib::Request&, httplib::Response& response) {
    control_.clearOverrides();
    sendJson(response, QVariantMap{{QStringLiteral("ok"), true}});
  });
  http_->Get("/__test/sms-code", [this](const httplib::Request& request, httplib::Response& response) {
    const QString mobile = request.has_param("mobile") ? decoded(request.get_param_value("mobile")) : QString();
    const auto code = control_.lastSmsCode(mobile);
    if (!code) response.status = 404;
    sendJson(response, QVariantMap{{QStringLiteral("code"), code ? QVariant(*code) : QVariant()}});
  });
  http_->Post("/__test/clock", [this](const httplib::Request& request, httplib::Response& response) {
    bool ok = false;
    const qint64 seconds = decoded(request.get_param_value("advance")).toLongLong(&ok);
    if (!ok || seconds < 0) {
      response.status = 400;
      sendJson(response, QVariantMap{{QStringLiteral("error"), QStringLiteral("advance=<seconds> expected")}});
      return;
    }
    clock_.advance(seconds);
    sendJson(response, QVariantMap{{QStringLiteral("ok"), true}});
  });
  http_->Post("/__test/expire-sessions", [this](const httplib::Request&, httplib::Response& response) {
    withStore([](ServerStore& store) { store.expireAllSessions(); });
    sendJson(response, QVariantMap{{QStringLiteral("ok"), true}});
  });
}
