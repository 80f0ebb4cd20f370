// The data usage tree and the data coupons.
#include "server/CommandRegistry.h"
#include "server/ParameterRefusal.h"
#include "server/ServerStore.h"

namespace {

// Coupon states kept in the table; an unused coupon past its end date shows as expired.
enum TicketState { Unused = 0, Processing = 1, Used = 2, Expired = 3 };

// Builds a two-level tree of the user's usage types, each holding its products. A product's leave
// is clamped at 0. A type's leave is the sum of those clamped values, while the overall leave
// clamps the difference of the totals, so the two can disagree. For example, products at 100 total
// / 150 used and 200 / 50 give a type leave of 0 + 150 = 150, but an overall leave of 300 − 200 =
// 100.
CommandReply flowQueryNew(CommandContext& ctx) {
  const qint64 userId = ctx.user();
  auto& db = ctx.store.db();
  auto types = db.prepare("SELECT id, type_name FROM usage_types WHERE user_id = ? ORDER BY id");
  types->bind(1, userId);
  QVariantList typeList;
  qint64 allTotal = 0;
  qint64 allUsed = 0;
  while (types->step()) {
    // The products query is prepared again for each type row, while the types statement is still
    // being stepped.
    auto products =
        db.prepare("SELECT pro_name, total, used, transfer FROM usage_products WHERE type_id = ? ORDER BY id");
    products->bind(1, types->integer(0));
    QVariantList proList;
    qint64 typeLeft = 0;
    while (products->step()) {
      const qint64 total = products->integer(1);
      const qint64 used = products->integer(2);
      const qint64 left = total > used ? total - used : 0;
      typeLeft += left;
      allTotal += total;
      allUsed += used;
      // Amounts are sent as decimal strings, not numbers.
      proList << QVariantMap{
          {QStringLiteral("proName"), products->text(0)},
          {QStringLiteral("proTotal"), QString::number(total)},
          {QStringLiteral("proLeave"), QString::number(left)},
          {QStringLiteral("proUsed"), QString::number(used)},
          {QStringLiteral("transfer"), QString::number(products->integer(3))},
      };
    }
    typeList << QVariantMap{
        {QStringLiteral("typeName"), types->text(1)},
        {QStringLiteral("typeLeave"), QString::number(typeLeft)},
        {QStringLiteral("proList"), proList},
    };
  }
  return CommandReply::ok(QVariantMap{
      {QStringLiteral("used"), QString::number(allUsed)},
      {QStringLiteral("leave"), QString::number(allTotal > allUsed ? allTotal - allUsed : 0)},
      {QStringLiteral("total"), QString::number(allTotal)},
      {QStringLiteral("typeList"), typeList},
  });
}

// Sorts the user's coupons into unused, used and expired groups.
CommandReply ticketListNew(CommandContext& ctx) {
  const QString today = ctx.store.clock().today();
  auto rows = ctx.store.db().prepare(
      "SELECT id, ticket, size, ticket_type, effect_date, over_date, remark, is_retry, state FROM tickets "
      "WHERE user_id = ? ORDER BY id");
  rows->bind(1, ctx.user());
  QVariantList groups[3];
  while (rows->step()) {
    qint64 state = rows->integer(8);
    // An unused coupon whose end date is before today is reported as expired, in both its group
    // and its status, without changing the stored state. Dates are compared as text, which orders
    // correctly only when both share one zero-padded, year-first form.
    if (state == Unused && rows->text(5) < today) state = Expired;
    // Processing coupons land in the first group, alongside unused ones.
    const int group = state == Used ? 1 : state == Expired ? 2 : 0;
    groups[group] << QVariantMap{
        {QStringLiteral("id"), rows->integer(0)},
        {QStringLiteral("ticket"), rows->text(1)},
        {QStringLiteral("size"), rows->integer(2)},
        {QStringLiteral("ticketType"), rows->integer(3)},
        {QStringLiteral("effectDate"), rows->text(4)},
        {QStringLiteral("overDate"), rows->text(5)},
        {QStringLiteral("remark"), rows->text(6)},
        {QStringLiteral("isRetry"), rows->integer(7)},
        {QStringLiteral("status"), state},
    };
  }
  // The fixed group names follow the group indexes above.
  const QString names[3] = {QStringLiteral("未使用"), QStringLiteral("已使用"), QStringLiteral("已过期")};
  QVariantList groupList;
  for (int i = 0; i < 3; ++i) {
    groupList << QVariantMap{{QStringLiteral("groupName"), names[i]}, {QStringLiteral("ticketList"), groups[i]}};
  }
  return CommandReply::ok(QVariantMap{
      {QStringLiteral("wapUrl"), ctx.link(QStringLiteral("/pages/activity/ticket.html"))},
      {QStringLiteral("notUseCount"), groups[0].size()},
      {QStringLiteral("usedCount"), groups[1].size()},
      {QStringLiteral("overCount"), groups[2].size()},
      {QStringLiteral("groupList"), groupList},
  });
}

// Puts a used coupon's data into the user's plan.
void creditCoupon(CommandContext& ctx, qint64 userId, qint64 size) {
  auto& db = ctx.store.db();
  const QString typeName = QStringLiteral("流量券");
  auto type = db.scalar("SELECT id FROM usage_types WHERE user_id = ? AND type_name = ?", {userId, typeName});
  if (!type) {
    db.run("INSERT INTO usage_types(user_id, type_name) VALUES(?, ?)", {userId, typeName});
    type = db.lastInsertId();
  }
  db.run("INSERT INTO usage_products(type_id, pro_name, total, used, transfer) VALUES(?, ?, ?, 0, 0)",
         {*type, QStringLiteral("流量券%1M").arg(size), size});
}

CommandReply ticketUse(CommandContext& ctx) {
  const qint64 userId = ctx.user();
  const qint64 ticketId = ctx.requireInteger(QStringLiteral("ticketId"));
  const qint64 useType = ctx.requireInteger(QStringLiteral("useType"));
  auto& db = ctx.store.db();
  // Matching on the owner too means another user's ticket id answers as not found.
  auto row = db.prepare("SELECT size, over_date, state, is_retry FROM tickets WHERE id = ? AND user_id = ?");
  row->bind(1, ticketId).bind(2, userId);
  if (!row->step()) throw CommandFailure(ResultCode::NotFound, QStringLiteral("流量券不存在"));
  const qint64 size = row->integer(0);
  // Expiry is worked out here from the end date alone, whatever the stored state.
  const bool expired = row->text(1) < ctx.store.clock().today();
  const qint64 state = row->integer(2);
  const bool retry = row->integer(3) == 1;

  // A processing coupon without the retry flag is refused as in progress for every useType except
  // 1. This includes unknown values, which are refused here before they reach the parameter check.
  // useType 1 then fails its own unused check.
  if (state == Processing && !retry && useType != 1) {
    throw CommandFailure(ResultCode::TicketInProgress, QStringLiteral("流量券兑换请求已收到，正在处理中"));
  }
  switch (useType) {
    case 0:  // use
      if (state != Unused || expired)
        throw CommandFailure(ResultCode::TicketUnusable, QStringLiteral("该流量券不可使用"));
      break;
    case 2:  // retry a failed use
      // A retry needs a processing coupon with the retry flag set; expiry is not checked for
      // retries.
      if (state != Processing || !retry) {
        throw CommandFailure(ResultCode::TicketUnusable, QStringLiteral("该流量券无需重试"));
      }
      break;
    case 1: {  // give to another number
      if (state != Unused || expired)
        throw CommandFailure(ResultCode::TicketUnusable, QStringLiteral("该流量券不可赠送"));
      const QString mobile = ctx.requireMobile(QStringLiteral("sendMobile"));
      const auto receiver = ctx.store.userByMobile(mobile);
      if (!receiver) throw CommandFailure(ResultCode::TicketUnusable, QStringLiteral("对方尚未注册,无法赠送"));
      if (receiver->id == userId) throw CommandFailure(ResultCode::TicketUnusable, QStringLiteral("不能赠送给自己"));
      // Giving only moves ownership. The state stays unused, no data is credited, and the call
      // returns before the used-state update below.
      db.run("UPDATE tickets SET user_id = ? WHERE id = ?", {receiver->id, ticketId});
      return CommandReply::ok(QVariant(), QStringLiteral("赠送成功"));
    }
    default: throw ParameterRefusal::notAllowed(QStringLiteral("useType"), useType, QStringLiteral("0、1或2"));
  }
  // Only uses (0) and retries (2) reach here. The coupon is marked used with its retry flag
  // cleared, then its size is added to the user's plan.
  db.run("UPDATE tickets SET state = ?, is_retry = 0 WHERE id = ?", {static_cast<qint64>(Used), ticketId});
  creditCoupon(ctx, userId, size);
  return CommandReply::ok(QVariant(), QStringLiteral("流量券使用成功,流量已到账"));
}

}  // namespace

// Binds the three handlers to their command names, each with the same true flag.
void registerPlanCouponCommands(CommandRegistry& registry) {
  registry.add(QStringLiteral("FlowQueryNew"), true, flowQueryNew);
  registry.add(QStringLiteral("TicketListNew"), true, ticketListNew);
  registry.add(QStringLiteral("TicketUse"), true, ticketUse);
}
