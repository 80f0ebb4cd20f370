#include <QStringList>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/foundation/Json.h"

// The writer half of Json.h.
namespace kit::json {
namespace {

constexpr int kMaxWriteDepth = 512;

class Writer {
public:
  explicit Writer(Style style) : pretty_(style == Style::Pretty) {}

  bool write(const QVariant& value, int depth) {
    if (depth > kMaxWriteDepth) {
      return fail(QStringLiteral("nesting deeper than %1 levels").arg(kMaxWriteDepth));
    }
    const int type = value.typeId();
    switch (type) {
      case QMetaType::UnknownType:
      case QMetaType::Nullptr: out_ += "null"; return true;
      case QMetaType::Bool: out_ += value.toBool() ? "true" : "false"; return true;
      case QMetaType::QString: string(value.toString()); return true;
      case QMetaType::QChar: string(QString(value.toChar())); return true;
      case QMetaType::Int:
      case QMetaType::Long:
      case QMetaType::LongLong:
      case QMetaType::Short:
      case QMetaType::SChar:
      case QMetaType::Char: out_ += QByteArray::number(value.toLongLong()); return true;
      case QMetaType::UInt:
      case QMetaType::ULong:
      case QMetaType::ULongLong:
      case QMetaType::UShort:
      case QMetaType::UChar: out_ += QByteArray::number(value.toULongLong()); return true;
      case QMetaType::Double:
      case QMetaType::Float: return real(value.toDouble());
      case QMetaType::QVariantList:
      case QMetaType::QStringList: return list(value.toList(), depth);
      case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QList<std::pair<QString, QVariant>> members;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
          members.append({it.key(), it.value()});
        }
        return object(members, depth);
      }
      case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        QStringList keys = hash.keys();
        keys.sort();
        QList<std::pair<QString, QVariant>> members;
        for (const QString& key : keys) {
          members.append({key, hash.value(key)});
        }
        return object(members, depth);
      }
      default:
        return fail(
            QStringLiteral("a value of type %1 cannot be written as JSON").arg(QString::fromLatin1(value.typeName())));
    }
  }

  [[nodiscard]] const QByteArray& output() const { return out_; }
  [[nodiscard]] const QString& message() const { return message_; }

private:
  bool fail(const QString& what) {
    if (message_.isEmpty()) {
      message_ = QStringLiteral("JSON cannot be written: %1").arg(what);
    }
    return false;
  }

  void newline(int depth) {
    if (pretty_) {
      out_ += '\n';
      out_ += QByteArray(2 * depth, ' ');
    }
  }

  bool real(double v) {
    if (!std::isfinite(v)) {
      return fail(QStringLiteral("a number that is not finite"));
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    out_.append(text.data(), static_cast<qsizetype>(text.size()));
    // A whole number keeps a fraction so that it reads back as a real, not an integer; that also
    // keeps the sign of -0.0.
    if (text.find_first_of(".e") == std::string_view::npos) {
      out_ += ".0";
    }
    return true;
  }

  void string(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (QChar c : text) {
      const char16_t u = c.unicode();
      switch (u) {
        case u'"': escaped += QStringLiteral("\\\""); break;
        case u'\\': escaped += QStringLiteral("\\\\"); break;
        case u'\n': escaped += QStringLiteral("\\n"); break;
        case u'\r': escaped += QStringLiteral("\\r"); break;
        case u'\t': escaped += QStringLiteral("\\t"); break;
        case u'\b': escaped += QStringLiteral("\\b"); break;
        case u'\f': escaped += QStringLiteral("\\f"); break;
        default:
          if (u < 0x20) {
            escaped += QStringLiteral("\\u%1").arg(static_cast<unsigned>(u), 4, 16, QChar(u'0'));
          } else {
            escaped += c;
          }
      }
    }
    out_ += '"';
    out_ += escaped.toUtf8();
    out_ += '"';
  }

  bool list(const QVariantList& items, int depth) {
    if (items.isEmpty()) {
      out_ += "[]";
      return true;
    }
    out_ += '[';
    for (qsizetype i = 0; i < items.size(); ++i) {
      if (i > 0) out_ += ',';
      newline(depth + 1);
      if (!write(items[i], depth + 1)) return false;
    }
    newline(depth);
    out_ += ']';
    return true;
  }

  bool object(const QList<std::pair<QString, QVariant>>& members, int depth) {
    if (members.isEmpty()) {
      out_ += "{}";
      return true;
    }
    out_ += '{';
    for (qsizetype i = 0; i < members.size(); ++i) {
      if (i > 0) out_ += ',';
      newline(depth + 1);
      string(members[i].first);
      out_ += pretty_ ? " : " : ":";
      if (!write(members[i].second, depth + 1)) return false;
    }
    newline(depth);
    out_ += '}';
    return true;
  }

  bool pretty_;
  QByteArray out_;
  QString message_;
};

}  // namespace

std::optional<QByteArray> write(const QVariant& value, Style style, Error* error) {
  Writer writer(style);
  if (!writer.write(value, 0)) {
    if (error != nullptr) {
      *error = Error(kErrorDomain, kWriteError, writer.message());
    }
    return std::nullopt;
  }
  return writer.output();
}

std::optional<QString> writeText(const QVariant& value, Style style, Error* error) {
  std::optional<QByteArray> bytes = write(value, style, error);
  if (!bytes) {
    return std::nullopt;
  }
  return QString::fromUtf8(*bytes);
}

}  // namespace kit::json
