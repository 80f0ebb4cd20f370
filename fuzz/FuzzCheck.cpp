/*
 * Backs the fuzz harnesses' checks: a process-wide input name that fail prints before aborting,
 * and a recursive, kind-by-kind comparison of variant trees that records the path to the first
 * difference. It also provides describe, which turns values into short printable text for those
 * messages, and Input's cursor over the fuzzer's bytes, which hands out parts from the front and
 * clamps every read to what is left.
 */
#include "fuzz/FuzzCheck.h"

#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

namespace {

// A function-local static, built on first use; it stays empty until a replay sets a name.
QString& inputName() {
  static QString name;
  return name;
}

}  // namespace

void setInputName(const QString& name) { inputName() = name; }

void fail(const char* file, int line, const char* condition, const QString& detail) {
  std::fprintf(stderr, "\n%s:%d: check failed: %s\n  %s\n", file, line, condition, qPrintable(detail));
  if (!inputName().isEmpty()) {
    std::fprintf(stderr, "  input: %s\n", qPrintable(inputName()));
  }
  std::fflush(stderr);
  // std::abort does not flush output streams, so the message is flushed first.
  std::abort();
}

bool sameValue(const QVariant& a, const QVariant& b, QString* where) {
  auto differ = [where](const QString& why) {
    if (where) *where = why;
    return false;
  };
  // A kind mismatch stops the comparison at once, so an integer never equals a real of the same
  // value.
  if (a.typeId() != b.typeId()) {
    return differ(
        QStringLiteral("kind %1 against %2").arg(QString::fromLatin1(a.typeName()), QString::fromLatin1(b.typeName())));
  }
  switch (a.typeId()) {
    case QMetaType::QVariantMap: {
      const QVariantMap x = a.toMap();
      const QVariantMap y = b.toMap();
      // QVariantMap keeps its keys sorted, so equal key lists mean the same set of keys. A nested
      // difference adds to the path, e.g. ".a: [2]: 1 against 2".
      if (x.keys() != y.keys()) return differ(QStringLiteral("keys differ"));
      for (auto it = x.cbegin(); it != x.cend(); ++it) {
        QString inner;
        if (!sameValue(it.value(), y.value(it.key()), &inner)) {
          return differ(QStringLiteral(".%1: %2").arg(it.key(), inner));
        }
      }
      return true;
    }
    case QMetaType::QVariantList: {
      const QVariantList x = a.toList();
      const QVariantList y = b.toList();
      if (x.size() != y.size()) return differ(QStringLiteral("%1 against %2 elements").arg(x.size()).arg(y.size()));
      for (qsizetype i = 0; i < x.size(); ++i) {
        QString inner;
        if (!sameValue(x[i], y[i], &inner)) return differ(QStringLiteral("[%1]: %2").arg(i).arg(inner));
      }
      return true;
    }
    case QMetaType::Double: {
      const double x = a.toDouble();
      const double y = b.toDouble();
      if (std::isnan(x) && std::isnan(y)) return true;  // a NaN's sign and payload carry nothing
      // Comparing the bytes tells -0.0 from 0.0, which == would call equal.
      if (std::memcmp(&x, &y, sizeof x) != 0) return differ(QStringLiteral("%1 against %2").arg(x).arg(y));
      return true;
    }
    default:
      // Every other kind relies on QVariant's own equality.
      if (a != b) return differ(QStringLiteral("%1 against %2").arg(describe(a), describe(b)));
      return true;
  }
}

QString describe(const QVariant& value) {
  QString text;
  switch (value.typeId()) {
    case QMetaType::QString: {
      const QString s = value.toString();
      text = QStringLiteral("\"");
      for (const QChar c : s.left(60)) {
        text += c.unicode() < 0x20 || c.unicode() >= 0x7F ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'))
                                                          : QString(c);
      }
      text += QStringLiteral("\"");
      break;
    }
    case QMetaType::QByteArray:
      // Only the first 40 bytes are shown, in hex.
      text = QStringLiteral("data %1").arg(QString::fromLatin1(value.toByteArray().left(40).toHex()));
      break;
    default: text = QStringLiteral("%1 %2").arg(QString::fromLatin1(value.typeName()), value.toString().left(60));
  }
  return text;
}

uint8_t Input::byte() { return at_ < size_ ? data_[at_++] : 0; }

QByteArray Input::bytes(size_t count) {
  // The count is clamped to what is left: with 3 bytes left, bytes(10) returns 3 and the cursor
  // reaches the end.
  const size_t n = count < left() ? count : left();
  QByteArray out(reinterpret_cast<const char*>(data_ + at_), static_cast<qsizetype>(n));
  at_ += n;
  return out;
}

QByteArray Input::rest() { return bytes(left()); }

}  // namespace fuzz
