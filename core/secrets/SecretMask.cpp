#include "core/secrets/SecretMask.h"

#include <QRegularExpression>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Text.h"

namespace SecretMask {

bool isSecretKey(const QString& key) {
  return std::any_of(kSecretKeys.begin(), kSecretKeys.end(),
                     [&key](QLatin1String secret) { return key.compare(secret, Qt::CaseInsensitive) == 0; });
}

namespace {

// "name": "value", name=value, name: 'value' and the like, for every secret name (case ignored, not
// inside a longer name): the value is group 4, with its quotes.
QString secretValuePattern() {
  QStringList names;
  for (QLatin1String key : kSecretKeys) names << QRegularExpression::escape(QString(key));
  return QStringLiteral(
             R"((?<![A-Za-z0-9_])(["']?)(%1)\1(\s*[:=]\s*)("(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'|[^\s"'&,;}\])]+))")
      .arg(names.join(u'|'));
}

QString maskedSecretValues(const QString& text) {
  // Never destroyed: workers write masked lines until the process ends.
  static kit::NoDestructor<const QRegularExpression> secretValue(secretValuePattern(),
                                                                 QRegularExpression::CaseInsensitiveOption);
  const bool named = std::any_of(kSecretKeys.begin(), kSecretKeys.end(),
                                 [&text](QLatin1String key) { return text.contains(key, Qt::CaseInsensitive); });
  if (!named) return text;
  QString out;
  qsizetype copied = 0;
  for (auto it = secretValue->globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    const QString value = match.captured(4);
    const bool quoted = value.startsWith(u'"') || value.startsWith(u'\'');
    // An empty or absent value reveals nothing and stays as it is.
    if ((quoted && value.size() == 2) || value == QLatin1String("null")) continue;
    out += QStringView(text).mid(copied, match.capturedStart(4) - copied);
    out += quoted ? value.front() + kMasked + value.front() : kMasked;
    copied = match.capturedEnd(4);
  }
  if (copied == 0) return text;
  out += QStringView(text).mid(copied);
  return out;
}

}  // namespace

QString maskedText(const QString& text) {
  // SMS codes however the sentence puts them ("验证码:123456", "您的验证码是 123456", "验证码为 654321"):
  // the stand-in server puts the code into a reply's description and its SMS text for local runs.
  // Never destroyed: workers write masked lines until the process ends.
  static kit::NoDestructor<const QRegularExpression> smsCode(QStringLiteral("(验证码[^\\d\\n]{0,8}?)\\d+"));
  QString out = text;
  if (out.contains(u"验证码")) out.replace(*smsCode, QStringLiteral("\\1") + kMasked);
  return maskedSecretValues(out);
}

namespace {

QVariant maskedMember(const QString& key, const QVariant& value) {
  if (!isSecretKey(key)) return masked(value);
  // An absent secret stays visibly absent: that helps when reading a log and reveals nothing.
  if (!value.isValid() || value.isNull()) return value;
  return kMasked;
}

}  // namespace

QVariant masked(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QVariantMap: {
      QVariantMap map = value.toMap();
      for (auto it = map.begin(); it != map.end(); ++it) {
        it.value() = maskedMember(it.key(), it.value());
      }
      return map;
    }
    case QMetaType::QVariantHash: {
      QVariantHash hash = value.toHash();
      for (auto it = hash.begin(); it != hash.end(); ++it) {
        it.value() = maskedMember(it.key(), it.value());
      }
      return hash;
    }
    case QMetaType::QVariantList: {
      QVariantList list = value.toList();
      for (QVariant& item : list) item = masked(item);
      return list;
    }
    case QMetaType::QString: return maskedText(value.toString());
    default: return value;
  }
}

QString describeError(const kit::Error& error) {
  return kit::text::format(QStringLiteral("Error Domain=%@ Code=%ld \"%@\""), masked(error.domain), error.code,
                           maskedText(error.description));
}

}  // namespace SecretMask
