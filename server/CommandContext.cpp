/*
 * Reads request parameters for command handlers and provides a few helpers that many replies
 * share. Every reader looks up params. integer() accepts integral QVariants, whole-valued doubles
 * and trimmed decimal text. text() writes whole doubles without a fraction. requireInteger(),
 * requireMobile() and user() throw a refusal, which the dispatcher turns into a failure reply.
 * link() and adEntries() turn server-relative paths into absolute addresses through the store, and
 * Paging::page wraps one page of elements in the paged-reply keys.
 */
#include "server/CommandContext.h"

#include <QRegularExpression>

#include <cmath>

#include "server/ParameterRefusal.h"
#include "server/ServerStore.h"

namespace {

// A double that holds a whole number within the 64-bit range (JSON numbers arrive as doubles).
std::optional<qint64> wholeNumber(double number) {
  // Rejects NaN, infinities, magnitudes at or beyond 9.2e18 and any fraction, so the cast below
  // stays inside qint64 (whose limit is about 9.22e18). For example, 42.0 gives 42, while 42.5 or
  // 1e19 give none.
  if (!std::isfinite(number) || std::fabs(number) >= 9.2e18 || number != std::trunc(number)) return std::nullopt;
  return static_cast<qint64>(number);
}

}  // namespace

qint64 CommandContext::user() const {
  // Thrown as a CommandFailure, so inside dispatch the transaction is rolled back and the client
  // gets SessionInvalid rather than an empty optional being read.
  if (!userId) throw CommandFailure(ResultCode::SessionInvalid, QStringLiteral("登录已失效,请重新登录"));
  return *userId;
}

QString CommandContext::text(const QString& key) const {
  const QVariant value = params.value(key);
  if (!value.isValid() || value.isNull()) return QString();
  // A JSON number such as 12345 arrives as the double 12345.0; whole values are written as plain
  // digits here. Fractional doubles fall through to toString().
  if (value.typeId() == QMetaType::Double) {
    if (const auto whole = wholeNumber(value.toDouble())) return QString::number(*whole);
  }
  return value.toString();
}

std::optional<qint64> CommandContext::integer(const QString& key) const {
  const QVariant value = params.value(key);
  if (!value.isValid() || value.isNull()) return std::nullopt;
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return value.toLongLong();
    // Doubles must be whole: 3.0 yields 3, and 3.5 yields none.
    case QMetaType::Double: return wholeNumber(value.toDouble());
    case QMetaType::QString: {
      bool ok = false;
      // Surrounding spaces are dropped first, so " 17 " gives 17. Text such as "17a" or an empty
      // string fails the conversion and gives none.
      const qint64 number = value.toString().trimmed().toLongLong(&ok);
      if (!ok) return std::nullopt;
      return number;
    }
    default: return std::nullopt;
  }
}

qint64 CommandContext::requireInteger(const QString& key) const {
  const auto value = integer(key);
  if (value) return *value;
  // integer() returns none both for an absent value and for a malformed one, so the raw parameter
  // is looked up again to choose which refusal to throw.
  const QVariant given = params.value(key);
  if (!given.isValid() || given.isNull()) throw ParameterRefusal::missing(key);
  throw ParameterRefusal::notWhole(key);
}

qint64 CommandContext::pageNo() const {
  // Bounded so that the row offset of a page can never overflow.
  constexpr qint64 kLastPage = 1000000;
  // An absent or unparseable value falls back to page 1. For example, 0 or -5 clamp to 1, and
  // 5000000 clamps to 1000000, whose offset of 9999990 rows fits easily.
  const qint64 page = integer(QStringLiteral("pageNo")).value_or(1);
  return std::clamp<qint64>(page, 1, kLastPage);
}

QString CommandContext::requireMobile(const QString& key) const {
  // Spaces are trimmed before the check, so the returned value is the bare 11 digits.
  const QString mobile = text(key).trimmed();
  if (!isMobileNumber(mobile)) throw CommandFailure(ResultCode::BadMobile, QStringLiteral("请输入正确的手机号"));
  return mobile;
}

QString CommandContext::link(const QString& pathOrUrl) const {
  // Only values that start with a slash go through the store; full URLs and empty strings pass
  // through unchanged.
  if (pathOrUrl.startsWith(u'/')) return store.url(pathOrUrl);
  return pathOrUrl;
}

QVariantMap Paging::page(const QVariantList& elements, qint64 pageNo, qint64 totalCount) {
  return QVariantMap{
      {QStringLiteral("elements"), elements},
      {QStringLiteral("pageNo"), pageNo},
      {QStringLiteral("pageSize"), kPageSize},
      {QStringLiteral("totalCount"), totalCount},
      {QStringLiteral("totalPages"), totalPages(totalCount)},
  };
}

bool isMobileNumber(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^1[0-9]{10}$"));
  return pattern.match(text).hasMatch();
}

QString maskMobile(const QString& mobile) {
  // Text that is not exactly 11 characters is returned unmasked. Otherwise the first three and
  // last four characters stay, so 13812340000 becomes 138****0000.
  if (mobile.size() != 11) return mobile;
  return mobile.left(3) + QStringLiteral("****") + mobile.right(4);
}

QVariantList adEntries(CommandContext& ctx, const char* place, bool withPresent) {
  auto rows = ctx.store.db().prepare(
      "SELECT id, title, open_type, client_redirect, image, url, obj_id, present FROM ads WHERE place = ? "
      "ORDER BY id");
  // The place is bound as a parameter, and ORDER BY id keeps the list order stable between calls.
  rows->bind(1, QString::fromLatin1(place));
  QVariantList entries;
  while (rows->step()) {
    QVariantMap entry{
        {QStringLiteral("id"), rows->integer(0)},           {QStringLiteral("title"), rows->text(1)},
        {QStringLiteral("openType"), rows->integer(2)},     {QStringLiteral("clientRedirect"), rows->integer(3)},
        {QStringLiteral("image"), ctx.link(rows->text(4))}, {QStringLiteral("url"), ctx.link(rows->text(5))},
        {QStringLiteral("objId"), rows->integer(6)},
    };
    // Column 7 is copied only on request, so entries outside the home page carry no present key at
    // all.
    if (withPresent) entry.insert(QStringLiteral("present"), rows->text(7));
    entries << entry;
  }
  return entries;
}
