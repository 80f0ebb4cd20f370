/*
 * Maps command words to handlers and runs one handler per request. dispatch() resolves the session
 * from the token, refuses session-only commands when none is found, and wraps the handler in a
 * single database transaction. standard() builds the full registry once from each area's
 * registration function.
 */
#include "server/CommandRegistry.h"

#include <QDebug>

#include "server/ServerStore.h"

void CommandRegistry::add(const QString& cmd, bool needsSession, Handler handler) {
  // Adding a word that already exists replaces its entry.
  entries_[cmd] = Entry{needsSession, std::move(handler)};
}

QStringList CommandRegistry::commands() const {
  QStringList words;
  for (const auto& [word, entry] : entries_) words << word;
  return words;
}

CommandReply CommandRegistry::dispatch(CommandContext& context) const {
  const auto found = entries_.find(context.cmd);
  if (found == entries_.end()) {
    return CommandReply::fail(ResultCode::UnknownCommand, QStringLiteral("不支持的请求"));
  }
  if (context.token) {
    // The session is resolved even for commands that need none, so the endpoint can count unread
    // messages for any signed-in user.
    context.userId = context.store.sessionUser(*context.token);
  }
  if (found->second.needsSession && !context.userId) {
    return CommandReply::fail(ResultCode::SessionInvalid, QStringLiteral("登录已失效,请重新登录"));
  }
  // One transaction per command: a refusal or fault half-way leaves no partial change behind.
  auto& db = context.store.db();
  db.execScript("BEGIN IMMEDIATE;");
  try {
    CommandReply reply = found->second.handler(context);
    db.execScript("COMMIT;");
    return reply;
  } catch (const CommandFailure& failure) {
    db.execScript("ROLLBACK;");
    // An expected refusal: its code, text and payload reach the client unchanged.
    return CommandReply::fail(failure.code(), failure.description(), failure.payload());
  } catch (const std::exception& fault) {
    try {
      db.execScript("ROLLBACK;");
    } catch (const std::exception&) {
      // Already rolled back by SQLite itself.
    }
    qWarning().noquote() << "command" << context.cmd << "failed:" << fault.what();
    // Any other exception is logged, and the client gets only a generic ServerFault text.
    return CommandReply::fail(ResultCode::ServerFault, QStringLiteral("服务器繁忙,请稍后再试"));
  }
}

const CommandRegistry& CommandRegistry::standard() {
  // Built on the first call; C++ makes concurrent first calls wait for that single initialisation.
  static const CommandRegistry registry = [] {
    CommandRegistry all;
    registerAccountCommands(all);
    registerHomeMessageCommands(all);
    registerProductCommands(all);
    registerPlanCouponCommands(all);
    registerEarnCommands(all);
    registerPlayShareCommands(all);
    return all;
  }();
  return registry;
}
