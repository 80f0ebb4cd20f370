#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

#include "server/CommandFailure.h"
#include "server/CommandReply.h"

class AttemptLimits;
class PushHub;
class ServerStore;
class TestControl;

// One deciphered request as a command handler sees it: the parameters, the session and the server's
// state. Parameter readers accept what the app sends (numbers, or decimal text for identifiers).
struct CommandContext {
  QString cmd;
  QVariantMap params;
  // The token of the envelope header; none when signed out.
  std::optional<QString> token;
  // The signed-in user once the session was checked (commands that need none leave it unset).
  std::optional<qint64> userId;
  ServerStore& store;
  TestControl& control;
  bool revealCodes = false;
  // Where the request came from (the peer's address) and the server's limits on tries.
  QString source;
  AttemptLimits* limits = nullptr;
  // The push service's payloads waiting for their channels.
  PushHub* push = nullptr;

  // The signed-in user; only commands registered as needing a session call it.
  [[nodiscard]] qint64 user() const;
  // A text parameter; empty when absent or null. Numbers become their decimal text.
  [[nodiscard]] QString text(const QString& key) const;
  // An integer parameter from a JSON number or decimal text; none when absent or not a whole number.
  [[nodiscard]] std::optional<qint64> integer(const QString& key) const;
  // As integer(), but a missing or malformed value refuses the command.
  [[nodiscard]] qint64 requireInteger(const QString& key) const;
  // The requested page, 1 when absent or below 1, at most one million.
  [[nodiscard]] qint64 pageNo() const;
  // An 11-digit number beginning with 1, or a refusal naming the field.
  [[nodiscard]] QString requireMobile(const QString& key) const;
  // A link the replies carry: a path on this server becomes an absolute address.
  [[nodiscard]] QString link(const QString& pathOrUrl) const;
};

// Helpers for the paged replies.
namespace Paging {
inline constexpr qint64 kPageSize = 10;
// Zero-based offset of a page.
inline qint64 offset(qint64 pageNo) { return (pageNo - 1) * kPageSize; }
inline qint64 totalPages(qint64 totalCount) { return (totalCount + kPageSize - 1) / kPageSize; }
// The paged-reply keys around a page of elements.
QVariantMap page(const QVariantList& elements, qint64 pageNo, qint64 totalCount);
}  // namespace Paging

// True for an 11-digit number beginning with 1.
bool isMobileNumber(const QString& text);
// "138****0000": numbers of other users shown in lists.
QString maskMobile(const QString& mobile);

// The advertisements of one place ("ticker", "popup", "bottom", "banner1", ...), in the shape of the
// advertisement entries; withPresent adds the "present" text the home page's entries carry.
QVariantList adEntries(CommandContext& ctx, const char* place, bool withPresent);
