/*
 * Turns a QVariant tree into UTF-8 JSON bytes. Writer::write() dispatches on the value's type and
 * recurses through list() and object(), appending everything to one growing buffer. string() and
 * appendUtf8() produce escaped text, real() produces the number form, and newline() adds
 * indentation only in the pretty style. The first failure stores a message and stops the walk. The
 * free write() then drops the partial buffer and turns the message into an Error.
 */
#include <QStringList>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/foundation/Json.h"

// The writer half of Json.h.
namespace kit::json {
namespace {

// Counts values along a path. The top value has depth 0 and each list element or member value adds
// one, so a value 513 levels below the top fails.
constexpr int kMaxWriteDepth = 512;

class Writer {
public:
  explicit Writer(Style style) : pretty_(style == Style::Pretty) {}

  bool write(const QVariant& value, int depth) {
    if (depth > kMaxWriteDepth) {
      return fail(QStringLiteral("nesting deeper than %1 levels").arg(kMaxWriteDepth));
    }
    // An invalid QVariant has UnknownType and is written as null, like std::nullptr_t. A
    // QStringList goes through toList() and comes out as a list of strings. Unsigned types have
    // their own cases, so a large unsigned value keeps its digits instead of turning negative.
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
        // Read in place: a copy of the members would cost an allocation each.
        const auto* map = static_cast<const QVariantMap*>(value.constData());
        return object(map->size(), map->cbegin(), depth);
      }
      // A hash has no order, so its keys are sorted and the pairs copied, which gives the same
      // member order on every run. A QVariantMap is already ordered by key.
      case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        QStringList keys = hash.keys();
        keys.sort();
        QList<std::pair<QString, QVariant>> members;
        for (const QString& key : keys) {
          members.append({key, hash.value(key)});
        }
        return object(members.size(), members.cbegin(), depth);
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
      out_.append(2 * depth, ' ');
    }
  }

  // to_chars with no format gives the shortest text that reads back to the same double. Examples:
  // 1.0 gives "1" and then "1.0"; 0.5 stays "0.5"; 1e21 gives "1e+21", which already has an
  // exponent and gets no suffix.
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
    out_ += '"';
    const char16_t* run = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = run + text.size();
    for (const char16_t* p = run; p < end; ++p) {
      const char16_t u = *p;
      if (u >= 0x20 && u != u'"' && u != u'\\') continue;
      // The text before the character as it stands, then the character escaped.
      appendUtf8(QStringView(run, p));
      run = p + 1;
      switch (u) {
        case u'"': out_ += "\\\""; break;
        case u'\\': out_ += "\\\\"; break;
        case u'\n': out_ += "\\n"; break;
        case u'\r': out_ += "\\r"; break;
        case u'\t': out_ += "\\t"; break;
        case u'\b': out_ += "\\b"; break;
        case u'\f': out_ += "\\f"; break;
        default: {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(u));
          out_ += escape;
        }
      }
    }
    appendUtf8(QStringView(run, end));
    out_ += '"';
  }

  // Text as UTF-8. Keys and most values are ASCII: those are copied byte for byte, without the
  // temporary array of a conversion.
  void appendUtf8(QStringView text) {
    // A single unit at 0x80 or above sends the whole run through toUtf8(), which also joins
    // surrogate pairs. Otherwise each unit is already its own byte.
    for (const QChar c : text) {
      if (c.unicode() >= 0x80) {
        out_ += text.toUtf8();
        return;
      }
    }
    const qsizetype at = out_.size();
    out_.resize(at + text.size());
    char* o = out_.data() + at;
    for (const QChar c : text) *o++ = static_cast<char>(c.unicode());
  }

  // Commas come before the line break, so in the pretty style [1,2] at depth 0 is written on four
  // lines: "[", "  1,", "  2", "]". An empty list stays "[]" in both styles.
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

  // The members from `it` on, as (key, value) pairs of a map or of a list of pairs.
  template <typename Iterator>
  bool object(qsizetype count, Iterator it, int depth) {
    if (count == 0) {
      out_ += "{}";
      return true;
    }
    // In the pretty style, {"a":1} becomes three lines with  "a" : 1 indented in the middle. An
    // empty object stays "{}" in both styles.
    out_ += '{';
    for (qsizetype i = 0; i < count; ++i, ++it) {
      if (i > 0) out_ += ',';
      newline(depth + 1);
      string(keyOf(it));
      out_ += pretty_ ? " : " : ":";
      if (!write(valueOf(it), depth + 1)) return false;
    }
    newline(depth);
    out_ += '}';
    return true;
  }

  // These overloads, chosen by iterator type, let object() serve both the map read in place and
  // the sorted pair list built for a hash.
  static const QString& keyOf(QVariantMap::const_iterator it) { return it.key(); }
  static const QVariant& valueOf(QVariantMap::const_iterator it) { return it.value(); }
  static const QString& keyOf(QList<std::pair<QString, QVariant>>::const_iterator it) { return it->first; }
  static const QVariant& valueOf(QList<std::pair<QString, QVariant>>::const_iterator it) { return it->second; }

  bool pretty_;
  QByteArray out_;
  QString message_;
};

}  // namespace

// On failure nothing is returned, not even the part already written, and error may be null.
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

// Fails in exactly the cases where write() fails, and passes the same error through.
std::optional<QString> writeText(const QVariant& value, Style style, Error* error) {
  std::optional<QByteArray> bytes = write(value, style, error);
  if (!bytes) {
    return std::nullopt;
  }
  return QString::fromUtf8(*bytes);
}

}  // namespace kit::json
