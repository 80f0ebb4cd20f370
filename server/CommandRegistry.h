#pragma once

#include <QStringList>

#include <functional>
#include <map>

#include "server/CommandContext.h"
#include "server/CommandReply.h"

// The command words this server answers, each with its handler and whether it needs a live session.
class CommandRegistry {
public:
  using Handler = std::function<CommandReply(CommandContext&)>;

  void add(const QString& cmd, bool needsSession, Handler handler);
  [[nodiscard]] bool contains(const QString& cmd) const { return entries_.count(cmd) != 0; }
  [[nodiscard]] QStringList commands() const;

  // Runs the command: unknown words, missing sessions and refusals become failure replies; the
  // reply's message count is not set here.
  CommandReply dispatch(CommandContext& context) const;

  // Every command word of the interface, registered once.
  static const CommandRegistry& standard();

private:
  struct Entry {
    bool needsSession = true;
    Handler handler;
  };
  std::map<QString, Entry> entries_;
};

// Registration of each area's commands (one file per area).
void registerAccountCommands(CommandRegistry& registry);
void registerHomeMessageCommands(CommandRegistry& registry);
void registerProductCommands(CommandRegistry& registry);
void registerPlanCouponCommands(CommandRegistry& registry);
void registerEarnCommands(CommandRegistry& registry);
void registerPlayShareCommands(CommandRegistry& registry);
