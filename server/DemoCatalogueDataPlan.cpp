// The data-plan screens' part of the demo catalogue: packages in every exchange state, offers of
// both kinds the app lists, other subscribers' orders and exchanges over several pages, and a
// plan, coupons and exchanges of each new user that show every state the screens draw.
#include <QDateTime>

#include "server/DemoCatalogue.h"
#include "server/ServerStore.h"

namespace DemoCatalogue {

namespace {

// Other subscribers, whose orders and exchanges fill the packages' records.
constexpr int kDemoSubscribers = 30;

struct Records {
  const char* package;
  int kind;  // 1 orders, 2 exchanges
  int count;
};

qint64 packageId(ServerStore& store, const QString& name) {
  return store.db().scalar("SELECT id FROM packages WHERE flow_name = ?", {name}).value_or(0);
}

void exchangePackage(ServerStore& store, const char* name, int score, int size, int stock, int monthlyLimit) {
  const QString summary =
      QStringLiteral("兑换成功后24小时内到账##每月每个号码限兑换%1次##兑换后不可退订").arg(monthlyLimit);
  store.db().run(
      "INSERT INTO packages(category_id, type_name, type_desc, flow_type_id, flow_name, icon, score, "
      "continue_score, price, present, size, summary, stock, only4g, monthly_limit, needs_code) "
      "VALUES(2, ?, ?, 21, ?, ?, ?, 0, '0元', '', ?, ?, ?, 0, ?, 0)",
      {QStringLiteral("兑换流量包"), QStringLiteral("智慧豆兑换,每月限量"), QString::fromUtf8(name),
       QStringLiteral("/images/dui_%1.png").arg(size), score, size, summary, stock, monthlyLimit});
}

}  // namespace

void populateDataPlan(ServerStore& store) {
  auto& db = store.db();

  // The 4G package has stock, so that its 4G rule is what a user meets; a package of its own is
  // sold out; one more to show this month's limit reached.
  db.run("UPDATE packages SET stock = 50 WHERE flow_name = ?", {QStringLiteral("500M 4G流量")});
  exchangePackage(store, "200M流量", 1800, 200, 0, 1);
  exchangePackage(store, "50M流量", 450, 50, 30, 1);

  // Offers of kind 0 ("享福利", the home screen's bar and banners), beside those of kind 1.
  const struct {
    int agioType;
    const char* title;
    const char* icon;
    const char* present;
    int used;
    const char* link;
    int praise;
  } offers[] = {
      {0, "话费充值满100减5", "/images/agio_charge.png", "话费充值立减,每月限一次", 3560, "/pages/activity/agio4.html",
       612},
      {0, "新用户专享流量礼包", "/images/agio_gift.jpg", "首次登录即可领取", 1875, "/pages/activity/gift.html", 248},
      {0, "周末电影票半价", "/images/agio_movie.png", "周末观影半价,先到先得", 954, "", 130},
      {1, "阅读会员季卡", "/images/agio_read.png", "海量好书免流量阅读", 621, "/pages/activity/agio5.html", 75},
  };
  for (const auto& o : offers) {
    db.run(
        "INSERT INTO agio(agio_type, title, icon, present, used_number, link_url, type, praise_number) "
        "VALUES(?, ?, ?, ?, ?, ?, 1, ?)",
        {o.agioType, QString::fromUtf8(o.title), o.icon, QString::fromUtf8(o.present), o.used, o.link, o.praise});
  }

  // Other subscribers' orders and exchanges, one every few hours up to now (the records list the
  // newest first).
  std::vector<qint64> subscribers;
  for (int i = 1; i <= kDemoSubscribers; ++i) {
    const QString mobile = QStringLiteral("1350000%1").arg(i, 4, 10, QChar(u'0'));
    db.run("INSERT INTO users(mobile, secret, nick_name, invite_code, created) VALUES(?, ?, ?, ?, ?)",
           {mobile, ServerStore::randomHex(16), QStringLiteral("用户") + mobile.right(4),
            QStringLiteral("Q") + ServerStore::randomDigits(7), store.clock().stamp()});
    subscribers.push_back(db.lastInsertId());
  }
  const Records records[] = {
      {"100M省内流量包", 1, 25}, {"300M全国流量包", 1, 12}, {"1G全国流量包", 1, 4},
      {"50M特惠流量包", 1, 14},  {"10M流量", 2, 23},        {"30M流量", 2, 6},
  };
  const QDateTime now = store.clock().now();
  for (const Records& r : records) {
    const qint64 id = packageId(store, QString::fromUtf8(r.package));
    for (int i = 0; i < r.count; ++i) {
      const QDateTime when = now.addSecs(-qint64(r.count - i) * 5 * 3600 - 600);
      db.run(
          "INSERT INTO orders(user_id, package_id, kind, relation_id, created, created_epoch) VALUES(?, ?, ?, 0, ?, ?)",
          {subscribers[size_t(i) % subscribers.size()], id, r.kind,
           when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), when.toSecsSinceEpoch()});
    }
  }
}

void populateDataPlanUser(ServerStore& store, qint64 userId) {
  auto& db = store.db();

  // A third usage type, and one the server reports without products (the app shows no row for it).
  db.run("INSERT INTO usage_types(user_id, type_name) VALUES(?, ?)", {userId, QStringLiteral("本地流量")});
  const qint64 local = db.lastInsertId();
  db.run("INSERT INTO usage_products(type_id, pro_name, total, used, transfer) VALUES(?, ?, 100, 20, 0)",
         {local, QStringLiteral("本地夜间流量")});
  db.run("INSERT INTO usage_types(user_id, type_name) VALUES(?, ?)", {userId, QStringLiteral("定向流量")});

  // Coupons for the remaining status and retry combinations: unused with a retry flag, used
  // after a retry, and expired by its state rather than its date.
  const QDate today = store.clock().now().date();
  const struct {
    int size;
    int type;
    const char* remark;
    int state;
    int retry;
  } tickets[] = {
      {40, 1, "省内流量券", 0, 1},
      {15, 2, "全国通用流量券", 2, 1},
      {25, 1, "省内流量券", 3, 1},
  };
  for (const auto& t : tickets) {
    db.run(
        "INSERT INTO tickets(user_id, ticket, size, ticket_type, effect_date, over_date, remark, state, is_retry) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {userId, ServerStore::randomDigits(12), t.size, t.type, today.addDays(-20).toString(Qt::ISODate),
         today.addDays(30).toString(Qt::ISODate), QString::fromUtf8(t.remark), t.state, t.retry});
  }

  // Exchanges of this user: this month's limit reached on one package, one still being processed.
  const QDateTime now = store.clock().now();
  const QDateTime earlier = now.addSecs(-600);
  db.run("INSERT INTO orders(user_id, package_id, kind, relation_id, created, created_epoch) VALUES(?, ?, 2, 0, ?, ?)",
         {userId, packageId(store, QStringLiteral("50M流量")), earlier.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
          earlier.toSecsSinceEpoch()});
  db.run("INSERT INTO orders(user_id, package_id, kind, relation_id, created, created_epoch) VALUES(?, ?, 2, 0, ?, ?)",
         {userId, packageId(store, QStringLiteral("30M流量")), store.clock().stamp(), store.clock().epochSeconds()});
}

}  // namespace DemoCatalogue
