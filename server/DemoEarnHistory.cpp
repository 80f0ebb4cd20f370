/*
 * Writes the earning side of the demo data through ServerStore's database. populateCatalogue adds
 * share campaigns, one share way, play tasks and the demo friend. populateUser gives one existing
 * user a month of sign-ins and bean movements, credits their net sum to the user's score, and
 * records play bindings made by the user and by the friend for the user. populateUser finds tasks
 * by do_type and the friend by kFriendMobile, so it relies on rows populateCatalogue has already
 * written; without them the bindings fall back to play id 0 and the friend's part is skipped.
 * Every timestamp is counted back from the store clock's current date.
 */
#include "server/DemoEarnHistory.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <vector>

#include "server/ServerStore.h"

namespace DemoEarnHistory {

namespace {

// Builds a local time on the clock's date minus days, with a fixed time of day rather than the
// current one; for example days 3, hour 14, minute 0 gives three days before today at 14:00:00.
QString stampDaysAgo(ServerStore& store, int days, int hour, int minute) {
  const QDateTime at(store.clock().now().date().addDays(-days), QTime(hour, minute));
  return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Returns the ids of every play task with that do_type, lowest id first, so tasks inserted earlier
// come before those added here. The vector is empty when none match, and the callers' size checks
// allow for that.
std::vector<qint64> taskIds(ServerStore& store, int doType) {
  auto rows = store.db().prepare("SELECT id FROM play_tasks WHERE do_type = ? ORDER BY id");
  rows->bind(1, doType);
  std::vector<qint64> ids;
  while (rows->step()) ids.push_back(rows->integer(0));
  return ids;
}

// One bean_history row before sorting: when it happened, counted back in days with a fixed time of
// day, and the change to the balance, which is negative for exchanges.
struct Movement {
  int daysAgo;
  int hour;
  int minute;
  QString reason;
  qint64 score;
};

}  // namespace

// Writes rows shared by all users. The play tasks and the friend must exist before populateUser
// runs, or its bindings cannot point at them.
void populateCatalogue(ServerStore& store) {
  auto& db = store.db();

  // More campaigns, so the share list runs over several pages.
  const struct {
    const char* title;
    const char* content;
    const char* img;
    int count;
  } items[] = {
      {"早鸟流量", "早上7点前订购,流量加送20%", "/images/share_morning.png", 356},
      {"校园流量卡", "学生专享,每月30G校园流量", "/images/share_campus.jpg", 298},
      {"家庭共享", "一家人共享流量,月月省钱", "/images/share_family.png", 187},
      {"旅行流量包", "出游不断网,7天全国流量包", "/images/share_travel.gif", 166},
      {"视频专属流量", "追剧刷视频,专属流量不限速", "/images/share_video.jpg", 154},
      {"音乐流量包", "听歌免流量,百万曲库随心听", "/images/share_music.png", 121},
      {"游戏加速包", "低延迟游戏专属通道", "/images/share_game.png", 97},
      {"智慧豆翻倍", "本周分享赚豆翻倍", "/images/share_double.gif", 88},
      {"签到满月礼", "连续签到30天领取满月礼包", "/images/share_month.jpg", 73},
      {"好友助力", "邀请三位好友助力,领取大流量", "/images/share_help.png", 51},
      {"夜猫子专享", "深夜流量五折起", "/images/share_owl.jpg", 40},
      {"流量银行", "没用完的流量存起来下月用", "/images/share_bank.png", 22},
      {"新品首发", "新流量包限时首发优惠", "/images/share_new.gif", 9},
  };
  for (const auto& item : items) {
    db.run("INSERT INTO share_items(title, content, img, share_count) VALUES(?, ?, ?, ?)",
           {QString::fromUtf8(item.title), QString::fromUtf8(item.content), item.img, item.count});
  }

  // Every platform the app shares to has its way.
  db.run(
      "INSERT INTO share_ways(share_type_id, name, icon, content, url, title, icon_path) VALUES(?, ?, ?, ?, ?, ?, ?)",
      {7, QStringLiteral("人人网"), "/images/way_renren.png",
       QStringLiteral("我在%!system_app!%赚流量,快来一起玩%!link_url!%邀请码:%!invite_code!%"), "/pages/download.html",
       QStringLiteral("雾岚星语站"), "/images/share_logo.png"});

  // Play tasks enough for a second page of recommended orders, and more follows and applications.
  const struct {
    int doType;
    int target;
    const char* name;
    const char* icon;
    const char* award;
    const char* qr;
    const char* remark;
    int score;
  } tasks[] = {
      {3, 2, "100M省内流量包", "/images/pkg_100.png", "好友订购奖励30智慧豆", "", "推荐好友订购流量包", 30},
      {3, 4, "1G全国流量包", "/images/pkg_1g.png", "好友订购奖励80智慧豆", "", "推荐好友订购流量包", 80},
      {3, 6, "500M夜间流量包", "/images/pkg_night.png", "好友订购奖励20智慧豆", "", "推荐好友订购流量包", 20},
      {3, 1, "30M省内流量包(续订)", "/images/pkg_30.png", "好友续订奖励10智慧豆", "", "推荐好友续订流量包", 10},
      {3, 3, "300M全国流量包(续订)", "/images/pkg_300.png", "好友续订奖励20智慧豆", "", "推荐好友续订流量包", 20},
      {3, 5, "50M特惠流量包(限时)", "/images/pkg_50.png", "好友订购奖励25智慧豆", "", "限时推荐,奖励加倍", 25},
      {3, 2, "100M省内流量包(周末)", "/images/pkg_100.png", "好友订购奖励35智慧豆", "", "周末推荐,奖励加倍", 35},
      {3, 4, "1G全国流量包(会员日)", "/images/pkg_1g.png", "好友订购奖励100智慧豆", "", "会员日推荐奖励最高", 100},
      {4, 603, "澄川通信服务号", "/images/task_service.png", "好友关注奖励10智慧豆", "/images/qr_service.png",
       "微信搜索\"澄川通信服务\"关注服务号", 10},
      {4, 604, "雾岚星语站社区", "/images/task_forum.png", "好友关注奖励15智慧豆", "/images/qr_forum.png",
       "扫描二维码加入社区", 15},
      {2, 502, "澄川音乐", "/images/task_music.png", "好友安装奖励20智慧豆", "", "推荐好友安装应用", 20},
  };
  // Inserts 8 tasks of do_type 3, 2 of do_type 4 and 1 of do_type 2; populateUser picks the
  // do_type 3 and 4 ones by their position in id order.
  for (const auto& t : tasks) {
    db.run(
        "INSERT INTO play_tasks(do_type, target_id, target_name, target_icon, award_title, do_qr, remark, "
        "award_score) VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
        {t.doType, t.target, QString::fromUtf8(t.name), t.icon, QString::fromUtf8(t.award), t.qr,
         QString::fromUtf8(t.remark), t.score});
  }

  // The friend whose recommendations each user finds among their own tasks.
  db.run("INSERT INTO users(mobile, secret, nick_name, invite_code, created) VALUES(?, ?, ?, ?, ?)",
         {QString::fromLatin1(kFriendMobile), ServerStore::randomHex(16), QStringLiteral("豆友0001"),
          QStringLiteral("Q") + ServerStore::randomDigits(7), store.clock().stamp()});
}

// Does nothing for an unknown user id, because the friend part needs the user's mobile.
void populateUser(ServerStore& store, qint64 userId) {
  auto& db = store.db();
  const auto user = store.userById(userId);
  if (!user) return;

  // A month of sign-ins before today (today is left to sign), with two missed days; the reward
  // grows with the streak as the sign-in command gives it.
  std::vector<Movement> movements;
  qint64 streak = 0;
  // Days 26 down to 1, less the missed days 17 and 9, give 24 sign-ins in three streaks that are
  // 9, 7 and 8 days long.
  for (int daysAgo = 26; daysAgo >= 1; --daysAgo) {
    if (daysAgo == 17 || daysAgo == 9) {
      streak = 0;
      continue;
    }
    // The reward starts at 5 and rises by 2 per day of streak, reaching its cap of 15 on the sixth
    // day. The first run gives 5, 7, 9, 11, 13 and four times 15, which is 105; the three runs add
    // up to 270.
    const qint64 score = 5 + 2 * std::min<qint64>(streak, 5);
    ++streak;
    db.run("INSERT INTO sign_ins(user_id, day, score) VALUES(?, ?, ?)",
           {userId, store.clock().now().date().addDays(-daysAgo).toString(Qt::ISODate), score});
    // Sign-ins fall at 8 o'clock, and since daysAgo is at most 26 the minute runs from 11 to 36.
    movements.push_back({daysAgo, 8, 10 + daysAgo % 40, QStringLiteral("每日签到"), score});
  }

  // What else the month brought and cost.
  const Movement others[] = {
      {25, 12, 5, QStringLiteral("分享奖励"), 10},
      {24, 19, 40, QStringLiteral("分享奖励"), 10},
      {22, 21, 2, QStringLiteral("邀请好友注册奖励"), 50},
      {20, 13, 30, QStringLiteral("推荐好友订购奖励"), 30},
      {18, 10, 0, QStringLiteral("兑换10M流量"), -100},
      {16, 20, 15, QStringLiteral("分享奖励"), 10},
      {14, 9, 45, QStringLiteral("订购30M省内流量包赠送"), 30},
      {12, 18, 20, QStringLiteral("分享奖励"), 10},
      {11, 22, 5, QStringLiteral("邀请好友注册奖励"), 50},
      {7, 11, 11, QStringLiteral("推荐好友关注奖励"), 10},
      {5, 16, 35, QStringLiteral("分享奖励"), 20},
      {3, 14, 0, QStringLiteral("兑换30M流量"), -280},
      {2, 20, 50, QStringLiteral("分享奖励"), 10},
      {1, 12, 25, QStringLiteral("消息领取智慧豆"), 10},
  };
  // The 14 other movements join the 24 sign-ins, giving 38 history rows in all.
  movements.insert(movements.end(), std::begin(others), std::end(others));
  // Oldest first, so that the history (newest first by id) reads back in time.
  std::stable_sort(movements.begin(), movements.end(), [](const Movement& a, const Movement& b) {
    // Puts the larger daysAgo first and, within one day, the earlier time first; on day 25 the
    // 08:35 sign-in comes before the 12:05 share reward.
    return a.daysAgo != b.daysAgo ? a.daysAgo > b.daysAgo : (a.hour * 60 + a.minute) < (b.hour * 60 + b.minute);
  });
  // Sums every score: 270 from sign-ins and -130 from the others, so 140 here.
  qint64 total = 0;
  for (const Movement& m : movements) {
    total += m.score;
    db.run("INSERT INTO bean_history(user_id, created, reason, score) VALUES(?, ?, ?, ?)",
           {userId, stampDaysAgo(store, m.daysAgo, m.hour, m.minute), m.reason, m.score});
  }
  // Adds the net sum to whatever score the user already has, and never adds a negative amount.
  db.run("UPDATE users SET score = score + ? WHERE id = ?", {std::max<qint64>(total, 0), userId});

  // Friends the user invited and tasks the user recommended, done and still open.
  const auto orders = taskIds(store, 3);
  // Tasks of do_type 3 and 4 in id order; the bindings below index into them and take 0 when fewer
  // exist.
  const auto follows = taskIds(store, 4);
  const struct {
    int doType;
    qint64 playId;
    const char* mobile;
    int status;
    int daysAgo;
  } bindings[] = {
      {1, 0, "13912340001", 1, 22},
      {1, 0, "13912340002", 1, 11},
      {1, 0, "13912340003", 0, 6},
      {1, 0, "13912340004", 0, 2},
      {3, orders.size() > 0 ? orders[0] : 0, "13912340011", 1, 20},
      {3, orders.size() > 1 ? orders[1] : 0, "13912340012", 0, 8},
      {3, orders.size() > 2 ? orders[2] : 0, "13912340013", 0, 4},
      {4, follows.size() > 0 ? follows[0] : 0, "13912340021", 1, 7},
      {4, follows.size() > 1 ? follows[1] : 0, "13912340022", 0, 1},
  };
  // Rows of do_type 1 carry play id 0 and only a mobile; statuses 1 and 0 give both outcomes for
  // each kind.
  for (const auto& b : bindings) {
    // The epoch column is parsed back from the same string, so created and created_epoch describe
    // the same local moment at 15:20.
    const QString created = stampDaysAgo(store, b.daysAgo, 15, 20);
    db.run(
        "INSERT INTO play_bindings(user_id, play_id, do_type, to_mobile, status, created, created_epoch) "
        "VALUES(?, ?, ?, ?, ?, ?, ?)",
        {userId, b.playId, b.doType, QString::fromLatin1(b.mobile), b.status, created,
         QDateTime::fromString(created, QStringLiteral("yyyy-MM-dd HH:mm:ss")).toSecsSinceEpoch()});
  }

  // Tasks the demo friend recommended to this user: an order and a follow still open, one of
  // each done.
  const auto friendId = db.scalar("SELECT id FROM users WHERE mobile = ?", {QString::fromLatin1(kFriendMobile)});
  // Stops when the friend row is absent or when the user is the friend, so no one receives their
  // own recommendations.
  if (!friendId || user->mobile == QLatin1String(kFriendMobile)) return;
  const struct {
    int doType;
    qint64 playId;
    int status;
    int daysAgo;
  } received[] = {
      {3, orders.size() > 3 ? orders[3] : 0, 0, 3},
      {4, follows.size() > 2 ? follows[2] : 0, 0, 2},
      {3, orders.size() > 1 ? orders[1] : 0, 1, 15},
      {4, follows.size() > 0 ? follows[0] : 0, 1, 13},
  };
  // Here the friend is the user_id and this user's mobile is the to_mobile, the reverse of the
  // bindings above.
  for (const auto& r : received) {
    // A task index past the end gives play id 0, and such a row is not written.
    if (r.playId == 0) continue;
    const QString created = stampDaysAgo(store, r.daysAgo, 10, 30);
    db.run(
        "INSERT INTO play_bindings(user_id, play_id, do_type, to_mobile, status, created, created_epoch) "
        "VALUES(?, ?, ?, ?, ?, ?, ?)",
        {*friendId, r.playId, r.doType, user->mobile, r.status, created,
         QDateTime::fromString(created, QStringLiteral("yyyy-MM-dd HH:mm:ss")).toSecsSinceEpoch()});
  }
}

}  // namespace DemoEarnHistory
