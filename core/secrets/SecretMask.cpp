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

QString maskedText(const QString& text) {
  // The stand-in server can put the SMS code into a reply's description for local runs.
  // Never destroyed: workers write masked lines until the process ends.
  static kit::NoDestructor<const QRegularExpression> smsCode(QStringLiteral("(验证码\\s*[:：]?\\s*)\\d+"));
  if (!text.contains(u"验证码")) return text;
  QString out = text;
  out.replace(*smsCode, QStringLiteral("\\1") + kMasked);
  return out;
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
