#include "shell/MessageStatus.h"

#include <QVariant>
#include <QVariantList>

#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

namespace MessageStatus {

namespace {

QString padded(const QString& digits) {
  // Read as a 32-bit decimal number (leading digits only, saturating), written "%04d".
  return QString::asprintf("%04d", kit::text::intValue(digits));
}

}  // namespace

QString toBinary(qint64 n) {
  // The test for 0 and 1 looks at the bits without the sign, so a negative status takes the
  // second way, whose texts read as 0.
  const quint64 bits = quint64(n);
  if (bits == 0 || bits == 1) return padded(QString::number(n));
  const qint64 half = n / 2;
  return padded(toBinary(half) + QString::number(n - 2 * half));
}

bool isReadOnServer(qint64 status) { return toBinary(status).mid(3) == QLatin1String("1"); }

bool isUnreadOnServer(qint64 status) { return toBinary(status).mid(3) == QLatin1String("0"); }

bool beansClaimed(qint64 status) { return kit::text::intValue(toBinary(status).mid(2, 1)) == 1; }

QString idText(qint64 id) { return QString::number(id); }

QStringList savedList(const QString& key) {
  QStringList list;
  for (const QVariant& entry : kit::UserDefaults::standard().arrayForKey(key)) list << entry.toString();
  return list;
}

void saveList(const QString& key, const QStringList& list) {
  QVariantList values;
  for (const QString& entry : list) values << entry;
  kit::UserDefaults::standard().setObject(values, key);
}

}  // namespace MessageStatus
