// The daily sign-in and the bean history.
#include <QDate>

#include "server/CommandRegistry.h"
#include "server/ServerStore.h"

namespace {

// Beans for a sign-in after `streak` consecutive days: 5, then 2 more per day, at most 15.
qint64 signInReward(qint64 streak) { return 5 + 2 * std::min<qint64>(streak, 5); }

// Looks for a sign_ins row for this user on the day's ISO date (yyyy-MM-dd). The scalar comes back
// set only when a row was found.
bool signedOn(CommandContext& ctx, const QDate& day) {
  return ctx.store.db()
      .scalar("SELECT 1 FROM sign_ins WHERE user_id = ? AND day = ?", {ctx.user(), day.toString(Qt::ISODate)})
      .has_value();
}

// Consecutive days signed in just before `day`.
qint64 streakBefore(CommandContext& ctx, const QDate& day) {
  // Walks back one day at a time from the day before `day` and stops at the first day with no
  // sign-in. Each step is one query, so a 10-day streak costs 11 queries. Example: signed in on
  // the two days before but not the third, so the streak is 2 and the reward is 5 + 2*2 = 9.
  qint64 streak = 0;
  for (QDate d = day.addDays(-1); signedOn(ctx, d); d = d.addDays(-1)) ++streak;
  return streak;
}

// Lists up to three packages from categories 1 and 3, lowest id first, each as type 2 with its
// icon made into a link. The same ticker ads as the home page go under adInfo.
QVariantMap otherInfo(CommandContext& ctx) {
  auto rows = ctx.store.db().prepare(
      "SELECT id, flow_name, icon FROM packages WHERE category_id IN (1, 3) ORDER BY id LIMIT 3");
  QVariantList recommendList;
  while (rows->step()) {
    recommendList << QVariantMap{
        {QStringLiteral("id"), rows->integer(0)},
        {QStringLiteral("objId"), rows->integer(0)},
        {QStringLiteral("objName"), rows->text(1)},
        {QStringLiteral("type"), 2},
        {QStringLiteral("iconPath"), ctx.link(rows->text(2))},
    };
  }
  // The reading entry is always added after the packages, so the list holds one to four entries.
  recommendList << QVariantMap{
      {QStringLiteral("id"), 100},
      {QStringLiteral("objId"), 501},
      {QStringLiteral("objName"), QStringLiteral("澄川阅读")},
      {QStringLiteral("type"), 1},
      {QStringLiteral("iconPath"), ctx.link(QStringLiteral("/images/task_read.png"))},
  };
  return QVariantMap{
      {QStringLiteral("foundAppTitle"), QStringLiteral("发现好应用")},
      {QStringLiteral("foundAppDesc"), QStringLiteral("下载推荐应用,赚更多智慧豆")},
      {QStringLiteral("foundAppBtnText"), QStringLiteral("去看看")},
      {QStringLiteral("foundAppType"), 1},
      {QStringLiteral("recommendTitle"), QStringLiteral("为您推荐")},
      {QStringLiteral("recommendList"), recommendList},
      {QStringLiteral("adInfo"), QVariantMap{{QStringLiteral("placeType"), 5},
                                             {QStringLiteral("token"), QStringLiteral("sign")},
                                             {QStringLiteral("confId"), QStringLiteral("sign")},
                                             {QStringLiteral("adInfoList"), adEntries(ctx, "ticker", true)}}},
      {QStringLiteral("appUsedStatus"), 0},
  };
}

// Reports this month's sign-ins and, for today, either the score already given or the score a
// sign-in now would give.
CommandReply dailySignInfo(CommandContext& ctx) {
  const qint64 userId = ctx.user();
  auto& db = ctx.store.db();
  const QDate today = ctx.store.clock().now().date();
  // The month is matched against the first seven characters of the stored ISO day, e.g. "2024-05"
  // matches "2024-05-17". signInDays then becomes day numbers such as "3,4,17".
  const QString month = today.toString(QStringLiteral("yyyy-MM"));
  auto days = db.prepare("SELECT day FROM sign_ins WHERE user_id = ? AND substr(day, 1, 7) = ? ORDER BY day");
  days->bind(1, userId).bind(2, month);
  QStringList signInDays;
  while (days->step()) signInDays << QString::number(QDate::fromString(days->text(0), Qt::ISODate).day());

  // When set, this also turns signIndex to 1. Unset, the score shown is computed from the streak
  // and nothing is written.
  const auto todayScore =
      db.scalar("SELECT score FROM sign_ins WHERE user_id = ? AND day = ?", {userId, today.toString(Qt::ISODate)});
  return CommandReply::ok(QVariantMap{
      {QStringLiteral("times"), db.scalar("SELECT COUNT(*) FROM sign_ins WHERE user_id = ?", {userId}).value_or(0)},
      {QStringLiteral("totalScore"),
       db.scalar("SELECT COALESCE(SUM(score), 0) FROM sign_ins WHERE user_id = ?", {userId}).value_or(0)},
      {QStringLiteral("score"), todayScore ? *todayScore : signInReward(streakBefore(ctx, today))},
      {QStringLiteral("signInDays"), signInDays.join(u',')},
      {QStringLiteral("timesPerMonth"), signInDays.size()},
      {QStringLiteral("signInRule"),
       QStringLiteral("每日签到可获得智慧豆##连续签到每天多得2智慧豆,最多每天15智慧豆##中断签到后从5智慧豆重新开始")},
      {QStringLiteral("otherInfo"), otherInfo(ctx)},
      {QStringLiteral("signIndex"), todayScore ? 1 : 0},
  });
}

// A second sign-in on the same day fails with SignedInToday. The streak is read before the insert,
// so today's row is not counted.
CommandReply dailySignPost(CommandContext& ctx) {
  const QDate today = ctx.store.clock().now().date();
  if (signedOn(ctx, today)) throw CommandFailure(ResultCode::SignedInToday, QStringLiteral("今日已签到"));
  const qint64 streak = streakBefore(ctx, today);
  // nextScore assumes tomorrow continues the streak. Streak 2 gives 9 now and 11 next; at streak 5
  // or more both are 15.
  const qint64 score = signInReward(streak);
  ctx.store.db().run("INSERT INTO sign_ins(user_id, day, score) VALUES(?, ?, ?)",
                     {ctx.user(), today.toString(Qt::ISODate), score});
  // The sign_ins row is written first and the beans are credited second. A repeat call then finds
  // today's row and is refused before any beans change.
  ctx.store.changeBeans(ctx.user(), score, QStringLiteral("每日签到"));
  CommandReply reply = CommandReply::ok(
      QVariantMap{{QStringLiteral("currScore"), score}, {QStringLiteral("nextScore"), signInReward(streak + 1)}},
      QStringLiteral("签到成功"));
  // respScore carries the beans just gained, alongside the payload.
  reply.respScore = score;
  return reply;
}

// Pages the user's bean history newest id first. total counts every row of the user, so Paging can
// tell how many pages there are.
CommandReply customerScoreHistory(CommandContext& ctx) {
  const qint64 userId = ctx.user();
  const qint64 page = ctx.pageNo();
  auto& db = ctx.store.db();
  const qint64 total = db.scalar("SELECT COUNT(*) FROM bean_history WHERE user_id = ?", {userId}).value_or(0);
  auto rows = db.prepare(
      "SELECT id, created, reason, score FROM bean_history WHERE user_id = ? ORDER BY id DESC LIMIT ? OFFSET ?");
  rows->bind(1, userId).bind(2, Paging::kPageSize).bind(3, Paging::offset(page));
  QVariantList elements;
  while (rows->step()) {
    // The key "resion" is kept as written, since it is what the client reads.
    elements << QVariantMap{
        {QStringLiteral("id"), rows->integer(0)},
        {QStringLiteral("createTime"), rows->text(1)},
        {QStringLiteral("resion"), rows->text(2)},
        {QStringLiteral("score"), rows->integer(3)},
    };
  }
  return CommandReply::ok(Paging::page(elements, page, total));
}

}  // namespace

void registerEarnCommands(CommandRegistry& registry) {
  registry.add(QStringLiteral("DailySignInfo"), true, dailySignInfo);
  registry.add(QStringLiteral("DailySignPost"), true, dailySignPost);
  registry.add(QStringLiteral("CustomerScoreHistory"), true, customerScoreHistory);
}
