#pragma once

// Shared by the envelope tests: the test keys and the known answers that make-fixtures.sh computed
// with the openssl and md5sum tools.

#include <QFile>
#include <QHash>

#include <cstdlib>
#include <gtest/gtest.h>

#include "core/config/Settings.h"
#include "tests/support/TestHome.h"

namespace envelopetest {

inline QByteArray readFixture(const QString& name) {
  QFile file(flowtest::fixturePath(QStringLiteral("envelope/") + name));
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "missing fixture " << name.toStdString();
    return QByteArray();
  }
  return file.readAll();
}

// The test keys of tests/fixtures/envelope/keys.json (not the app's keys).
inline const Settings& testSettings() {
  static const Settings settings = [] {
    QString error;
    auto loaded = Settings::fromFile(flowtest::fixturePath(QStringLiteral("envelope/keys.json")), &error);
    if (!loaded) {
      ADD_FAILURE() << error.toStdString();
      std::abort();
    }
    return *loaded;
  }();
  return settings;
}

// name=value lines of expected.txt.
inline QByteArray expected(const char* name) {
  static const QHash<QByteArray, QByteArray> values = [] {
    QHash<QByteArray, QByteArray> map;
    for (const QByteArray& line : readFixture(QStringLiteral("expected.txt")).split('\n')) {
      const qsizetype eq = line.indexOf('=');
      if (!line.startsWith('#') && eq > 0) {
        map.insert(line.left(eq), line.mid(eq + 1));
      }
    }
    return map;
  }();
  const auto it = values.constFind(QByteArray(name));
  if (it == values.constEnd()) {
    ADD_FAILURE() << "expected.txt has no " << name;
    return QByteArray();
  }
  return *it;
}

inline QByteArray fixtureToken() { return expected("token"); }

}  // namespace envelopetest
