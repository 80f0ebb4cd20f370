#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <optional>

#include "core/config/Settings.h"
#include "core/crypto/EnvelopeCipher.h"
#include "server/InterfaceServer.h"
#include "server/ServerStore.h"

namespace servertest {

// A reply read back the way the app's client reads it.
struct Reply {
  int httpStatus = 0;
  QByteArray body;          // as received
  bool deciphered = false;  // the body opened as plain JSON or as an envelope
  QVariantMap json;         // the reply object, when deciphered and JSON

  [[nodiscard]] int code() const { return json.value(QStringLiteral("respCode")).toInt(); }
  [[nodiscard]] QString desc() const { return json.value(QStringLiteral("respDesc")).toString(); }
  [[nodiscard]] QVariant data() const { return json.value(QStringLiteral("data")); }
  [[nodiscard]] QVariantMap map() const { return data().toMap(); }
  [[nodiscard]] qint64 score() const { return json.value(QStringLiteral("respScore")).toLongLong(); }
  [[nodiscard]] qint64 msgCount() const { return json.value(QStringLiteral("msgCount")).toLongLong(); }
};

// The settings every server test shares: the app's own configuration file.
inline const Settings& testSettings() {
  static const Settings settings = [] {
    QString error;
    auto loaded = Settings::fromFile(QStringLiteral(FLOW_SOURCE_DIR "/config/app.json"), &error);
    if (!loaded) throw std::runtime_error(error.toStdString());
    return *loaded;
  }();
  return settings;
}

// The 13 common parameters the app sends with every command.
inline QVariantMap commonParams(const std::optional<QString>& token, const QString& mobile) {
  return QVariantMap{
      {QStringLiteral("appVersion"), 410},
      {QStringLiteral("osVersion"), QStringLiteral("8.0")},
      {QStringLiteral("clientType"), 4},
      {QStringLiteral("phoneModel"), QStringLiteral("iPhone")},
      {QStringLiteral("accessToken"), token ? *token : QStringLiteral("000000000")},
      {QStringLiteral("pageNo"), 1},
      {QStringLiteral("pageSize"), 10},
      {QStringLiteral("mobile"), mobile},
      {QStringLiteral("ismi"), QString()},
      {QStringLiteral("imei"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF")},
      {QStringLiteral("deviceId"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF")},
      {QStringLiteral("channelCode"), 0},
      {QStringLiteral("networkType"), 1},
  };
}

// A server on a free loopback port with its own temporary database, and a client that speaks the
// envelopes as the app does.
class ServerFixture : public ::testing::Test {
protected:
  void SetUp() override { startServer(); }
  void TearDown() override {
    if (server) server->stop();
  }

  void startServer(InterfaceServer::Options options = {}) {
    options.settings = testSettings();
    server = std::make_unique<InterfaceServer>(options);
    QString error;
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
  }
  // A new server with test control, whose log keeps the requests it receives.
  void restartWithTestControl() {
    server->stop();
    InterfaceServer::Options options;
    options.testControl = true;
    startServer(options);
  }

  [[nodiscard]] httplib::Client client() const {
    httplib::Client http("127.0.0.1", server->port());
    // Generous: on a loaded machine a large body or a slow command can take many seconds, and a
    // request given up on here reads as the server's fault.
    http.set_connection_timeout(60, 0);
    http.set_read_timeout(60, 0);
    http.set_write_timeout(60, 0);
    return http;
  }
  // A client whose requests carry the run's test control secret, read from the file the server wrote.
  [[nodiscard]] httplib::Client testClient() const {
    httplib::Client http = client();
    QFile file(server->testControlSecretPath());
    const QByteArray secret = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    http.set_default_headers({{InterfaceServer::kTestControlHeader, secret.toStdString()}});
    return http;
  }

  // Posts a raw body to the command URL and reads the reply with the given token.
  Reply postRaw(const QByteArray& body, const std::optional<QString>& token) {
    auto http = client();
    const auto result = http.Post("/share-interface/interface/spi.action", body.toStdString(), "text/xml");
    Reply reply;
    if (!result) return reply;
    reply.httpStatus = result->status;
    reply.body = QByteArray::fromStdString(result->body);
    std::optional<QByteArray> tokenBytes;
    if (token) tokenBytes = token->toUtf8();
    const auto plain = decryptReplyText(tokenBytes, reply.body, testSettings().envelope());
    if (!plain) return reply;
    reply.deciphered = true;
    const QJsonDocument document = QJsonDocument::fromJson(*plain);
    if (document.isObject()) reply.json = document.object().toVariantMap();
    return reply;
  }

  // The request envelope of a parameter set, as the app makes it.
  static QByteArray envelope(const QVariantMap& params, const std::optional<QString>& token, int position = 0) {
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(params)).toJson(QJsonDocument::Indented);
    std::optional<QByteArray> tokenBytes;
    if (token) tokenBytes = token->toUtf8();
    QString error;
    const auto made = composeRequestEnvelope(tokenBytes, json, position, 410, testSettings(), &error);
    if (!made) throw std::runtime_error(error.toStdString());
    return made->text;
  }

  // One command with the common parameters, the command word and the caller's parameters.
  Reply call(const QString& cmd, const QVariantMap& params = {}, std::optional<QString> token = std::nullopt,
             const QString& mobile = QString()) {
    if (!token) token = token_;
    QVariantMap merged = commonParams(token, mobile.isEmpty() ? mobile_ : mobile);
    merged.insert(QStringLiteral("cmd"), cmd);
    for (auto it = params.begin(); it != params.end(); ++it) merged.insert(it.key(), it.value());
    return postRaw(envelope(merged, token, position_++ % 32), token);
  }

  // Signs a number in by SMS code and keeps its token for later calls; the "Authc" reply is returned.
  Reply signIn(const QString& mobile) {
    token_.reset();
    mobile_ = mobile;
    const Reply sms =
        call(QStringLiteral("SmsVcode"), {{QStringLiteral("mobile"), mobile}, {QStringLiteral("sendNum"), 1}});
    EXPECT_EQ(sms.code(), 0) << sms.desc().toStdString();
    const auto code = server->lastSmsCode(mobile);
    EXPECT_TRUE(code.has_value());
    const Reply login = call(QStringLiteral("Authc"), {{QStringLiteral("vcode"), code.value_or(QString())},
                                                       {QStringLiteral("secret"), QString()}});
    EXPECT_EQ(login.code(), 0) << login.desc().toStdString();
    token_ = login.map().value(QStringLiteral("accessToken")).toString();
    return login;
  }

  // The signed-in user's bean balance as the server keeps it.
  qint64 beansOf(const QString& mobile) {
    qint64 beans = -1;
    server->withStore([&](ServerStore& store) {
      if (auto user = store.userByMobile(mobile)) beans = user->score;
    });
    return beans;
  }

  std::unique_ptr<InterfaceServer> server;
  std::optional<QString> token_;
  QString mobile_;
  int position_ = 0;
};

}  // namespace servertest
