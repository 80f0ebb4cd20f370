// Play tasks with friends, the share-to-earn list, share ways and share records.
#include <QDate>
#include <QDebug>

#include "server/CommandRegistry.h"
#include "server/ServerStore.h"

namespace {

// Upper bound on beans one user can earn from shares in a day; shareRecordPost caps each award by
// what is left of it, and shareWayList reports it as maxScore.
constexpr qint64 kMaxShareScorePerDay = 50;

// Builds one task entry from a row of kTaskColumns, reading the columns by position, so the column
// order there and the indexes here must change together; both icon and QR paths go through
// ctx.link.
QVariantMap taskFromRow(CommandContext& ctx, ServerDatabase::Statement& row) {
  return QVariantMap{
      {QStringLiteral("id"), row.integer(0)},          {QStringLiteral("targetId"), row.integer(1)},
      {QStringLiteral("targetName"), row.text(2)},     {QStringLiteral("targetIcon"), ctx.link(row.text(3))},
      {QStringLiteral("awardTitle"), row.text(4)},     {QStringLiteral("doType"), row.integer(5)},
      {QStringLiteral("doQR"), ctx.link(row.text(6))}, {QStringLiteral("remark"), row.text(7)},
  };
}

// Ends with a space so callers can append a WHERE clause directly.
const char* const kTaskColumns =
    "SELECT id, target_id, target_name, target_icon, award_title, do_type, do_qr, remark FROM play_tasks ";

// Returns one page of tasks of a single kind in id order; limit and offset are passed straight to
// SQL, so playHome can take the first three with limit 3, offset 0.
QVariantList tasksOfKind(CommandContext& ctx, qint64 doType, qint64 limit, qint64 offset) {
  const QByteArray sql = QByteArray(kTaskColumns) + "WHERE do_type = ? ORDER BY id LIMIT ? OFFSET ?";
  auto rows = ctx.store.db().prepare(sql.constData());
  rows->bind(1, doType).bind(2, limit).bind(3, offset);
  QVariantList tasks;
  while (rows->step()) tasks << taskFromRow(ctx, *rows);
  return tasks;
}

// The text a friend receives, as this server words it.
QString invitationText(CommandContext& ctx) {
  // When the user row is missing the invite code is left empty rather than failing, so the text is
  // always produced.
  const auto user = ctx.store.userById(ctx.user());
  return QStringLiteral("我在雾岚星语站赚流量,邀请你一起玩!注册时填写邀请码%1,下载:%2")
      .arg(user ? user->inviteCode : QString(), ctx.link(QStringLiteral("/pages/download.html")));
}

// Award and gift texts are fixed here; the two lists are only previews, the first three tasks of
// kinds 3 and 4 by id.
CommandReply playHome(CommandContext& ctx) {
  return CommandReply::ok(QVariantMap{
      {QStringLiteral("awardTxt"), QStringLiteral("50智慧豆")},
      {QStringLiteral("toGift"), QStringLiteral("30M流量")},
      {QStringLiteral("flowList"), tasksOfKind(ctx, 3, 3, 0)},
      {QStringLiteral("followList"), tasksOfKind(ctx, 4, 3, 0)},
      {QStringLiteral("ruleUrl"), ctx.link(QStringLiteral("/pages/activity/play-rule.html"))},
  });
}

CommandReply playList(CommandContext& ctx) {
  const qint64 doType = ctx.requireInteger(QStringLiteral("doType"));
  const qint64 page = ctx.pageNo();
  // The total is counted with the same filter as tasksOfKind, so Paging::page gets a count that
  // matches the listed rows.
  const qint64 total = ctx.store.db().scalar("SELECT COUNT(*) FROM play_tasks WHERE do_type = ?", {doType}).value_or(0);
  return CommandReply::ok(Paging::page(tasksOfKind(ctx, doType, Paging::kPageSize, Paging::offset(page)), page, total));
}

// Records that the user recommended a task, or the app itself when doType is 1, to a friend's
// mobile, and returns the invitation text so the client can send it.
CommandReply playBind(CommandContext& ctx) {
  const qint64 userId = ctx.user();
  const qint64 doType = ctx.requireInteger(QStringLiteral("doType"));
  // playId is required even for doType 1, where it is ignored and stored as 0.
  const qint64 playId = ctx.requireInteger(QStringLiteral("playId"));
  const QString friendMobile = ctx.requireMobile(QStringLiteral("toMobile"));
  const auto user = ctx.store.userById(userId);
  // The friend's mobile is compared with the caller's own before any lookup.
  if (friendMobile == user->mobile) {
    throw CommandFailure(ResultCode::FriendIsSelf, QStringLiteral("不能推荐给自己"));
  }
  auto& db = ctx.store.db();
  const QString invitation = invitationText(ctx);
  const bool friendHasAccount = ctx.store.userByMobile(friendMobile).has_value();

  // Signup invitations are checked against every user's bindings, not only the caller's, so a
  // mobile can be invited for a reward once in total.
  if (doType == 1) {
    // Inviting a friend to sign up: a friend with an account, or one invited before, earns nothing.
    if (friendHasAccount ||
        db.scalar("SELECT 1 FROM play_bindings WHERE do_type = 1 AND to_mobile = ?", {friendMobile})) {
      throw CommandFailure(ResultCode::FriendInvitedAlready, QStringLiteral("该用户已被邀请，本次邀请无奖励"),
                           invitation);
    }
  } else {
    // The task must exist and be of the kind the client claims, so a doType cannot be paired with
    // another kind's task.
    if (!db.scalar("SELECT 1 FROM play_tasks WHERE id = ? AND do_type = ?", {playId, doType})) {
      throw CommandFailure(ResultCode::NotFound, QStringLiteral("任务不存在"));
    }
    // Task recommendations need an existing account, the reverse of the signup case; the
    // invitation is still returned so the client can offer to invite instead.
    if (!friendHasAccount) {
      throw CommandFailure(ResultCode::FriendWithoutAccount, QStringLiteral("该好友还未注册,快邀请TA加入吧"),
                           invitation);
    }
    // Here the duplicate check is per caller, task and friend, so different users may recommend
    // the same task to the same friend.
    if (db.scalar("SELECT 1 FROM play_bindings WHERE user_id = ? AND play_id = ? AND to_mobile = ?",
                  {userId, playId, friendMobile})) {
      throw CommandFailure(ResultCode::FriendInvitedAlready, QStringLiteral("您已向该好友推荐过"), invitation);
    }
  }
  // Status starts at 0; completeRecommendation in the product commands sets it to 1 when the
  // friend orders the recommended package. The epoch copy of the time sits next to the text stamp.
  db.run(
      "INSERT INTO play_bindings(user_id, play_id, do_type, to_mobile, status, created, created_epoch) "
      "VALUES(?, ?, ?, ?, 0, ?, ?)",
      {userId, doType == 1 ? 0 : playId, doType, friendMobile, ctx.store.clock().stamp(),
       ctx.store.clock().epochSeconds()});
  return CommandReply::ok(invitation, QStringLiteral("提交成功"));
}

// Lists the caller's own bindings of one kind newest first, together with all-time, this-month and
// this-week counts.
CommandReply playFromList(CommandContext& ctx) {
  const qint64 userId = ctx.user();
  const qint64 doType = ctx.requireInteger(QStringLiteral("doType"));
  const qint64 page = ctx.pageNo();
  auto& db = ctx.store.db();
  const QDate today = ctx.store.clock().now().date();
  // For a date in mid-May, monthStart is the first of May in ISO form.
  const QString monthStart = QDate(today.year(), today.month(), 1).toString(Qt::ISODate);
  // Qt numbers weekdays 1 (Monday) to 7, so for a Thursday (4) this adds -3 days and lands on that
  // week's Monday; a Sunday (7) goes back 6 days.
  const QString weekStart = today.addDays(1 - today.dayOfWeek()).toString(Qt::ISODate);
  // Compares the first ten characters of created as text against the ISO start dates, so it
  // assumes created begins with a yyyy-MM-dd date.
  const char* const countSince =
      "SELECT COUNT(*) FROM play_bindings WHERE user_id = ? AND do_type = ? AND substr(created, 1, 10) >= ?";
  const qint64 all =
      db.scalar("SELECT COUNT(*) FROM play_bindings WHERE user_id = ? AND do_type = ?", {userId, doType}).value_or(0);

  // The LEFT JOIN keeps signup invitations, whose play_id is 0 and matches no task; COALESCE then
  // fills the name, icon and award text from the first three bound values and the target id with
  // 0.
  auto rows = db.prepare(
      "SELECT b.id, b.to_mobile, COALESCE(t.target_id, 0), COALESCE(t.target_name, ?), COALESCE(t.target_icon, ?), "
      "COALESCE(t.award_title, ?), b.status, b.created FROM play_bindings b LEFT JOIN play_tasks t ON t.id = b.play_id "
      "WHERE b.user_id = ? AND b.do_type = ? ORDER BY b.id DESC LIMIT ? OFFSET ?");
  // Parameters 1 to 3 are only the fallbacks for rows without a task; the award text takes its
  // number from ServerStore::kInvitationScore.
  rows->bind(1, QStringLiteral("邀请好友注册"))
      .bind(2, QStringLiteral("/images/task_invite.png"))
      .bind(3, QStringLiteral("好友注册成功奖励%1智慧豆").arg(ServerStore::kInvitationScore))
      .bind(4, userId)
      .bind(5, doType)
      .bind(6, Paging::kPageSize)
      .bind(7, Paging::offset(page));
  QVariantList elements;
  while (rows->step()) {
    elements << QVariantMap{
        {QStringLiteral("id"), rows->integer(0)},
        {QStringLiteral("toMobile"), rows->text(1)},
        {QStringLiteral("targetId"), rows->integer(2)},
        {QStringLiteral("targetName"), rows->text(3)},
        {QStringLiteral("targetIcon"), ctx.link(rows->text(4))},
        {QStringLiteral("awardDesc"), rows->text(5)},
        {QStringLiteral("status"), rows->integer(6)},
        {QStringLiteral("createTime"), rows->text(7)},
    };
  }
  return CommandReply::ok(QVariantMap{
      {QStringLiteral("allCount"), all},
      {QStringLiteral("monthCount"), db.scalar(countSince, {userId, doType, monthStart}).value_or(0)},
      {QStringLiteral("weekCount"), db.scalar(countSince, {userId, doType, weekStart}).value_or(0)},
      {QStringLiteral("playInfo"), Paging::page(elements, page, all)},
  });
}

// Lists recommendations other users made to the caller's mobile; do_type above 1 and the inner
// join leave out signup invitations.
CommandReply playToList(CommandContext& ctx) {
  const auto user = ctx.store.userById(ctx.user());
  const qint64 page = ctx.pageNo();
  auto& db = ctx.store.db();
  const qint64 total =
      db.scalar("SELECT COUNT(*) FROM play_bindings WHERE to_mobile = ? AND do_type > 1", {user->mobile}).value_or(0);
  auto rows = db.prepare(
      "SELECT b.id, t.target_id, t.target_name, t.target_icon, t.award_title, b.do_type, b.status "
      "FROM play_bindings b JOIN play_tasks t ON t.id = b.play_id WHERE b.to_mobile = ? AND b.do_type > 1 "
      "ORDER BY b.id DESC LIMIT ? OFFSET ?");
  rows->bind(1, user->mobile).bind(2, Paging::kPageSize).bind(3, Paging::offset(page));
  QVariantList elements;
  while (rows->step()) {
    elements << QVariantMap{
        {QStringLiteral("id"), rows->integer(0)},      {QStringLiteral("targetId"), rows->integer(1)},
        {QStringLiteral("targetName"), rows->text(2)}, {QStringLiteral("targetIcon"), ctx.link(rows->text(3))},
        {QStringLiteral("awardDesc"), rows->text(4)},  {QStringLiteral("doType"), rows->integer(5)},
        {QStringLiteral("status"), rows->integer(6)},
    };
  }
  return CommandReply::ok(Paging::page(elements, page, total));
}

// Stores who sent an invitation SMS to which mobile and writes the invitation text with that
// mobile to the info log.
CommandReply playSmsSend(CommandContext& ctx) {
  const QString mobile = ctx.requireMobile(QStringLiteral("toMobile"));
  ctx.store.db().run("INSERT INTO play_sms(user_id, to_mobile, created) VALUES(?, ?, ?)",
                     {ctx.user(), mobile, ctx.store.clock().stamp()});
  qInfo().noquote() << QStringLiteral("SMS to %1: %2").arg(mobile, invitationText(ctx));
  return CommandReply::ok(QVariant(), QStringLiteral("邀请短信已发送"));
}

// Pages through share_items in id order; the gift texts in the reply are fixed.
CommandReply shareList410(CommandContext& ctx) {
  const qint64 page = ctx.pageNo();
  auto& db = ctx.store.db();
  const qint64 total = db.scalar("SELECT COUNT(*) FROM share_items").value_or(0);
  auto rows = db.prepare("SELECT id, title, content, img, share_count FROM share_items ORDER BY id LIMIT ? OFFSET ?");
  rows->bind(1, Paging::kPageSize).bind(2, Paging::offset(page));
  QVariantList elements;
  while (rows->step()) {
    elements << QVariantMap{
        {QStringLiteral("id"), rows->integer(0)},         {QStringLiteral("title"), rows->text(1)},
        {QStringLiteral("content"), rows->text(2)},       {QStringLiteral("imgPath"), ctx.link(rows->text(3))},
        {QStringLiteral("shareCount"), rows->integer(4)},
    };
  }
  return CommandReply::ok(QVariantMap{
      {QStringLiteral("fromGift"), QStringLiteral("50智慧豆")},
      {QStringLiteral("toGift"), QStringLiteral("30M流量")},
      {QStringLiteral("shareInfo"), Paging::page(elements, page, total)},
  });
}

// Beans one share of a source earns.
qint64 shareScore(qint64 sourceCode) {
  switch (sourceCode) {
    case 201: return 10;
    case 208: return 20;
    default: return 5;
  }
}

// sourceCode only picks the per-share score; the share ways themselves are the same for every
// source.
CommandReply shareWayList(CommandContext& ctx) {
  const qint64 sourceCode = ctx.requireInteger(QStringLiteral("sourceCode"));
  auto rows = ctx.store.db().prepare(
      "SELECT id, share_type_id, name, icon, content, url, title, icon_path FROM share_ways ORDER BY id");
  QVariantList ways;
  while (rows->step()) {
    ways << QVariantMap{
        {QStringLiteral("id"), rows->integer(0)},         {QStringLiteral("shareTypeId"), rows->integer(1)},
        {QStringLiteral("shareTypeName"), rows->text(2)}, {QStringLiteral("shareTypeIcon"), ctx.link(rows->text(3))},
        {QStringLiteral("content"), rows->text(4)},       {QStringLiteral("url"), ctx.link(rows->text(5))},
        {QStringLiteral("title"), rows->text(6)},         {QStringLiteral("iconPath"), ctx.link(rows->text(7))},
    };
  }
  return CommandReply::ok(QVariantMap{
      {QStringLiteral("shareTypeList"), ways},
      {QStringLiteral("score"), shareScore(sourceCode)},
      {QStringLiteral("maxScore"), kMaxShareScorePerDay},
      {QStringLiteral("theCopyContent"), QStringLiteral("分享给好友,每次分享都能赚智慧豆")},
  });
}

// Records one share and credits beans for it, up to the daily cap; a share past the cap is still
// recorded, with score 0.
CommandReply shareRecordPost(CommandContext& ctx) {
  const qint64 userId = ctx.user();
  const qint64 objId = ctx.requireInteger(QStringLiteral("objId"));
  const qint64 sourceCode = ctx.requireInteger(QStringLiteral("sourceCode"));
  const qint64 shareTypeId = ctx.requireInteger(QStringLiteral("shareTypeId"));
  // shareConfigId must name a share_ways row whose share_type_id matches shareTypeId, or the share
  // is refused before anything is written.
  const qint64 configId = ctx.requireInteger(QStringLiteral("shareConfigId"));
  // type is optional and defaults to 0; objName and account below are free text taken as sent.
  const qint64 type = ctx.integer(QStringLiteral("type")).value_or(0);
  auto& db = ctx.store.db();
  if (!db.scalar("SELECT 1 FROM share_ways WHERE id = ? AND share_type_id = ?", {configId, shareTypeId})) {
    throw CommandFailure(ResultCode::NotFound, QStringLiteral("分享方式不存在"));
  }
  const QString today = ctx.store.clock().today();
  // Sums the scores of today's records, so shares past the cap, recorded with 0, add nothing.
  const qint64 earnedToday =
      db.scalar("SELECT COALESCE(SUM(score), 0) FROM share_records WHERE user_id = ? AND day = ?", {userId, today})
          .value_or(0);
  // With 45 earned today and a source worth 10 this gives min(10, 5) = 5; with 50 or more earned
  // it gives 0, and the max keeps it from going negative.
  const qint64 award = std::max<qint64>(0, std::min(shareScore(sourceCode), kMaxShareScorePerDay - earnedToday));
  db.run(
      "INSERT INTO share_records(user_id, obj_id, obj_name, source_code, share_type_id, share_config_id, account, "
      "type, day, created, score) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {userId, objId, ctx.text(QStringLiteral("objName")), sourceCode, shareTypeId, configId,
       ctx.text(QStringLiteral("account")), type, today, ctx.store.clock().stamp(), award});
  // Only source 201 shares count against share_items, using objId as the item id; an objId with no
  // row updates nothing.
  if (sourceCode == 201) db.run("UPDATE share_items SET share_count = share_count + 1 WHERE id = ?", {objId});
  if (award > 0) ctx.store.changeBeans(userId, award, QStringLiteral("分享奖励"));
  const QString desc =
      award > 0 ? QStringLiteral("分享成功,获得%1智慧豆").arg(award) : QStringLiteral("分享成功,今日分享奖励已达上限");
  CommandReply reply = CommandReply::ok(QVariantMap{{QStringLiteral("desc"), desc}}, desc);
  // respScore carries the awarded beans, 0 when the cap was reached.
  reply.respScore = award;
  return reply;
}

}  // namespace

// Maps each command name to its handler, all with the same true flag.
void registerPlayShareCommands(CommandRegistry& registry) {
  registry.add(QStringLiteral("PlayHome"), true, playHome);
  registry.add(QStringLiteral("PlayList"), true, playList);
  registry.add(QStringLiteral("PlayBind"), true, playBind);
  registry.add(QStringLiteral("PlayFromList"), true, playFromList);
  registry.add(QStringLiteral("PlayToList"), true, playToList);
  registry.add(QStringLiteral("PlaySmsSend"), true, playSmsSend);
  registry.add(QStringLiteral("ShareList410"), true, shareList410);
  registry.add(QStringLiteral("ShareWayList"), true, shareWayList);
  registry.add(QStringLiteral("ShareRecordPost"), true, shareRecordPost);
}
