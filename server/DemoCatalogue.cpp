#include "server/DemoCatalogue.h"

#include <QDate>

#include "server/ServerStore.h"

namespace DemoCatalogue {

namespace {

void ad(ServerStore& store, const char* place, const QString& title, int openType, int redirect, const char* image,
        const QString& url, qint64 objId, const QString& present) {
  store.db().run(
      "INSERT INTO ads(place, title, open_type, client_redirect, image, url, obj_id, present) "
      "VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
      {place, title, openType, redirect, image, url, objId, present});
}

struct Package {
  int category;
  const char* typeName;
  const char* typeDesc;
  int flowTypeId;
  const char* name;
  const char* icon;
  int score;
  int continueScore;
  const char* price;
  int size;
  int stock;
  int only4g;
  int monthlyLimit;
  int needsCode;
};

void package(ServerStore& store, const Package& p) {
  const QString present = QStringLiteral("本流量包当月有效,月底清零##订购后立即生效##仅限本网用户订购");
  const QString summary =
      QStringLiteral("兑换成功后24小时内到账##每月每个号码限兑换%1次##兑换后不可退订").arg(p.monthlyLimit);
  store.db().run(
      "INSERT INTO packages(category_id, type_name, type_desc, flow_type_id, flow_name, icon, score, "
      "continue_score, price, present, size, summary, stock, only4g, monthly_limit, needs_code) "
      "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {p.category, QString::fromUtf8(p.typeName), QString::fromUtf8(p.typeDesc), p.flowTypeId,
       QString::fromUtf8(p.name), p.icon, p.score, p.continueScore, QString::fromUtf8(p.price), present, p.size,
       summary, p.stock, p.only4g, p.monthlyLimit, p.needsCode});
}

}  // namespace

void populate(ServerStore& store) {
  auto& db = store.db();

  // Home ticker, pop-up, bottom strip, and the banners of the three package pages and the pay entry.
  ad(store, "ticker", QStringLiteral("每日签到领智慧豆，连签奖励翻倍"), 2, 0, "/images/banner_sign.png",
     "/pages/activity/sign.html", 0, QStringLiteral("签到有礼"));
  ad(store, "ticker", QStringLiteral("30M流量包限时特惠，订购送智慧豆"), 1, 205, "/images/banner_pkg.png", "", 1,
     QStringLiteral("限时特惠"));
  ad(store, "ticker", QStringLiteral("智慧豆兑换流量，100M等你来抢"), 1, 210, "/images/banner_dui.png", "", 7,
     QStringLiteral("兑换专区"));
  ad(store, "popup", QStringLiteral("新春流量红包"), 2, 0, "/images/popup_gift.png", "/pages/activity/gift.html", 0,
     QStringLiteral("新春红包"));
  ad(store, "bottom", QStringLiteral("流量充值中心"), 1, 3100, "/images/bottom_pay.png", "", 0, QStringLiteral("充值"));
  ad(store, "bottom", QStringLiteral("优惠专区"), 1, 3200, "/images/bottom_agio.png", "", 0, QStringLiteral("优惠"));
  for (const char* place : {"banner1", "banner2", "banner3", "pay"}) {
    ad(store, place, QStringLiteral("流量节，订购赢好礼"), 2, 0, "/images/banner_flow.png", "/pages/activity/flow.html",
       0, QStringLiteral("流量节"));
    ad(store, place, QStringLiteral("邀请好友一起赚流量"), 1, 3100, "/images/banner_invite.jpg", "", 0,
       QStringLiteral("邀请有礼"));
  }

  // Packages: ids 1-6 are ordered (top-up page, category 1; discount page, category 3), ids 7-10 exchanged.
  const Package packages[] = {
      {1, "省内流量包", "省内使用,当月有效", 11, "30M省内流量包", "/images/pkg_30.png", 30, 10, "3元", 30, 999, 0, 5,
       1},
      {1, "省内流量包", "省内使用,当月有效", 11, "100M省内流量包", "/images/pkg_100.png", 60, 20, "5元", 100, 999, 0, 5,
       1},
      {1, "全国流量包", "全国通用,当月有效", 12, "300M全国流量包", "/images/pkg_300.png", 100, 30, "20元", 300, 999, 0,
       5, 0},
      {1, "全国流量包", "全国通用,当月有效", 12, "1G全国流量包", "/images/pkg_1g.png", 200, 50, "30元", 1024, 999, 0, 5,
       1},
      {3, "特惠流量包", "限时特惠,先到先得", 13, "50M特惠流量包", "/images/pkg_50.png", 40, 10, "2元", 50, 999, 0, 5,
       1},
      {3, "夜间流量包", "23点至7点使用", 14, "500M夜间流量包", "/images/pkg_night.png", 50, 10, "5元", 500, 999, 0, 5,
       0},
      {2, "兑换流量包", "智慧豆兑换,每月限量", 21, "10M流量", "/images/dui_10.png", 100, 0, "0元", 10, 200, 0, 2, 0},
      {2, "兑换流量包", "智慧豆兑换,每月限量", 21, "30M流量", "/images/dui_30.png", 280, 0, "0元", 30, 100, 0, 1, 0},
      {2, "兑换流量包", "智慧豆兑换,每月限量", 21, "100M流量", "/images/dui_100.png", 900, 0, "0元", 100, 20, 0, 1, 0},
      {2, "4G专享", "4G用户专享兑换", 22, "500M 4G流量", "/images/dui_500.png", 4000, 0, "0元", 500, 0, 1, 1, 0},
  };
  for (const Package& p : packages) package(store, p);

  // Discount offers: two kinds of offer lists.
  const struct {
    int agioType;
    const char* title;
    const char* icon;
    const char* present;
    int used;
    const char* link;
    int type;
    int praise;
  } offers[] = {
      {1, "视频会员月卡5折", "/images/agio_video.png", "热门视频平台会员,流量免费看", 1280,
       "/pages/activity/agio1.html", 1, 320},
      {1, "音乐畅听包", "/images/agio_music.png", "百万曲库,免流量畅听", 860, "/pages/activity/agio2.html", 1, 154},
      {1, "游戏礼包", "/images/agio_game.jpg", "新游礼包限量领取", 432, "", 2, 87},
      {2, "外卖红包", "/images/agio_food.png", "满30减10", 2210, "/pages/activity/agio3.html", 1, 501},
  };
  for (const auto& o : offers) {
    db.run(
        "INSERT INTO agio(agio_type, title, icon, present, used_number, link_url, type, praise_number) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
        {o.agioType, QString::fromUtf8(o.title), o.icon, QString::fromUtf8(o.present), o.used, o.link, o.type,
         o.praise});
  }

  // Share-to-earn campaigns; pictures in all three formats so row sizing meets each.
  const struct {
    const char* title;
    const char* content;
    const char* img;
    int count;
  } items[] = {
      {"流量节狂欢", "流量节来了,订购流量包赢智慧豆!", "/images/share_festival.png", 1532},
      {"签到赢流量", "每天签到领智慧豆,连续签到奖励更多", "/images/share_sign.jpg", 987},
      {"邀请好友", "邀请好友注册,双方各得流量", "/images/share_invite.gif", 2301},
      {"夜间流量包", "500M夜间流量只要5元", "/images/share_night.png", 412},
      {"智慧豆兑换", "智慧豆可以兑换流量啦", "/images/share_dui.jpg", 256},
      {"优惠专区", "视频会员5折,音乐畅听", "/images/share_agio.png", 133},
      {"新春红包", "新春流量红包天天领", "/images/share_spring.gif", 78},
      {"4G专享", "4G用户专享大流量", "/images/share_4g.png", 64},
      {"流量券", "流量券可以转赠好友", "/images/share_ticket.jpg", 45},
      {"每日任务", "完成任务赚智慧豆", "/images/share_task.png", 30},
      {"周末狂欢", "周末订购加倍送豆", "/images/share_weekend.png", 12},
      {"会员日", "每月18日会员日", "/images/share_member.jpg", 5},
  };
  for (const auto& item : items) {
    db.run("INSERT INTO share_items(title, content, img, share_count) VALUES(?, ?, ?, ?)",
           {QString::fromUtf8(item.title), QString::fromUtf8(item.content), item.img, item.count});
  }

  // Share ways, named as the platforms are named in the app.
  const QString wayContent = QStringLiteral("我在%!system_app!%赚流量,快来一起玩%!link_url!%邀请码:%!invite_code!%");
  const struct {
    int typeId;
    const char* name;
    const char* icon;
  } ways[] = {
      {22, "微信好友", "/images/way_wechat.png"}, {23, "微信朋友圈", "/images/way_moments.png"},
      {24, "QQ好友", "/images/way_qq.png"},       {6, "QQ空间", "/images/way_qzone.png"},
      {1, "新浪微博", "/images/way_weibo.png"},   {18, "短信", "/images/way_sms.png"},
  };
  for (const auto& way : ways) {
    db.run(
        "INSERT INTO share_ways(share_type_id, name, icon, content, url, title, icon_path) "
        "VALUES(?, ?, ?, ?, ?, ?, ?)",
        {way.typeId, QString::fromUtf8(way.name), way.icon, wayContent, "/pages/download.html",
         QStringLiteral("雾岚星语站"), "/images/share_logo.png"});
  }

  // Play tasks: recommended applications (2), orders (3, targets are packages) and follows (4).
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
      {2, 501, "澄川阅读", "/images/task_read.png", "好友安装奖励20智慧豆", "", "推荐好友安装应用", 20},
      {3, 1, "30M省内流量包", "/images/pkg_30.png", "好友订购奖励30智慧豆", "", "推荐好友订购流量包", 30},
      {3, 3, "300M全国流量包", "/images/pkg_300.png", "好友订购奖励50智慧豆", "", "推荐好友订购流量包", 50},
      {3, 5, "50M特惠流量包", "/images/pkg_50.png", "好友订购奖励20智慧豆", "", "推荐好友订购流量包", 20},
      {4, 601, "澄川通信公众号", "/images/task_follow.png", "好友关注奖励10智慧豆", "/images/qr_follow.png",
       "微信搜索\"澄川通信\"关注公众号", 10},
      {4, 602, "雾岚星语站微博", "/images/task_weibo.png", "好友关注奖励10智慧豆", "/images/qr_weibo.png",
       "微博搜索\"雾岚星语站\"关注", 10},
  };
  for (const auto& t : tasks) {
    db.run(
        "INSERT INTO play_tasks(do_type, target_id, target_name, target_icon, award_title, do_qr, remark, "
        "award_score) VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
        {t.doType, t.target, QString::fromUtf8(t.name), t.icon, QString::fromUtf8(t.award), t.qr,
         QString::fromUtf8(t.remark), t.score});
  }

  // Group messages every user sees.
  db.run(
      "INSERT INTO messages(user_id, msg_type, redirect_type, title, content, msg, send_mobile, obj_id, url, "
      "send_type, created, score) VALUES(NULL, 1, 2, ?, ?, ?, '10086', 0, ?, 2, ?, 0)",
      {QStringLiteral("流量节活动开始啦"), QStringLiteral("流量节期间订购任意流量包即送智慧豆,快来参加吧!"),
       QStringLiteral("流量节活动"), "/pages/activity/flow.html", store.clock().stamp()});
  db.run(
      "INSERT INTO messages(user_id, msg_type, redirect_type, title, content, msg, send_mobile, obj_id, url, "
      "send_type, created, score) VALUES(NULL, 1, 8, ?, ?, ?, '10086', 7, '', 2, ?, 0)",
      {QStringLiteral("智慧豆兑换上新"), QStringLiteral("10M流量只需100智慧豆,每月限兑2次。"),
       QStringLiteral("兑换上新"), store.clock().stamp()});
}

void populateUser(ServerStore& store, qint64 userId) {
  auto& db = store.db();
  const QString now = store.clock().stamp();
  const QDate today = store.clock().now().date();

  // The plan: two usage types with their products (megabytes).
  db.run("INSERT INTO usage_types(user_id, type_name) VALUES(?, ?)", {userId, QStringLiteral("国内流量")});
  qint64 type = db.lastInsertId();
  db.run("INSERT INTO usage_products(type_id, pro_name, total, used, transfer) VALUES(?, ?, 500, 320, 0)",
         {type, QStringLiteral("基础套餐国内流量")});
  db.run("INSERT INTO usage_products(type_id, pro_name, total, used, transfer) VALUES(?, ?, 300, 50, 100)",
         {type, QStringLiteral("流量加油包")});
  db.run("INSERT INTO usage_types(user_id, type_name) VALUES(?, ?)", {userId, QStringLiteral("省内流量")});
  type = db.lastInsertId();
  db.run("INSERT INTO usage_products(type_id, pro_name, total, used, transfer) VALUES(?, ?, 200, 80, 0)",
         {type, QStringLiteral("省内闲时流量")});

  // Coupons in each state: two usable, one being processed, one failed (retry), one used, one expired.
  const QString effect = today.addDays(-10).toString(Qt::ISODate);
  const QString over = today.addDays(60).toString(Qt::ISODate);
  const QString past = today.addDays(-1).toString(Qt::ISODate);
  const struct {
    int size;
    int type;
    const char* remark;
    int state;
    int retry;
    bool expired;
  } tickets[] = {
      {50, 2, "全国通用流量券", 0, 0, false}, {100, 1, "省内流量券", 0, 0, false},
      {30, 2, "全国通用流量券", 1, 0, false}, {20, 1, "省内流量券", 1, 1, false},
      {10, 2, "全国通用流量券", 2, 0, false}, {70, 2, "全国通用流量券", 0, 0, true},
  };
  for (const auto& t : tickets) {
    db.run(
        "INSERT INTO tickets(user_id, ticket, size, ticket_type, effect_date, over_date, remark, state, is_retry) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {userId, ServerStore::randomDigits(12), t.size, t.type, effect, t.expired ? past : over,
         QString::fromUtf8(t.remark), t.state, t.retry});
  }

  // Welcome messages to this user alone; the first offers beans.
  db.run(
      "INSERT INTO messages(user_id, msg_type, redirect_type, title, content, msg, send_mobile, obj_id, url, "
      "send_type, created, score) VALUES(?, 1, 3, ?, ?, ?, '10086', 0, '', 1, ?, 10)",
      {userId, QStringLiteral("欢迎加入雾岚星语站"), QStringLiteral("感谢您的加入,点击领取10智慧豆新人礼。"),
       QStringLiteral("新人礼"), now});
  db.run(
      "INSERT INTO messages(user_id, msg_type, redirect_type, title, content, msg, send_mobile, obj_id, url, "
      "send_type, created, score) VALUES(?, 1, 7, ?, ?, ?, '10086', 1, '', 1, ?, 0)",
      {userId, QStringLiteral("为您推荐30M省内流量包"), QStringLiteral("3元30M,订购即送30智慧豆。"),
       QStringLiteral("流量推荐"), now});
  db.run(
      "INSERT INTO messages(user_id, msg_type, redirect_type, title, content, msg, send_mobile, obj_id, url, "
      "send_type, created, score) VALUES(?, 1, 9, ?, ?, ?, '10086', 0, '', 1, ?, 0)",
      {userId, QStringLiteral("邀请好友赚流量"), QStringLiteral("邀请好友一起玩,查看您的邀请记录。"),
       QStringLiteral("邀请记录"), now});

  // A renewal reward waiting to be claimed.
  db.run("INSERT INTO order_rewards(user_id, kind, score) VALUES(?, 2, 20)", {userId});
}

}  // namespace DemoCatalogue
