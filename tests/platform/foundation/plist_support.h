#pragma once

// Shared by the property-list tests: a comparison of value trees that tells kinds apart.

#include <QString>
#include <QVariant>

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace plisttest {

// Compares kind by kind, so that an integer read back as a real or a text as data is caught;
// reals compare by their bits, so NaN equals NaN and -0.0 differs from 0.0.
inline void expectSameTree(const QVariant& actual, const QVariant& expected, const QString& path = {}) {
  ASSERT_EQ(actual.typeId(), expected.typeId()) << "at " << path.toStdString();
  if (expected.typeId() == QMetaType::QVariantMap) {
    const QVariantMap a = actual.toMap();
    const QVariantMap e = expected.toMap();
    ASSERT_EQ(a.keys(), e.keys()) << "at " << path.toStdString();
    for (auto it = e.cbegin(); it != e.cend(); ++it) {
      expectSameTree(a.value(it.key()), it.value(), path + "." + it.key());
    }
  } else if (expected.typeId() == QMetaType::QVariantList) {
    const QVariantList a = actual.toList();
    const QVariantList e = expected.toList();
    ASSERT_EQ(a.size(), e.size()) << "at " << path.toStdString();
    for (qsizetype i = 0; i < e.size(); ++i) {
      expectSameTree(a[i], e[i], path + QStringLiteral("[%1]").arg(i));
    }
  } else if (expected.typeId() == QMetaType::Double) {
    const double a = actual.toDouble();
    const double e = expected.toDouble();
    EXPECT_EQ(std::memcmp(&a, &e, sizeof a), 0) << "at " << path.toStdString() << ": " << a << " vs " << e;
  } else {
    EXPECT_EQ(actual, expected) << "at " << path.toStdString();
  }
}

}  // namespace plisttest
