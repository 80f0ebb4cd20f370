/*
 * Implements CommonUtil's identifier, text, pattern, digest, date and storage operations on the
 * platform layer and OpenSSL. Pattern tests compile the built-in table once, with one extra entry
 * that serves every out-of-range type. Digests hash the UTF-8 bytes cut at the first NUL. The
 * relative-date operations set the format of the one shared date formatter before each use, so
 * later users of sharedDateFormmater find the last format set. The device identifier is read, made
 * and saved under one lock, and user-default writes are synchronized at once.
 */
#include "core/util/CommonUtil.h"

#include <QUuid>

#include <array>
#include <cmath>
#include <mutex>
#include <openssl/evp.h>

#include "core/util/KestrunKeyChainUtil.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// The 32 built-in patterns of strMatches, exactly as stored.
const std::array<const char*, 32> kPatterns = {
    "[\\u4e00-\\u9fa5]{1,10}",
    "[^\\x00-\\xff]",
    "^\\s*$",
    "\\n\\s*\\r",
    "<(\\S*?)[^>]*>.*?</\\1>|<.*? />",
    "^\\s*|\\s*$",
    "\\w+([-+.]\\w+)*@\\w+([-.]\\w+)*\\.\\w+([-.]\\w+)*",
    "[a-zA-z]+://[^\\s]*",
    "^[a-zA-Z][a-zA-Z0-9_]{4,15}$",
    "\\d{3}-\\d{8}|\\d{4}-\\d{7}",
    "^[1]+\\d{10}",
    "(^(\\d{3,4})?\\d{7,8})$|(^[1]+\\d{10})",
    "[1-9][0-9]{4,15}",
    "[1-9]\\d{5}(?!\\d)",
    "\\d{15}|\\d{18}",
    "\\d+\\.\\d+\\.\\d+\\.\\d+",
    "^[1-9]\\d*$",
    "^-[1-9]\\d*$",
    "^-?[1-9]\\d*$",
    "^[1-9]\\d*|0$",
    "^-[1-9]\\d*|0$",
    "^[1-9]\\d*\\.\\d*|0\\.\\d*[1-9]\\d*$",
    "^-([1-9]\\d*\\.\\d*|0\\.\\d*[1-9]\\d*)$",
    "^-?([1-9]\\d*\\.\\d*|0\\.\\d*[1-9]\\d*|0?\\.0+|0)$",
    "^[1-9]\\d*\\.\\d*|0\\.\\d*[1-9]\\d*|0?\\.0+|0$",
    "^(-([1-9]\\d*\\.\\d*|0\\.\\d*[1-9]\\d*))|0?\\.0+|0$",
    "^[A-Za-z]+$",
    "^[A-Z]+$",
    "^[a-z]+$",
    "^[A-Za-z0-9]+$",
    "^\\w+$",
    "^[a-zA-Z0-9]{2}[a-zA-Z0-9]{1,5}$",
};

// Compiled once: the patterns are fixed and the test runs on every number the user types.
const kit::Regex& compiledPattern(long type) {
  // The lambda runs once, under the language's thread-safe initialization of statics. NoDestructor
  // keeps the list alive past exit for late callers.
  static kit::NoDestructor<const std::vector<kit::Regex>> compiled([] {
    std::vector<kit::Regex> list;
    for (const char* pattern : kPatterns) list.emplace_back(QString::fromUtf8(pattern));
    // This entry sits at index 32, just past the table.
    list.emplace_back(QString());  // the empty pattern of every other type
    return list;
  }());
  // A negative type converts to a huge unsigned value, so -1 falls to index 32 just as 40 does.
  const auto index = static_cast<unsigned long>(type);
  return (*compiled)[index < kPatterns.size() ? index : kPatterns.size()];
}

// The UTF-8 bytes up to the first NUL, as a C string would hand them over.
QByteArray cStringBytes(const QString& text) {
  QByteArray bytes = text.toUtf8();
  const qsizetype nul = bytes.indexOf('\0');
  // For example, "ab\0c" is hashed as "ab".
  if (nul >= 0) bytes.truncate(nul);
  return bytes;
}

QString digestHex(const EVP_MD* kind, const QString& text) {
  const QByteArray bytes = cStringBytes(text);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // On failure the result is the empty text, never a partial digest.
  if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, kind, nullptr) != 1) return {};
  // MD5 gives 16 bytes, so 32 hex characters; SHA-1 gives 20 bytes, so 40.
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

QString removingAll(QString text, const QStringList& keys) {
  for (const QString& key : keys) {
    // Empty keys are skipped. Removals run in list order, so an earlier removal can form a later
    // key: "a-b" with keys {"-", "ab"} becomes "ab", then "".
    if (!key.isEmpty()) text.remove(key, Qt::CaseSensitive);
  }
  return text;
}

}  // namespace

// ---- Device identifier ----

QString CommonUtil::gen_uuid() {
  // The unbraced form has 36 characters with 4 hyphens. Uppercasing and then removing the hyphens
  // leaves the 32 digits.
  return formatString(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), {QStringLiteral("-")});
}

QString CommonUtil::getGUIDFromKeychain() {
  // Request workers read this at the same time; without the lock two first readers could each
  // make and send a different identifier, and only the last one saved would stay.
  static std::mutex readMakeSave;
  std::lock_guard lock(readMakeSave);
  // The keychain call sets this flag; stored is then not to be trusted as absent.
  bool unreadable = false;
  const QVariant stored = KestrunKeyChainUtil::getGUIDFromKeyChain(&unreadable);
  if (!stringIsEmpty(stored)) {
    return stored.toString();
  }
  if (unreadable) {
    // The stored identifier may be there still: this run uses one of its own and saves nothing,
    // so that the next run that reads the keychain goes on with the stored one.
    static const QString forThisRun = gen_uuid();
    return forThisRun;
  }
  const QString guid = gen_uuid();
  KestrunKeyChainUtil::saveguid(guid);
  return guid;
}

// ---- Text ----

bool CommonUtil::stringIsEmpty(const QVariant& value) {
  // A variant holding bytes or a number counts as empty, and so does an invalid one.
  return value.typeId() != QMetaType::QString || kit::text::trimWhitespaceAndNewlines(value.toString()).isEmpty();
}

QString CommonUtil::trimString(const QString& text) { return kit::text::trimWhitespace(text); }

bool CommonUtil::isContainsubStr(const QString& sub, const QString& text) {
  // A literal search never finds the empty text.
  return !sub.isEmpty() && text.contains(sub, Qt::CaseSensitive);
}

QString CommonUtil::formatString(const QString& text, const QStringList& keys) {
  // The text converts to a variant here, so whitespace-only input gives "" before any removal.
  if (stringIsEmpty(text)) return QStringLiteral("");
  return trimString(removingAll(text, keys));
}

QString CommonUtil::formatPhoneNum(const QString& text, const QStringList& keys) const {
  // Without the emptiness test, a whitespace-only text still ends as "" after trimming.
  return kit::text::trimWhitespaceAndNewlines(removingAll(text, keys));
}

std::optional<QString> CommonUtil::markPhoneNumWithStar(const QVariant& text) {
  if (stringIsEmpty(text)) return std::nullopt;
  QString marked = text.toString();
  // Characters 4 to 7; a shorter text has those of them it holds starred.
  for (qsizetype i = 3; i < 7 && i < marked.size(); ++i) marked[i] = u'*';
  return marked;
}

int CommonUtil::statWordsCount(const QString& text) {
  int blank = 0;
  int narrow = 0;
  int wide = 0;
  for (const QChar unit : text) {
    const char16_t c = unit.unicode();
    // Blanks are kept apart so that a text of only spaces and tabs returns 0 below.
    if (c == u' ' || c == u'\t') {
      ++blank;
    } else if (c <= 127) {
      ++narrow;
    } else {
      ++wide;
    }
  }
  if (narrow == 0 && wide == 0) return 0;
  // "ab 你" gives narrow 2, blank 1, wide 1: 1 + ceil(3 / 2) = 3.
  return wide + int(std::ceil(float(narrow + blank) / 2.0f));
}

bool CommonUtil::strMatches(const QVariant& text, long type) {
  // Non-text values are rejected before any pattern, including the empty one.
  if (text.typeId() != QMetaType::QString) return false;
  return compiledPattern(type).fullMatch(text.toString());
}

QString CommonUtil::patternForType(long type) {
  const auto index = static_cast<unsigned long>(type);
  // The same unsigned conversion sends negative types to "".
  return index < kPatterns.size() ? QString::fromUtf8(kPatterns[index]) : QString();
}

QString CommonUtil::md5(const QString& text) { return digestHex(EVP_md5(), text); }

QString CommonUtil::sha1(const QString& text) { return digestHex(EVP_sha1(), text); }

// ---- Dates ----

kit::DateFormatter& CommonUtil::sharedDateFormmater() {
  static kit::NoDestructor<kit::DateFormatter> formatter(QStringLiteral("yyyy-MM-dd HH:mm:ss"));  // any thread
  return *formatter;
}

std::optional<QString> CommonUtil::descriptionMonth(const QString& month) {
  static const QStringList names = {
      QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"),   QStringLiteral("四月"),
      QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"),   QStringLiteral("八月"),
      QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月"),
  };
  for (int i = 0; i < names.size(); ++i) {
    // Only the zero-padded forms "01".."12" match, so "1" gives none.
    if (month == QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'))) return names[i];
  }
  return std::nullopt;
}

namespace {

// Seconds from now to the date: negative for dates in the past.
double intervalSinceNow(const QDateTime& date, const std::optional<QDateTime>& now) {
  // A given now makes the result depend only on the arguments.
  const QDateTime reference = now.value_or(QDateTime::currentDateTime());
  // A date one hour before the reference gives -3600.
  return double(reference.msecsTo(date)) / 1000.0;
}

}  // namespace

std::optional<QString> CommonUtil::descriptionFromDate(const std::optional<QDateTime>& date,
                                                       const std::optional<QDateTime>& now) {
  if (!date) return std::nullopt;
  const double interval = intervalSinceNow(*date, now);
  // Future dates also land here, since their interval is positive.
  if (interval > -60) return QStringLiteral("刚刚");
  // For example, -150 seconds gives floor(2.5) = 2, so "2分钟前".
  if (interval > -3600) return QStringLiteral("%1分钟前").arg(int(std::floor(-interval / 60)));
  if (interval > -86400) return QStringLiteral("%1小时前").arg(int(std::floor(-interval / 3600)));
  kit::DateFormatter& formatter = sharedDateFormmater();
  // The format stays set on the shared formatter after this call returns.
  formatter.setDateFormat(QStringLiteral("MM-dd HH:mm"));
  return formatter.stringFromDate(*date);
}

std::optional<QString> CommonUtil::descriptionFromTime(const std::optional<QDateTime>& date,
                                                       const std::optional<QDateTime>& now) {
  if (!date) return std::nullopt;
  const double interval = intervalSinceNow(*date, now);
  if (interval > -60) return QStringLiteral("刚刚");
  // From 30 minutes back the text switches to the day forms below, instead of the hour form of
  // descriptionFromDate.
  if (interval > -1800) return QStringLiteral("%1分钟前").arg(int(std::floor(-interval / 60)));
  // Whole 24-hour periods back from the reference time, not calendar days.
  const auto periods = static_cast<long long>(interval / -86400);
  QString format;
  switch (periods) {
    case 0: format = QStringLiteral("今天 HH:mm"); break;
    case 1: format = QStringLiteral("昨天 HH:mm"); break;
    case 2: format = QStringLiteral("前天 HH:mm"); break;
    default: format = QStringLiteral("MM-dd HH:mm"); break;
  }
  kit::DateFormatter& formatter = sharedDateFormmater();
  // As in descriptionFromDate, this format stays set for later users of the formatter.
  formatter.setDateFormat(format);
  return formatter.stringFromDate(*date);
}

// ---- Storage ----

QByteArray CommonUtil::archiverDataFromObject(const QVariant& object) {
  // An object the property list cannot encode gives empty bytes.
  return kit::PropertyList::toBinary(object).value_or(QByteArray());
}

QVariant CommonUtil::objectFromArchiverData(const QByteArray& data) {
  // Data that does not parse gives an invalid variant, which stringIsEmpty treats as empty.
  return kit::PropertyList::fromData(data).value_or(QVariant());
}

void CommonUtil::setString(const QVariant& value, const QString& key) {
  kit::UserDefaults::standard().setObject(value, key);
  // Synchronizing right away makes the value reach storage without waiting for a later save.
  kit::UserDefaults::standard().synchronize();
}

std::optional<QString> CommonUtil::stringFromUserDefaultsWithKey(const QString& key) {
  const QVariant stored = kit::UserDefaults::standard().objectForKey(key);
  // A stored number or other non-text value also gives none.
  if (stringIsEmpty(stored)) return std::nullopt;
  return stored.toString();
}
