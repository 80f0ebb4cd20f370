// Package lists, details, ordering with the image code, bean exchange, order rewards and discount offers.
#include "server/CommandRegistry.h"
#include "server/MediaFactory.h"
#include "server/ParameterRefusal.h"
#include "server/ServerStore.h"

namespace {

// Most kind 1 orders (orders for packages) a user may place per day, checked in flowOrderPost.
constexpr int kOrdersPerDay = 5;
// An exchange counts as being processed this long after it was made.
constexpr qint64 kExchangeProcessingSeconds = 120;

// One packages row, read through kPackageColumns; category 2 marks packages for bean exchange, all
// others are ordered.
struct PackageRow {
  qint64 id = 0;
  qint64 category = 0;
  QString typeName;
  QString typeDesc;
  qint64 flowTypeId = 0;
  QString name;
  QString icon;
  // Beans an exchange costs, or the reward an order credits.
  qint64 score = 0;
  qint64 continueScore = 0;
  QString price;
  QString present;
  qint64 size = 0;
  QString summary;
  // Copies left for exchange; flowExchangePost refuses at 0 and lowers it by one per exchange.
  qint64 stock = 0;
  bool only4g = false;
  // Exchanges allowed per user per calendar month; 0 leaves exchangeState at 1, so nothing can be
  // exchanged.
  qint64 monthlyLimit = 0;
  // Ordering needs an image code from flowOrderValidate first.
  bool needsCode = false;
};

const char* const kPackageColumns =
    "SELECT id, category_id, type_name, type_desc, flow_type_id, flow_name, icon, score, continue_score, price, "
    "present, size, summary, stock, only4g, monthly_limit, needs_code FROM packages ";

// Reads the columns by index, so it must follow the column order of kPackageColumns exactly.
PackageRow readPackage(ServerDatabase::Statement& row) {
  PackageRow p;
  p.id = row.integer(0);
  p.category = row.integer(1);
  p.typeName = row.text(2);
  p.typeDesc = row.text(3);
  p.flowTypeId = row.integer(4);
  p.name = row.text(5);
  p.icon = row.text(6);
  p.score = row.integer(7);
  p.continueScore = row.integer(8);
  p.price = row.text(9);
  p.present = row.text(10);
  p.size = row.integer(11);
  p.summary = row.text(12);
  p.stock = row.integer(13);
  p.only4g = row.integer(14) != 0;
  p.monthlyLimit = row.integer(15);
  p.needsCode = row.integer(16) != 0;
  return p;
}

// The package, when it exists and is offered for ordering (exchange = false) or exchanging (true).
PackageRow package(CommandContext& ctx, qint64 id, bool exchange) {
  const QByteArray sql = QByteArray(kPackageColumns) + "WHERE id = ?";
  auto row = ctx.store.db().prepare(sql.constData());
  row->bind(1, id);
  if (!row->step()) throw CommandFailure(ResultCode::NotFound, QStringLiteral("流量包不存在"));
  PackageRow p = readPackage(*row);
  // A package on the wrong side of the exchange split gives the same failure as a missing one, so
  // an exchange package cannot be ordered and an ordered one cannot be exchanged.
  if ((p.category == 2) != exchange) throw CommandFailure(ResultCode::NotFound, QStringLiteral("流量包不存在"));
  return p;
}

// Exchange state for this user: 0 can exchange, 1 monthly limit reached, 2 an exchange is being processed.
qint64 exchangeState(CommandContext& ctx, const PackageRow& p) {
  auto& db = ctx.store.db();
  const qint64 userId = ctx.user();
  // A recent exchange wins over the monthly limit: with an exchange made at epoch 1000, a check at
  // 1100 sees 1000 > 980 and returns 2, while at 1121 it no longer matches.
  if (db.scalar("SELECT 1 FROM orders WHERE user_id = ? AND package_id = ? AND kind = 2 AND created_epoch > ?",
                {userId, p.id, ctx.store.clock().epochSeconds() - kExchangeProcessingSeconds})) {
    return 2;
  }
  // created is matched on its first seven characters against yyyy-MM, so the month count assumes
  // created starts with an ISO date.
  const QString month = ctx.store.clock().now().toString(QStringLiteral("yyyy-MM"));
  const qint64 thisMonth = db.scalar(
                                 "SELECT COUNT(*) FROM orders WHERE user_id = ? AND package_id = ? AND kind = 2 AND "
                                 "substr(created, 1, 7) = ?",
                                 {userId, p.id, month})
                               .value_or(0);
  return thisMonth >= p.monthlyLimit ? 1 : 0;
}

// The place string fills token, confId and the ad lookup alike.
QVariantMap bannerInfo(CommandContext& ctx, const char* place, qint64 placeType) {
  return QVariantMap{
      {QStringLiteral("placeType"), placeType},
      {QStringLiteral("token"), QString::fromLatin1(place)},
      {QStringLiteral("confId"), QString::fromLatin1(place)},
      {QStringLiteral("adInfoList"), adEntries(ctx, place, false)},
  };
}

// Pads the id to at least ten digits: id 42 gives QX0000000042; longer ids keep all their digits.
QString orderNumber(qint64 id) { return QStringLiteral("QX%1").arg(id, 10, 10, QChar(u'0')); }

// Lists one category's packages grouped by type name, with a banner chosen by category.
CommandReply flowList(CommandContext& ctx) {
  const qint64 category = ctx.requireInteger(QStringLiteral("categoryId"));
  static const char* const banners[] = {"banner1", "banner2", "banner3"};
  // Checked before banners[category - 1] is read, since the array holds only three places.
  if (category < 1 || category > 3)
    throw ParameterRefusal::notAllowed(QStringLiteral("categoryId"), category, QStringLiteral("1至3"));
  const QByteArray sql = QByteArray(kPackageColumns) + "WHERE category_id = ? ORDER BY id";
  auto rows = ctx.store.db().prepare(sql.constData());
  rows->bind(1, category);
  std::vector<PackageRow> packages;
  while (rows->step()) packages.push_back(readPackage(*rows));

  // Types in the order their first package appears.
  QVariantList types;
  // typeNames, lists and types stay parallel: index i in each refers to the same type, which the
  // loop below depends on.
  QStringList typeNames;
  std::vector<QVariantList> lists;
  for (const PackageRow& p : packages) {
    qsizetype index = typeNames.indexOf(p.typeName);
    if (index < 0) {
      typeNames << p.typeName;
      lists.emplace_back();
      index = typeNames.size() - 1;
      types << QVariantMap{{QStringLiteral("typeName"), p.typeName}, {QStringLiteral("typeDesc"), p.typeDesc}};
    }
    lists[static_cast<size_t>(index)] << QVariantMap{
        {QStringLiteral("id"), p.id},
        {QStringLiteral("flowTypeId"), p.flowTypeId},
        {QStringLiteral("flowName"), p.name},
        {QStringLiteral("iconPath"), ctx.link(p.icon)},
        {QStringLiteral("score"), p.score},
        {QStringLiteral("isChange"), category == 2 ? exchangeState(ctx, p) : 0},
        {QStringLiteral("continueScore"), p.continueScore},
    };
  }
  // Each type map is copied out, given its package list and written back, since toMap returns a
  // copy.
  for (qsizetype i = 0; i < types.size(); ++i) {
    QVariantMap type = types[i].toMap();
    type.insert(QStringLiteral("flowList"), lists[static_cast<size_t>(i)]);
    types[i] = type;
  }
  return CommandReply::ok(QVariantMap{
      {QStringLiteral("adInfo"), bannerInfo(ctx, banners[category - 1], category)},
      {QStringLiteral("flowTypeList"), types},
  });
}

// Reports unclaimed order rewards: the total of kind 1, plus the oldest unclaimed kind 2 reward
// and its id for FlowOrderStorePost; both are 0 when there is none.
CommandReply orderFlowScore(CommandContext& ctx) {
  const qint64 userId = ctx.user();
  auto& db = ctx.store.db();
  const qint64 orderScore =
      db.scalar("SELECT COALESCE(SUM(score), 0) FROM order_rewards WHERE user_id = ? AND kind = 1 AND claimed = 0",
                {userId})
          .value_or(0);
  auto renewal = db.prepare(
      "SELECT id, score FROM order_rewards WHERE user_id = ? AND kind = 2 AND claimed = 0 ORDER BY id LIMIT 1");
  renewal->bind(1, userId);
  const bool hasRenewal = renewal->step();
  return CommandReply::ok(QVariantMap{
      {QStringLiteral("orderScore"), orderScore},
      {QStringLiteral("monthScore"), hasRenewal ? renewal->integer(1) : 0},
      {QStringLiteral("receiveId"), hasRenewal ? renewal->integer(0) : 0},
  });
}

// Claims all unclaimed kind 1 rewards at once and credits their sum.
CommandReply orderFlowScorePost(CommandContext& ctx) {
  const qint64 userId = ctx.user();
  auto& db = ctx.store.db();
  const qint64 sum =
      db.scalar("SELECT COALESCE(SUM(score), 0) FROM order_rewards WHERE user_id = ? AND kind = 1 AND claimed = 0",
                {userId})
          .value_or(0);
  if (sum <= 0) throw CommandFailure(ResultCode::NothingToClaim, QStringLiteral("暂无智慧豆可领哦"));
  // Marks the same rows the sum was taken from, so the sum is not paid twice.
  db.run("UPDATE order_rewards SET claimed = 1 WHERE user_id = ? AND kind = 1 AND claimed = 0", {userId});
  ctx.store.changeBeans(userId, sum, QStringLiteral("订购流量包奖励"));
  CommandReply reply = CommandReply::ok(QVariant(), QStringLiteral("领豆成功"));
  reply.respScore = sum;
  return reply;
}

// Claims one kind 2 reward by the receiveId from orderFlowScore; it must belong to the caller and
// still be unclaimed.
CommandReply flowOrderStorePost(CommandContext& ctx) {
  const qint64 userId = ctx.user();
  const qint64 receiveId = ctx.requireInteger(QStringLiteral("receiveId"));
  auto& db = ctx.store.db();
  // The optional is empty only when no row matches; a matching row with score 0 is still claimed.
  const auto score = db.scalar(
      "SELECT score FROM order_rewards WHERE id = ? AND user_id = ? AND kind = 2 AND claimed = 0", {receiveId, userId});
  if (!score) throw CommandFailure(ResultCode::NothingToClaim, QStringLiteral("暂无智慧豆可领哦"));
  db.run("UPDATE order_rewards SET claimed = 1 WHERE id = ?", {receiveId});
  ctx.store.changeBeans(userId, *score, QStringLiteral("续订流量包奖励"));
  CommandReply reply = CommandReply::ok(QVariant(), QStringLiteral("领取成功"));
  reply.respScore = *score;
  return reply;
}

CommandReply flowOrderDetail(CommandContext& ctx) {
  // Passing false limits details to orderable packages.
  const PackageRow p = package(ctx, ctx.requireInteger(QStringLiteral("id")), false);
  return CommandReply::ok(QVariantMap{
      {QStringLiteral("id"), p.id},
      {QStringLiteral("name"), p.name},
      {QStringLiteral("price"), p.price},
      {QStringLiteral("present"), p.present},
      {QStringLiteral("size"), p.size},
      {QStringLiteral("iconPath"), ctx.link(p.icon)},
      {QStringLiteral("score"), p.score},
  });
}

CommandReply flowExchangeDetail(CommandContext& ctx) {
  // Passing true limits details to exchange packages; isChange uses the same states as flowList.
  const PackageRow p = package(ctx, ctx.requireInteger(QStringLiteral("id")), true);
  return CommandReply::ok(QVariantMap{
      {QStringLiteral("id"), p.id},
      {QStringLiteral("num"), p.stock},
      {QStringLiteral("name"), p.name},
      {QStringLiteral("summary"), p.summary},
      {QStringLiteral("consumeFlow"), p.size},
      {QStringLiteral("iconPath"), ctx.link(p.icon)},
      {QStringLiteral("score"), p.score},
      {QStringLiteral("isChange"), exchangeState(ctx, p)},
      // 0 tells the page that the package is for 4G users only.
      {QStringLiteral("result4g"), p.only4g ? 0 : 1},
  });
}

// Pages through who ordered or exchanged a package, newest first; optType is matched against
// orders.kind as given, and mobiles go through maskMobile.
CommandReply flowTradingHistory(CommandContext& ctx) {
  const qint64 packageId = ctx.requireInteger(QStringLiteral("id"));
  const qint64 kind = ctx.requireInteger(QStringLiteral("optType"));
  const qint64 page = ctx.pageNo();
  auto& db = ctx.store.db();
  const qint64 total =
      db.scalar("SELECT COUNT(*) FROM orders WHERE package_id = ? AND kind = ?", {packageId, kind}).value_or(0);
  auto rows = db.prepare(
      "SELECT u.mobile, o.created FROM orders o JOIN users u ON u.id = o.user_id WHERE o.package_id = ? AND "
      "o.kind = ? ORDER BY o.id DESC LIMIT ? OFFSET ?");
  rows->bind(1, packageId).bind(2, kind).bind(3, Paging::kPageSize).bind(4, Paging::offset(page));
  QVariantList elements;
  while (rows->step()) {
    elements << QVariantMap{{QStringLiteral("mobile"), maskMobile(rows->text(0))},
                            {QStringLiteral("createTime"), rows->text(1)}};
  }
  return CommandReply::ok(Paging::page(elements, page, total));
}

CommandReply flowPay(CommandContext& ctx) {
  // Pay banner uses place type 4, next to the categories' 1 to 3.
  return CommandReply::ok(QVariantMap{
      {QStringLiteral("adInfo"), bannerInfo(ctx, "pay", 4)},
      {QStringLiteral("flowUrl"), ctx.link(QStringLiteral("/pages/activity/pay.html"))},
  });
}

// Who holds an order's image code: the user, for one package.
QString orderCodeHolder(qint64 userId, qint64 packageId) { return QStringLiteral("%1:%2").arg(userId).arg(packageId); }

// Tells the client whether an image code is needed and, if so, issues a new four-digit code under
// the order code kind and returns it as a base64 PNG.
CommandReply flowOrderValidate(CommandContext& ctx) {
  const PackageRow p = package(ctx, ctx.requireInteger(QStringLiteral("flowId")), false);
  if (!p.needsCode) {
    return CommandReply::ok(QVariantMap{
        {QStringLiteral("imageData"), QString()}, {QStringLiteral("isDisplay"), 0}, {QStringLiteral("verifyType"), 1}});
  }
  // The code must be issued with the same holder string flowOrderPost checks against.
  const QString code = ServerStore::randomDigits(4);
  ctx.store.issueCode(ServerStore::kOrderCode, orderCodeHolder(ctx.user(), p.id), code);
  return CommandReply::ok(QVariantMap{
      {QStringLiteral("imageData"), QString::fromLatin1(MediaFactory::captchaPng(code).toBase64())},
      {QStringLiteral("isDisplay"), 1},
      {QStringLiteral("verifyType"), 1},
  });
}

// Marks a friend's recommendation done when the order came from it, and rewards the friend.
void completeRecommendation(CommandContext& ctx, qint64 relationId, const PackageRow& p) {
  // A relationId of 0, the default when the order carries none, skips this step.
  if (relationId <= 0) return;
  auto& db = ctx.store.db();
  const auto user = ctx.store.userById(ctx.user());
  // The binding must be addressed to the ordering user's mobile, still open (status 0), and of
  // kind 3.
  auto row = db.prepare(
      "SELECT b.user_id, t.award_score, t.target_id FROM play_bindings b JOIN play_tasks t ON t.id = b.play_id "
      "WHERE b.id = ? AND b.to_mobile = ? AND b.status = 0 AND b.do_type = 3");
  row->bind(1, relationId).bind(2, user->mobile);
  // Returns silently when no binding matches or its task targets another package, so the order
  // itself still succeeds.
  if (!row->step() || row->integer(2) != p.id) return;
  const qint64 friendId = row->integer(0);
  const qint64 award = row->integer(1);
  // Status 1 closes the binding, so the same relation cannot reward the friend twice.
  db.run("UPDATE play_bindings SET status = 1 WHERE id = ?", {relationId});
  ctx.store.changeBeans(friendId, award, QStringLiteral("好友订购奖励:%1").arg(p.name));
}

// Places an order: checks the image code and the daily limit, then records the order and its
// reward, adds the data to the user's usage and may reward a recommending friend.
CommandReply flowOrderPost(CommandContext& ctx) {
  const qint64 userId = ctx.user();
  const PackageRow p = package(ctx, ctx.requireInteger(QStringLiteral("flowId")), false);
  const qint64 relationId = ctx.integer(QStringLiteral("relationId")).value_or(0);
  auto& db = ctx.store.db();
  if (p.needsCode) {
    // A wrong code is void at once (its rule allows one try): it cannot be guessed by trying again.
    if (!ctx.store.useCode(ServerStore::kOrderCode, orderCodeHolder(userId, p.id),
                           ctx.text(QStringLiteral("authCode")).trimmed())) {
      // A wrong code is returned as a failure reply rather than thrown.
      return CommandReply::fail(ResultCode::WrongImageCode, QStringLiteral("验证码错误,请重新输入"));
    }
  }
  // Counts today's kind 1 orders by the first ten characters of created: with 4 already placed the
  // order goes through as the fifth, with 5 it is refused.
  const qint64 today =
      db.scalar("SELECT COUNT(*) FROM orders WHERE user_id = ? AND kind = 1 AND substr(created, 1, 10) = ?",
                {userId, ctx.store.clock().today()})
          .value_or(0);
  if (today >= kOrdersPerDay) {
    throw CommandFailure(ResultCode::OrderLimit, QStringLiteral("当日订购次数已达上限,请明天再来"));
  }
  db.run("INSERT INTO orders(user_id, package_id, kind, relation_id, created, created_epoch) VALUES(?, ?, 1, ?, ?, ?)",
         {userId, p.id, relationId, ctx.store.clock().stamp(), ctx.store.clock().epochSeconds()});
  // Read right after the order insert, before the reward insert below changes the last insert id.
  const qint64 orderId = db.lastInsertId();
  // The reward is stored unclaimed; the user collects it through OrderFlowScorePost.
  db.run("INSERT INTO order_rewards(user_id, kind, score) VALUES(?, 1, ?)", {userId, p.score});

  // The ordered data joins the plan under its own usage type.
  auto type = db.scalar("SELECT id FROM usage_types WHERE user_id = ? AND type_name = ?", {userId, p.typeName});
  if (!type) {
    // Creates the usage type on first use of a type name, so later orders of that type share one
    // row.
    db.run("INSERT INTO usage_types(user_id, type_name) VALUES(?, ?)", {userId, p.typeName});
    type = db.lastInsertId();
  }
  db.run("INSERT INTO usage_products(type_id, pro_name, total, used, transfer) VALUES(?, ?, ?, 0, 0)",
         {*type, p.name, p.size});
  completeRecommendation(ctx, relationId, p);
  return CommandReply::ok(
      QVariantMap{
          {QStringLiteral("number"), orderNumber(orderId)},
          {QStringLiteral("password"), QString()},
          {QStringLiteral("desc"), QStringLiteral("订购请求已提交,流量到账时间请以短信为准")},
      },
      QStringLiteral("订购成功"));
}

// Exchanges beans for a package: every check runs before anything is written, so a refused
// exchange changes nothing.
CommandReply flowExchangePost(CommandContext& ctx) {
  const qint64 userId = ctx.user();
  const PackageRow p = package(ctx, ctx.requireInteger(QStringLiteral("flowId")), true);
  // State 2 uses the order limit code and state 1 the exchange limit code.
  switch (exchangeState(ctx, p)) {
    case 2: throw CommandFailure(ResultCode::OrderLimit, QStringLiteral("兑换正在处理中，请稍候再来兑换"));
    case 1: throw CommandFailure(ResultCode::ExchangeLimit, QStringLiteral("已达到兑换上限，请下月再来"));
    default: break;
  }
  if (p.only4g) throw CommandFailure(ResultCode::BadParameter, QStringLiteral("当前流量包仅限4G用户可兑"));
  if (p.stock < 1) throw CommandFailure(ResultCode::SoldOut, QStringLiteral("已被抢完,请晚点再来"));
  if (ctx.store.beans(userId) < p.score) {
    throw CommandFailure(ResultCode::NotEnoughBeans, QStringLiteral("智慧豆数量不足"));
  }
  auto& db = ctx.store.db();
  // The new kind 2 order also makes exchangeState report 2 for the next
  // kExchangeProcessingSeconds.
  db.run("UPDATE packages SET stock = stock - 1 WHERE id = ?", {p.id});
  db.run("INSERT INTO orders(user_id, package_id, kind, relation_id, created, created_epoch) VALUES(?, ?, 2, 0, ?, ?)",
         {userId, p.id, ctx.store.clock().stamp(), ctx.store.clock().epochSeconds()});
  const qint64 orderId = db.lastInsertId();
  // Beans are taken as a negative change equal to the package score.
  ctx.store.changeBeans(userId, -p.score, QStringLiteral("兑换流量:%1").arg(p.name));
  return CommandReply::ok(
      QVariantMap{
          {QStringLiteral("number"), orderNumber(orderId)},
          {QStringLiteral("password"), QString()},
          {QStringLiteral("desc"), QStringLiteral("兑换成功,流量将在24小时内到账")},
      },
      QStringLiteral("兑换成功"));
}

// Lists offers of one agio_type in id order.
CommandReply discountProductList(CommandContext& ctx) {
  const qint64 agioType = ctx.requireInteger(QStringLiteral("agioType"));
  auto rows = ctx.store.db().prepare(
      "SELECT id, title, icon, present, used_number, link_url, type, praise_number FROM agio WHERE agio_type = ? "
      "ORDER BY id");
  rows->bind(1, agioType);
  QVariantList offers;
  while (rows->step()) {
    offers << QVariantMap{
        {QStringLiteral("id"), rows->integer(0)},
        {QStringLiteral("title"), rows->text(1)},
        {QStringLiteral("iconPath"), ctx.link(rows->text(2))},
        {QStringLiteral("present"), rows->text(3)},
        {QStringLiteral("usedNumber"), rows->integer(4)},
        {QStringLiteral("linkUrl"), ctx.link(rows->text(5))},
        {QStringLiteral("type"), rows->integer(6)},
        {QStringLiteral("praiseNumber"), rows->integer(7)},
    };
  }
  return CommandReply::ok(QVariantMap{{QStringLiteral("agioList"), offers}});
}

// Reads the offer id from the given parameter name and refuses ids with no agio row.
qint64 existingOffer(CommandContext& ctx, const QString& key) {
  const qint64 id = ctx.requireInteger(key);
  if (!ctx.store.db().scalar("SELECT 1 FROM agio WHERE id = ?", {id})) {
    throw CommandFailure(ResultCode::NotFound, QStringLiteral("优惠不存在"));
  }
  return id;
}

// Counts one access of the offer in used_number.
CommandReply discountAccessNum(CommandContext& ctx) {
  ctx.store.db().run("UPDATE agio SET used_number = used_number + 1 WHERE id = ?",
                     {existingOffer(ctx, QStringLiteral("id"))});
  return CommandReply::ok();
}

// A user can praise an offer once; agio_praise records each pair, and praise_number is raised only
// after the pair is stored.
CommandReply agioPraise(CommandContext& ctx) {
  const qint64 id = existingOffer(ctx, QStringLiteral("agioId"));
  auto& db = ctx.store.db();
  if (db.scalar("SELECT 1 FROM agio_praise WHERE user_id = ? AND agio_id = ?", {ctx.user(), id})) {
    throw CommandFailure(ResultCode::AlreadyClaimed, QStringLiteral("您已经赞过了"));
  }
  db.run("INSERT INTO agio_praise(user_id, agio_id) VALUES(?, ?)", {ctx.user(), id});
  db.run("UPDATE agio SET praise_number = praise_number + 1 WHERE id = ?", {id});
  return CommandReply::ok(QVariant(), QStringLiteral("点赞成功"));
}

}  // namespace

// Maps each command name to its handler, all with the same true flag.
void registerProductCommands(CommandRegistry& registry) {
  registry.add(QStringLiteral("FlowList"), true, flowList);
  registry.add(QStringLiteral("OrderFlowScore"), true, orderFlowScore);
  registry.add(QStringLiteral("OrderFlowScorePost"), true, orderFlowScorePost);
  registry.add(QStringLiteral("FlowOrderStorePost"), true, flowOrderStorePost);
  registry.add(QStringLiteral("FlowOrderDetail"), true, flowOrderDetail);
  registry.add(QStringLiteral("FlowExchangeDetail"), true, flowExchangeDetail);
  registry.add(QStringLiteral("FlowTradingHistory"), true, flowTradingHistory);
  registry.add(QStringLiteral("FlowPay"), true, flowPay);
  registry.add(QStringLiteral("FlowOrderValidate"), true, flowOrderValidate);
  registry.add(QStringLiteral("FlowOrderPost"), true, flowOrderPost);
  registry.add(QStringLiteral("FlowExchangePost"), true, flowExchangePost);
  registry.add(QStringLiteral("DiscountProductList"), true, discountProductList);
  registry.add(QStringLiteral("DiscountAccessNum"), true, discountAccessNum);
  registry.add(QStringLiteral("AgioPraise"), true, agioPraise);
}
