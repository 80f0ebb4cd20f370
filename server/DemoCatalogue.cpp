/*
 * Seeds the store with demo content. populate() fills the shared catalogue: advertisements,
 * packages, offers, share campaigns and ways, play tasks and group messages, then the earning and
 * data-plan parts. populateUser() gives one user a data plan, coupons, messages, a pending reward,
 * a filled profile and a feedback history. Each row goes through store.db().run with positional
 * parameters, and several steps read lastInsertId() right after an insert, so those pairs must
 * stay adjacent. Times come from store.clock(), so every stamp follows the store's clock.
 */
#include "server/DemoCatalogue.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

#include <optional>

#include "server/DemoEarnHistory.h"
#include "server/ServerStore.h"

namespace DemoCatalogue {

namespace {

// Inserts one ads row per call. Image and url keep their relative paths here; link() turns them
// into absolute addresses when adEntries reads them.
void ad(ServerStore& store, const char* place, const QString& title, int openType, int redirect, const char* image,
        const QString& url, qint64 objId, const QString& present) {
  store.db().run(
      "INSERT INTO ads(place, title, open_type, client_redirect, image, url, obj_id, present) "
      "VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
      {place, title, openType, redirect, image, url, objId, present});
}

// One packages row. The fields follow the column order of the INSERT in package(), and size is in
// megabytes (the 1G package stores 1024).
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
  // Every package gets the same present and summary texts, each split into parts by ##. The
  // summary has the package's monthly limit put in at %1.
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

// Every field of the profile screen and of the details it does not show.
void populateProfile(ServerStore& store, qint64 userId) {
  // contact_number is copied from the user's own mobile column in the same UPDATE; every other
  // value is fixed.
  store.db().run(
      "UPDATE users SET icon_path = ?, real_name = ?, sex = 2, birthday = ?, qq = ?, email = ?, school = ?, "
      "user_like = ?, age = 26, constell_id = 12, zodiac_id = 7, job_type_id = 3, province_id = 440000, "
      "city_id = 440300, address = ?, contact_number = mobile WHERE id = ?",
      {QStringLiteral("/images/avatar_demo.png"), QStringLiteral("林晓雾"), QStringLiteral("1998-3-5"),
       QStringLiteral("20261205"), QStringLiteral("linxiaowu@example.com"), QStringLiteral("澄川大学"),
       QStringLiteral("旅行,摄影"), QStringLiteral("深圳市南山区科技园"), userId});
}

// toUserAlone decides which pass of populateMessages inserts the row. read and claimed become that
// user's message_state marks, and hoursAgo sets the creation time back from the store clock.
struct DemoMessage {
  bool toUserAlone;
  int msgType;
  int redirectType;
  const char* title;
  const char* content;
  const char* url;
  int objId;
  int score;
  int hoursAgo;
  bool read;
  bool claimed;
};

// Messages of every kind beside the welcome messages: to this user alone and to everyone, read
// and unread, with beans to claim and claimed, and each way a message opens.
const DemoMessage kDemoMessages[] = {
    {true, 1, 2, "您的流量券已到账", "50M全国通用流量券已放入您的账户,点击查看使用说明。",
     "/pages/activity/ticket.html", 0, 0, 2, true, false},
    {true, 1, 3, "签到奖励已发放", "连续签到7天,奖励5智慧豆已领取。", "", 0, 5, 26, true, true},
    {true, 1, 3, "本月流量使用提醒", "您本月已使用流量450M,剩余550M,请合理安排使用。", "", 0, 0, 50, true, false},
    {false, 1, 3, "周末签到双倍豆", "本周末签到可领双倍智慧豆,点击领取5智慧豆。", "", 0, 5, 5, false, false},
    {false, 1, 1, "关注官方微博", "关注雾岚星语站官方微博,第一时间获取流量活动。", "http://weibo.cn/wulanxingyu", 0, 0,
     8, false, false},
    {false, 1, 7, "30M省内流量包上新", "3元30M,订购即送30智慧豆。", "", 1, 0, 30, false, false},
    {false, 1, 4, "系统维护通知", "本周三凌晨2点至4点系统维护,期间部分功能暂停使用。", "", 0, 0, 72, false, false},
    {false, 1, 5, "流量共享功能预告", "流量共享即将上线,敬请期待。", "", 0, 0, 96, false, false},
    {false, 2, 2, "新版本体验邀请", "新版本内测开始,欢迎报名体验。", "/pages/activity/beta.html", 0, 0, 120, false,
     false},
};

// The demo messages to everyone (userId none) or to the user alone, with the user's read and
// claimed marks.
void populateMessages(ServerStore& store, std::optional<qint64> userId) {
  auto& db = store.db();
  const QDateTime now = store.clock().now();
  for (const DemoMessage& m : kDemoMessages) {
    // Each message is inserted in exactly one pass: user messages when a userId is given, group
    // messages when it is none.
    if (m.toUserAlone != userId.has_value()) continue;
    // For example, hoursAgo 26 stamps the message 93600 seconds before now, that is one day and
    // two hours earlier.
    const QString created = now.addSecs(-3600 * qint64(m.hoursAgo)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // user_id is NULL and send_type is 2 for a group message; a message to one user gets that
    // user's id and send_type 1, as the other message inserts in this file do.
    db.run(
        "INSERT INTO messages(user_id, msg_type, redirect_type, title, content, msg, send_mobile, obj_id, url, "
        "send_type, created, score) VALUES(?, ?, ?, ?, ?, ?, '10086', ?, ?, ?, ?, ?)",
        {userId ? QVariant(*userId) : QVariant(), m.msgType, m.redirectType, QString::fromUtf8(m.title),
         QString::fromUtf8(m.content), QString::fromUtf8(m.title), m.objId, QString::fromUtf8(m.url), userId ? 1 : 2,
         created, m.score});
    // Marks are stored only for a user's own messages and only when set. The group demo messages
    // have both flags false, so they start unread for every user.
    if (userId && (m.read || m.claimed)) {
      // lastInsertId() must be read straight after the messages insert above, before any other
      // insert.
      db.run("INSERT INTO message_state(user_id, message_id, is_read, claimed) VALUES(?, ?, ?, ?)",
             {*userId, db.lastInsertId(), m.read ? 1 : 0, m.claimed ? 1 : 0});
    }
  }
}

// A history of questions, all but the newest answered, over two pages.
void populateFeedback(ServerStore& store, qint64 userId) {
  const struct {
    const char* ask;
    const char* answer;
    int daysAgo;
  } entries[] = {
      {"流量包订购后多久生效?", "您好,流量包订购成功后立即生效,当月有效,月底清零。", 95},
      {"智慧豆可以转给好友吗?", "您好,智慧豆暂不支持转赠,可以用来兑换流量。", 80},
      {"签到断了一天,连签奖励会重新计算吗?", "是的,中断后连续签到天数会从第一天重新计算。", 66},
      {"流量券怎么送给好友?", "在流量券详情页点击\"转赠\",输入好友手机号即可。", 52},
      {"夜间流量包的使用时段是?", "夜间流量包在每日23点至次日7点使用。", 41},
      {"为什么兑换显示已售罄?", "该流量包本月库存已兑完,下月1日补充库存。", 33},
      {"邀请好友的奖励什么时候到账?", "好友注册成功后,邀请奖励会即时发放到您的账户。", 24},
      {"能否增加流量使用明细按天查询?", "感谢建议,我们已记录并转交产品团队评估。", 17},
      {"消息中心的已读消息可以批量删除吗?", "可以,点击右上角菜单选择\"清空已读消息\"即可。", 11},
      {"4G专享流量包3G手机能用吗?", "4G专享包仅限4G网络使用,3G网络下不会扣减。", 6},
      {"头像上传失败怎么办?", "请检查网络后重试,图片会自动裁剪为合适大小。", 3},
      {"希望增加夜间模式", "", 1},
  };
  const QDateTime now = store.clock().now();
  for (const auto& e : entries) {
    // For example, daysAgo 95 puts the question 95 days and 3 hours before now, and its answer is
    // stamped 5 hours after the question.
    const QDateTime asked = now.addDays(-e.daysAgo).addSecs(-3 * 3600);
    // An empty answer marks the newest question as unanswered, which also leaves answer_time
    // empty.
    const bool answered = *e.answer != '\0';
    store.db().run(
        "INSERT INTO feedback(user_id, ask, answer, ask_time, answer_time, client_version) "
        "VALUES(?, ?, ?, ?, ?, '410')",
        {userId, QString::fromUtf8(e.ask), QString::fromUtf8(e.answer),
         asked.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
         answered ? asked.addSecs(5 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString()});
  }
}

}  // namespace

void populate(ServerStore& store) {
  auto& db = store.db();

  // Home ticker, pop-up, bottom strip, and the banners of the three package pages and the pay entry.
  ad(store, "ticker", QStringLiteral("每日签到领智慧豆，连签奖励翻倍"), 2, 0, "/images/banner_sign.png",
     "/pages/activity/sign.html", 0, QStringLiteral("签到有礼"));
  // In these rows, openType 2 comes with a url and redirect 0, while openType 1 has an empty url,
  // a nonzero redirect and, for some, an object id.
  ad(store, "ticker", QStringLiteral("30M流量包限时特惠，订购送智慧豆"), 1, 205, "/images/banner_pkg.png", "", 1,
     QStringLiteral("限时特惠"));
  ad(store, "ticker", QStringLiteral("智慧豆兑换流量，100M等你来抢"), 1, 210, "/images/banner_dui.png", "", 7,
     QStringLiteral("兑换专区"));
  ad(store, "popup", QStringLiteral("新春流量红包"), 2, 0, "/images/popup_gift.png", "/pages/activity/gift.html", 0,
     QStringLiteral("新春红包"));
  // The two bottom-strip rows differ only in title, redirect, image and present text.
  ad(store, "bottom", QStringLiteral("流量充值中心"), 1, 3100, "/images/bottom_pay.png", "", 0, QStringLiteral("充值"));
  ad(store, "bottom", QStringLiteral("优惠专区"), 1, 3200, "/images/bottom_agio.png", "", 0, QStringLiteral("优惠"));
  // The package pages show their banners as a thin strip (5:1), the top-up entry as a banner.
  for (const char* place : {"banner1", "banner2", "banner3", "pay"}) {
    // Each of the four places gets the same two ads. Only the picture differs: the strip version
    // for the three banner places and the banner version for pay.
    const bool strip = QByteArray(place) != "pay";
    ad(store, place, QStringLiteral("流量节，订购赢好礼"), 2, 0,
       strip ? "/images/strip_flow.png" : "/images/banner_flow.png", "/pages/activity/flow.html", 0,
       QStringLiteral("流量节"));
    ad(store, place, QStringLiteral("邀请好友一起赚流量"), 1, 3100,
       strip ? "/images/strip_invite.jpg" : "/images/banner_invite.jpg", "", 0, QStringLiteral("邀请有礼"));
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
  // Inserted in array order, so on an empty table the ids run 1 to 10 as the comment above
  // describes. The exchange rows (category 2) cost 0元 with a renewal score of 0, and the 4G row
  // has stock 0 with only4g set.
  for (const Package& p : packages) package(store, p);

  // Discount offers: two kinds of offer lists.
  const struct {
    // agioType picks one of the two offer lists: three offers have type 1 and one has type 2.
    int agioType;
    const char* title;
    const char* icon;
    const char* present;
    int used;
    // The game offer's link is empty and is stored as an empty string.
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
    // One agio row per offer, in array order; used and praise become used_number and
    // praise_number.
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
    // Stored as share_count; the twelve counts run from 1532 down to 5.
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
  // One share_items row per campaign, in array order.
  for (const auto& item : items) {
    db.run("INSERT INTO share_items(title, content, img, share_count) VALUES(?, ?, ?, ?)",
           {QString::fromUtf8(item.title), QString::fromUtf8(item.content), item.img, item.count});
  }

  // Share ways, named as the platforms are named in the app.
  const QString wayContent = QStringLiteral("我在%!system_app!%赚流量,快来一起玩%!link_url!%邀请码:%!invite_code!%");
  // Every way shares the same content template with %!...!% placeholders, the same download page,
  // title and logo; only the type id, name and icon differ.
  const struct {
    int typeId;
    const char* name;
    const char* icon;
  } ways[] = {
      {22, "微信好友", "/images/way_wechat.png"}, {23, "微信朋友圈", "/images/way_moments.png"},
      {24, "QQ好友", "/images/way_qq.png"},       {6, "QQ空间", "/images/way_qzone.png"},
      {1, "新浪微博", "/images/way_weibo.png"},   {18, "短信", "/images/way_sms.png"},
  };
  // Six share_ways rows are inserted, one per entry above.
  for (const auto& way : ways) {
    db.run(
        "INSERT INTO share_ways(share_type_id, name, icon, content, url, title, icon_path) "
        "VALUES(?, ?, ?, ?, ?, ?, ?)",
        {way.typeId, QString::fromUtf8(way.name), way.icon, wayContent, "/pages/download.html",
         QStringLiteral("雾岚星语站"), "/images/share_logo.png"});
  }

  // Play tasks: recommended applications (2), orders (3, targets are packages) and follows (4).
  const struct {
    // doType is 2, 3 or 4 as the comment above lists. For doType 3 the target is a package id (1,
    // 3 and 5 here).
    int doType;
    int target;
    const char* name;
    const char* icon;
    const char* award;
    // qr is empty except in the two follow tasks, which carry a QR picture path.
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
  // award_score repeats the bean amount that the award text names, such as 20 or 50.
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
  // This group message carries obj_id 7, the first exchange package in the list above. Both group
  // stamps are taken from the store clock at seeding time.
  db.run(
      "INSERT INTO messages(user_id, msg_type, redirect_type, title, content, msg, send_mobile, obj_id, url, "
      "send_type, created, score) VALUES(NULL, 1, 8, ?, ?, ?, '10086', 7, '', 2, ?, 0)",
      {QStringLiteral("智慧豆兑换上新"), QStringLiteral("10M流量只需100智慧豆,每月限兑2次。"),
       QStringLiteral("兑换上新"), store.clock().stamp()});
  // Inserts the group half of kDemoMessages; populateUser adds the user half for each user.
  populateMessages(store, std::nullopt);

  // The earning screens' own part of the catalogue.
  DemoEarnHistory::populateCatalogue(store);
  populateDataPlan(store);
}

// Each call inserts fresh rows for the given user, so calling it twice for one user duplicates the
// plan, coupons and messages.
void populateUser(ServerStore& store, qint64 userId) {
  auto& db = store.db();
  // now stamps the welcome messages, and today anchors the coupon dates.
  const QString now = store.clock().stamp();
  const QDate today = store.clock().now().date();

  // The plan: two usage types with their products (megabytes).
  db.run("INSERT INTO usage_types(user_id, type_name) VALUES(?, ?)", {userId, QStringLiteral("国内流量")});
  // Read straight after each usage_types insert, so the products below attach to that type.
  qint64 type = db.lastInsertId();
  // Figures are in megabytes: this product has 500 with 320 used, and the add-on below has 300
  // with 50 used and 100 transferred.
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
  // Coupons are valid from ten days ago until 60 days from today; the expired one ends yesterday
  // instead.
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
  // Each coupon gets a random 12-digit number. The state and is_retry values come from the table
  // above, where state 1 with retry 1 is the failed coupon.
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
  // obj_id 1 refers to the 30M package, package id 1 in the catalogue.
  db.run(
      "INSERT INTO messages(user_id, msg_type, redirect_type, title, content, msg, send_mobile, obj_id, url, "
      "send_type, created, score) VALUES(?, 1, 7, ?, ?, ?, '10086', 1, '', 1, ?, 0)",
      {userId, QStringLiteral("为您推荐30M省内流量包"), QStringLiteral("3元30M,订购即送30智慧豆。"),
       QStringLiteral("流量推荐"), now});
  // The third welcome message uses redirect type 9 and carries no object id or url.
  db.run(
      "INSERT INTO messages(user_id, msg_type, redirect_type, title, content, msg, send_mobile, obj_id, url, "
      "send_type, created, score) VALUES(?, 1, 9, ?, ?, ?, '10086', 0, '', 1, ?, 0)",
      {userId, QStringLiteral("邀请好友赚流量"), QStringLiteral("邀请好友一起玩,查看您的邀请记录。"),
       QStringLiteral("邀请记录"), now});

  // A renewal reward waiting to be claimed.
  db.run("INSERT INTO order_rewards(user_id, kind, score) VALUES(?, 2, 20)", {userId});

  // The profile, the user's own messages with their marks, the feedback history and the data-plan
  // details are added last.
  populateProfile(store, userId);
  populateMessages(store, userId);
  populateFeedback(store, userId);
  populateDataPlanUser(store, userId);
}

}  // namespace DemoCatalogue
