// The home page and the message centre.
#include "server/CommandRegistry.h"
#include "server/ServerStore.h"

namespace {

// Status bits of a message as the app reads them: 1 read (messages to the user alone), 2 beans claimed.
const char* const kMessageColumns =
    "SELECT m.id, m.msg_type, m.redirect_type, m.title, m.content, m.msg, m.send_mobile, m.obj_id, m.url, "
    "m.send_type, m.created, m.score, COALESCE(s.is_read, 0), COALESCE(s.claimed, 0) "
    "FROM messages m LEFT JOIN message_state s ON s.message_id = m.id AND s.user_id = ?1 ";
// The ?1 parameter is shared with kMessageColumns' join, so callers bind the user id at index 1
// and number their own parameters from 2. A message shows when it is sent to this user or to
// everyone (a null user_id), and this user has not deleted it.
const char* const kVisibleToUser = "(m.user_id = ?1 OR m.user_id IS NULL) AND COALESCE(s.deleted, 0) = 0";

// Reads columns by their position in kMessageColumns, so the two lists must change together.
// Example: read but not claimed gives status 1; claimed and read gives 3.
QVariantMap messageFromRow(CommandContext& ctx, ServerDatabase::Statement& row) {
  const qint64 status = (row.integer(12) ? 1 : 0) | (row.integer(13) ? 2 : 0);
  return QVariantMap{
      {QStringLiteral("id"), row.integer(0)},           {QStringLiteral("msgType"), row.integer(1)},
      {QStringLiteral("redirectType"), row.integer(2)}, {QStringLiteral("title"), row.text(3)},
      {QStringLiteral("content"), row.text(4)},         {QStringLiteral("msg"), row.text(5)},
      {QStringLiteral("sendMobile"), row.text(6)},      {QStringLiteral("objId"), row.integer(7)},
      {QStringLiteral("url"), ctx.link(row.text(8))},   {QStringLiteral("sendType"), row.integer(9)},
      {QStringLiteral("createTime"), row.text(10)},     {QStringLiteral("status"), status},
      {QStringLiteral("score"), row.integer(11)},
  };
}

// The message with its state for this user, or a refusal when the user cannot see it.
QVariantMap visibleMessage(CommandContext& ctx, qint64 messageId) {
  // Throws NotFound when the message is missing, sent to another user, or deleted by this user.
  // The write commands below call it first as a guard.
  const QByteArray sql = QByteArray(kMessageColumns) + "WHERE m.id = ?2 AND " + kVisibleToUser;
  auto row = ctx.store.db().prepare(sql.constData());
  row->bind(1, ctx.user()).bind(2, messageId);
  if (!row->step()) throw CommandFailure(ResultCode::NotFound, QStringLiteral("消息不存在或已删除"));
  return messageFromRow(ctx, *row);
}

// Makes sure a state row exists, then sets one flag to 1; the flags set earlier are kept. The
// column name is spliced into the SQL text, and the callers here pass deleted, is_read or claimed.
void setMessageState(CommandContext& ctx, qint64 messageId, const char* column) {
  ctx.store.db().run("INSERT OR IGNORE INTO message_state(user_id, message_id) VALUES(?, ?)", {ctx.user(), messageId});
  const QByteArray sql = QByteArray("UPDATE message_state SET ") + column + " = 1 WHERE user_id = ? AND message_id = ?";
  ctx.store.db().run(sql.constData(), {ctx.user(), messageId});
}

// Builds the home payload from the user's data usage, ads, unused tickets and links.
CommandReply home(CommandContext& ctx) {
  const qint64 userId = ctx.user();
  auto& db = ctx.store.db();
  auto usage = db.prepare(
      "SELECT COALESCE(SUM(p.total), 0), COALESCE(SUM(p.used), 0) FROM usage_products p "
      "JOIN usage_types t ON t.id = p.type_id WHERE t.user_id = ?");
  usage->bind(1, userId);
  // The aggregate always yields one row, with 0 when nothing matches, so the step result is not
  // checked.
  usage->step();
  const qint64 total = usage->integer(0);
  const qint64 used = usage->integer(1);
  // Surplus and exceed both clamp at 0. With total 1000 and used 750, surplus is 250, exceed is 0
  // and the rate is "75%" (integer division). A total of 0 gives "0%" and avoids dividing by zero.
  const qint64 surplus = total > used ? total - used : 0;

  QVariantMap payload{
      {QStringLiteral("adInfo"), QVariantMap{{QStringLiteral("placeType"), 1},
                                             {QStringLiteral("token"), QStringLiteral("home")},
                                             {QStringLiteral("confId"), QStringLiteral("home-ticker")},
                                             {QStringLiteral("adInfoList"), adEntries(ctx, "ticker", true)}}},
      {QStringLiteral("realFlowInfo"),
       QVariantMap{{QStringLiteral("surplusFlow"), QString::number(surplus)},
                   {QStringLiteral("usedFlow"), QString::number(used)},
                   {QStringLiteral("totalFlow"), QString::number(total)},
                   {QStringLiteral("exceedFlow"), QString::number(used > total ? used - total : 0)},
                   {QStringLiteral("updateCycle"), ctx.store.clock().stamp()},
                   {QStringLiteral("freeTime"), 0},
                   {QStringLiteral("down"), QStringLiteral("0")},
                   {QStringLiteral("flowRemindThreshold"), 80},
                   {QStringLiteral("flowRemindContent"), QStringLiteral("您的流量已使用超过80%,请注意使用")}}},
      {QStringLiteral("rate"), total > 0 ? QStringLiteral("%1%").arg(used * 100 / total) : QStringLiteral("0%")},
      {QStringLiteral("ticketCount"),
       db.scalar("SELECT COUNT(*) FROM tickets WHERE user_id = ? AND state = 0 AND over_date >= ?",
                 {userId, ctx.store.clock().today()})
           .value_or(0)},
      {QStringLiteral("bottomAd"), adEntries(ctx, "bottom", true)},
      {QStringLiteral("redUrl"), ctx.link(QStringLiteral("/pages/activity/red.html"))},
      {QStringLiteral("isNew"), ctx.integer(QStringLiteral("isNew")).value_or(0) == 1 ? 1 : 0},
      {QStringLiteral("giftUrl"), ctx.link(QStringLiteral("/pages/activity/gift.html"))},
  };
  // Only the first popup ad is sent as dlgAd. With no popups the key is left out.
  const QVariantList popups = adEntries(ctx, "popup", true);
  if (!popups.isEmpty()) payload.insert(QStringLiteral("dlgAd"), popups.first());
  return CommandReply::ok(payload);
}

// The count uses the same join and filter as the list, so total matches the rows that can be
// paged.
CommandReply messageList(CommandContext& ctx) {
  const qint64 userId = ctx.user();
  const qint64 page = ctx.pageNo();
  auto& db = ctx.store.db();
  const QByteArray countSql = QByteArray(
                                  "SELECT COUNT(*) FROM messages m LEFT JOIN message_state s ON s.message_id = m.id "
                                  "AND s.user_id = ?1 WHERE ") +
                              kVisibleToUser;
  const qint64 total = db.scalar(countSql.constData(), {userId}).value_or(0);
  // Newest first; id breaks ties between messages with the same created time. ?2 and ?3 take the
  // page size and the offset.
  const QByteArray sql = QByteArray(kMessageColumns) + "WHERE " + kVisibleToUser +
                         " ORDER BY m.created DESC, m.id DESC LIMIT ?2 OFFSET ?3";
  auto rows = db.prepare(sql.constData());
  rows->bind(1, userId).bind(2, Paging::kPageSize).bind(3, Paging::offset(page));
  QVariantList elements;
  while (rows->step()) elements << messageFromRow(ctx, *rows);
  return CommandReply::ok(Paging::page(elements, page, total));
}

// Returns the message with this user's state. It does not mark the message read.
CommandReply messageDetail(CommandContext& ctx) {
  return CommandReply::ok(visibleMessage(ctx, ctx.requireInteger(QStringLiteral("msgId"))));
}

// Deleting hides the message only for this user, through message_state.
CommandReply messageDelete(CommandContext& ctx) {
  const qint64 messageId = ctx.requireInteger(QStringLiteral("msgId"));
  const qint64 userId = ctx.user();
  // The bulk case touches only existing state rows already marked read. Unread messages and
  // messages sent to everyone are left alone.
  if (messageId == 0) {
    // Id 0 clears every read message sent to this user alone.
    ctx.store.db().run(
        "UPDATE message_state SET deleted = 1 WHERE user_id = ? AND is_read = 1 AND message_id IN "
        "(SELECT id FROM messages WHERE user_id = ?)",
        {userId, userId});
    return CommandReply::ok(QVariant(), QStringLiteral("删除成功"));
  }
  // Deleting a message twice fails the second time with NotFound, since a deleted message is no
  // longer visible.
  visibleMessage(ctx, messageId);
  setMessageState(ctx, messageId, "deleted");
  return CommandReply::ok(QVariant(), QStringLiteral("删除成功"));
}

// Marks one message read, or with id 0 every message sent to this user alone.
CommandReply messageReadAllPost(CommandContext& ctx) {
  const qint64 messageId = ctx.requireInteger(QStringLiteral("id"));
  const qint64 userId = ctx.user();
  if (messageId == 0) {
    // Id 0 marks every message to this user alone as read; group messages are marked on the phone.
    ctx.store.db().run(
        "INSERT OR IGNORE INTO message_state(user_id, message_id) SELECT ?, id FROM messages WHERE user_id = ?",
        {userId, userId});
    ctx.store.db().run(
        "UPDATE message_state SET is_read = 1 WHERE user_id = ? AND message_id IN "
        "(SELECT id FROM messages WHERE user_id = ?)",
        {userId, userId});
    return CommandReply::ok();
  }
  visibleMessage(ctx, messageId);
  setMessageState(ctx, messageId, "is_read");
  return CommandReply::ok();
}

// Credits a message's beans once per user.
CommandReply messagePushScore(CommandContext& ctx) {
  const qint64 messageId = ctx.requireInteger(QStringLiteral("msgId"));
  const QVariantMap message = visibleMessage(ctx, messageId);
  const qint64 score = message.value(QStringLiteral("score")).toLongLong();
  // The score check comes before the claimed check, so a message without beans always reports
  // NothingToClaim.
  if (score < 1) throw CommandFailure(ResultCode::NothingToClaim, QStringLiteral("该消息没有可领取的智慧豆"));
  if (message.value(QStringLiteral("status")).toLongLong() & 2) {
    throw CommandFailure(ResultCode::AlreadyClaimed, QStringLiteral("您已领取过该消息的智慧豆"));
  }
  // The claimed flag is set before the beans are credited. A repeat claim then sees status bit 2
  // and is refused with AlreadyClaimed.
  setMessageState(ctx, messageId, "claimed");
  ctx.store.changeBeans(ctx.user(), score,
                        QStringLiteral("消息奖励:%1").arg(message.value(QStringLiteral("title")).toString()));
  // The reply message and respScore both carry the number of beans gained.
  CommandReply reply = CommandReply::ok(QVariant(), QStringLiteral("领取成功,获得%1智慧豆").arg(score));
  reply.respScore = score;
  return reply;
}

}  // namespace

// Each of the six commands is added with the same true flag as its second argument.
void registerHomeMessageCommands(CommandRegistry& registry) {
  registry.add(QStringLiteral("Home"), true, home);
  registry.add(QStringLiteral("MessageList"), true, messageList);
  registry.add(QStringLiteral("MessageDetail"), true, messageDetail);
  registry.add(QStringLiteral("MessageDelete"), true, messageDelete);
  registry.add(QStringLiteral("MessageReadAllPost"), true, messageReadAllPost);
  registry.add(QStringLiteral("MessagePushScore"), true, messagePushScore);
}
