#pragma once

// What the benchmarks that start the app (in their own process or in another) share: a stored
// session made against the stand-in server, as a second launch finds it, the environment of an
// app process started against that server, and the median of a series.
#include <QProcessEnvironment>
#include <QString>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "platform/foundation/RunLoop.h"
#include "server/InterfaceServer.h"

namespace flowbench {

// Points the server client at the server and signs the number in with an SMS code (the reply
// callbacks run on the request queue; the main queue runs meanwhile): the profile then holds a
// session of a user who is not new. False when a step fails or does not answer in time.
inline bool signIn(const InterfaceServer& server, const QString& mobile, double waitSeconds = 20);

// A stand-in server started on loopback with the number signed in on it (signIn); null when
// either failed (the server's reason in `error`).
inline std::unique_ptr<InterfaceServer> startSignedIn(const QString& mobile, QString* error) {
  auto server = std::make_unique<InterfaceServer>(InterfaceServer::Options{});
  if (!server->start(error)) return nullptr;
  if (!signIn(*server, mobile)) {
    if (error) *error = QStringLiteral("the sign-in of %1 failed").arg(mobile);
    return nullptr;
  }
  return server;
}

inline bool signIn(const InterfaceServer& server, const QString& mobile, double waitSeconds) {
  WebService& ws = WebService::sharedInstance();
  ws.setServerAddress(server.baseUrl());
  std::atomic<int> step{0};
  std::atomic<bool> failed{false};
  auto waitFor = [&](int wanted) {
    return kit::RunLoop::main().runUntil([&] { return step == wanted || failed; }, waitSeconds) && !failed;
  };
  ws.asyncGetVcode(
      mobile, 1, [&](const QVariant&) { step = 1; }, [&](const kit::Error&) { failed = true; });
  if (!waitFor(1)) return false;
  const std::optional<QString> code = server.lastSmsCode(mobile);
  if (!code) return false;
  UserProfile::sharedInstance().setMobile(mobile);
  ws.asyncLoginWithvcode(
      *code, QString(), [&](const LoginResponse&) { step = 2; }, [&](const kit::Error&) { failed = true; });
  if (!waitFor(2)) return false;
  UserProfile::sharedInstance().setIsNewUser(0);
  return true;
}

// The environment of an app process started against the server with the home folder given, its
// settings from the source tree, headless.
inline QProcessEnvironment appEnvironment(const QString& home, const QString& serverUrl) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("FLOWAPP_HOME"), home);
  environment.insert(QStringLiteral("FLOWAPP_SERVER"), serverUrl);
  environment.insert(QStringLiteral("FLOWAPP_CONFIG"), QStringLiteral(FLOW_SOURCE_DIR "/config/app.json"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return environment;
}

// The value that a share `q` (0 to 1) of the values lie below (nearest rank); 0 for none. The
// quartiles (0.25, 0.75) give a series' spread.
inline double quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  const auto rank = std::ptrdiff_t(std::clamp(q, 0.0, 1.0) * double(values.size() - 1) + 0.5);
  const auto at = values.begin() + rank;
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

// The middle value (the upper one of an even count); 0 for none.
inline double median(std::vector<double> values) { return quantile(std::move(values), 0.5); }

}  // namespace flowbench
