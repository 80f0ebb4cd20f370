// Sign-in by SMS code, the session, the user's details, push binding and feedback.
#include <QDebug>

#include <algorithm>
#include <vector>

#include "server/AttemptLimits.h"
#include "server/CommandRegistry.h"
#include "server/ParameterRefusal.h"
#include "server/PushHub.h"
#include "server/ServerStore.h"
#include "server/TestControl.h"

namespace {

constexpr int kMaxTextLength = 200;

// The user's details in the shape of the profile screen's model.
QVariantMap customerDetail(CommandContext& ctx, qint64 userId) {
  auto row = ctx.store.db().prepare(
      "SELECT id, icon_path, nick_name, real_name, sex, birthday, qq, email, school, user_like, age, constell_id, "
      "zodiac_id, job_type_id, province_id, city_id, address, contact_number FROM users WHERE id = ?");
  row->bind(1, userId);
  if (!row->step()) throw CommandFailure(ResultCode::NotFound, QStringLiteral("用户不存在"));
  return QVariantMap{
      {QStringLiteral("userId"), row->integer(0)},
      {QStringLiteral("iconPath"), ctx.link(row->text(1))},
      {QStringLiteral("nickName"), row->text(2)},
      {QStringLiteral("realName"), row->text(3)},
      {QStringLiteral("sex"), row->integer(4)},
      {QStringLiteral("birthday"), row->text(5)},
      {QStringLiteral("qq"), row->text(6)},
      {QStringLiteral("email"), row->text(7)},
      {QStringLiteral("school"), row->text(8)},
      {QStringLiteral("userLike"), row->text(9)},
      {QStringLiteral("age"), row->integer(10)},
      {QStringLiteral("constellId"), row->integer(11)},
      {QStringLiteral("zodiacId"), row->integer(12)},
      {QStringLiteral("jobTypeId"), row->integer(13)},
      {QStringLiteral("provinceId"), row->integer(14)},
      {QStringLiteral("cityId"), row->integer(15)},
      {QStringLiteral("address"), row->text(16)},
      {QStringLiteral("contactNumber"), row->text(17)},
  };
}

// Codes sent to one number, and code requests and failed sign-ins by code for one number and from
// one source, within the window: beyond them the request is refused with "too many tries" and
// nothing is sent or checked.
constexpr qint64 kTriesWindowSeconds = 600;
constexpr int kCodesPerMobile = 5;
constexpr int kCodesPerSource = 30;
constexpr int kFailedSignInsPerMobile = 10;
constexpr int kFailedSignInsPerSource = 30;

CommandFailure tooManyTries() {
  return CommandFailure(ResultCode::TooManyTries, QStringLiteral("操作过于频繁,请稍后再试"));
}

CommandReply smsVcode(CommandContext& ctx) {
  const QString mobile = ctx.requireMobile(QStringLiteral("mobile"));
  if (ctx.limits &&
      !ctx.limits->take({{QStringLiteral("sms-mobile:") + mobile, kCodesPerMobile, kTriesWindowSeconds},
                         {QStringLiteral("sms-source:") + ctx.source, kCodesPerSource, kTriesWindowSeconds}},
                        ctx.store.clock().epochSeconds())) {
    throw tooManyTries();
  }
  const QString code = ServerStore::randomDigits(6);
  ctx.store.issueCode(ServerStore::kSmsCode, mobile, code);
  ctx.control.noteSmsCode(mobile, code);
  // This server stands in for the SMS gateway as well: the message goes out on its console.
  qInfo().noquote() << QStringLiteral("SMS to %1: 【雾岚星语站】您的验证码是%2,5分钟内有效。").arg(mobile, code);
  if (ctx.revealCodes) return CommandReply::ok(QVariant(), QStringLiteral("验证码:%1").arg(code));
  return CommandReply::ok(QVariant(), QStringLiteral("验证码已发送,请注意查收"));
}

CommandReply authc(CommandContext& ctx) {
  const QString mobile = ctx.requireMobile(QStringLiteral("mobile"));
  const QString vcode = ctx.text(QStringLiteral("vcode")).trimmed();
  const QString secret = ctx.text(QStringLiteral("secret"));
  std::optional<ServerStore::User> user = ctx.store.userByMobile(mobile);

  if (!vcode.isEmpty()) {
    // Code guessing: past either limit no code is checked, not even a right one, or a spray over
    // many numbers would go on learning which codes are right.
    const std::initializer_list<AttemptLimits::Rule> failures{
        {QStringLiteral("signin-mobile:") + mobile, kFailedSignInsPerMobile, kTriesWindowSeconds},
        {QStringLiteral("signin-source:") + ctx.source, kFailedSignInsPerSource, kTriesWindowSeconds}};
    const qint64 now = ctx.store.clock().epochSeconds();
    if (ctx.limits && !ctx.limits->allows(failures, now)) throw tooManyTries();
    if (!ctx.store.useCode(ServerStore::kSmsCode, mobile, vcode)) {
      if (ctx.limits) ctx.limits->count(failures, now);
      // A reply, not a refusal: the wrong try the code counted must be kept (a refusal rolls back).
      return CommandReply::fail(ResultCode::WrongSmsCode, QStringLiteral("验证码错误或已过期"));
    }
  } else if (!user || secret.isEmpty() || user->secret != secret) {
    // The renewal with the stored secret guesses no code (the secret is 128 random bits): it is
    // neither counted nor refused by the limits above, which every client of one source shares.
    // The session it was sent to renew ends with the refusal, as its app signs out: nothing more
    // of the user may reach that device. A reply, not a refusal, so that the ending is kept.
    if (user && ctx.token) ctx.store.closeSessionOf(*ctx.token, user->id);
    return CommandReply::fail(ResultCode::SilentSignInRefused, QStringLiteral("登录信息已失效,请重新登录"));
  }

  bool isNew = false;
  if (!user) {
    user = ctx.store.createUser(mobile);
    isNew = true;
  }
  const QString token = ctx.store.openSession(user->id);
  ctx.userId = user->id;

  const QVariantMap userInfo{
      {QStringLiteral("mobile"), user->mobile},
      {QStringLiteral("nickName"), user->nickName},
      {QStringLiteral("iconPath"), ctx.link(user->iconPath)},
      {QStringLiteral("secret"), user->secret},
      {QStringLiteral("score"), ctx.store.beans(user->id)},
  };
  const QVariantMap sysConfig{
      {QStringLiteral("downloadSpeedUrl"), ctx.link(QStringLiteral("/images/speed_test.png"))},
      {QStringLiteral("flow_remind_threshold"), 80},
      {QStringLiteral("friend_trade_num"), 5},
      {QStringLiteral("friend_trade_score"), 30},
      {QStringLiteral("invitation_score"), 50},
      {QStringLiteral("ios_status"), 1},
      {QStringLiteral("uploadSpeedUrl"), ctx.link(QStringLiteral("/share-interface/interface/upload.action"))},
  };
  return CommandReply::ok(
      QVariantMap{
          {QStringLiteral("userInfo"), userInfo},
          {QStringLiteral("sysConfigList"), sysConfig},
          {QStringLiteral("inviteCode"), user->inviteCode},
          {QStringLiteral("accessToken"), token},
          {QStringLiteral("mobiPrefix"),
           QStringLiteral("134,135,136,137,138,139,150,151,152,157,158,159,182,183,187,188")},
          {QStringLiteral("unicPrefix"), QStringLiteral("130,131,132,155,156,185,186")},
          {QStringLiteral("cdmaPrefix"), QStringLiteral("133,153,180,189")},
          {QStringLiteral("ipPrefix"), QStringLiteral("17951,12593,17911")},
          {QStringLiteral("isNew"), isNew ? 1 : 0},
      },
      QStringLiteral("登录成功"));
}

// The user no longer takes pushes on the channel: none is sent there for them any more, and those
// waiting for it are withdrawn.
void releaseChannel(CommandContext& ctx, qint64 userId, const QString& channel) {
  if (channel.isEmpty()) return;
  ctx.store.db().run(
      "UPDATE users SET push_channel = '', push_machine = '', push_session = '' WHERE id = ? AND push_channel = ?",
      {userId, channel});
  if (ctx.push) ctx.push->withdraw(channel, userId);
}

QString reportedChannel(CommandContext& ctx, qint64 userId) {
  auto row = ctx.store.db().prepare("SELECT push_channel FROM users WHERE id = ?");
  row->bind(1, userId);
  return row->step() ? row->text(0) : QString();
}

CommandReply logout(CommandContext& ctx) {
  // The device signing out hears nothing more of this user.
  releaseChannel(ctx, ctx.user(), reportedChannel(ctx, ctx.user()));
  ctx.store.closeSession(*ctx.token);
  return CommandReply::ok(QVariant(), QStringLiteral("退出成功"));
}

CommandReply customerDetailCommand(CommandContext& ctx) {
  return CommandReply::ok(QVariantMap{{QStringLiteral("userInfo"), customerDetail(ctx, ctx.user())}});
}

CommandReply customerInfoPost(CommandContext& ctx) {
  // Each field the request carries replaces the stored one; absent fields stay as they are.
  static const struct {
    const char* param;
    const char* column;
    bool integer;
  } fields[] = {
      {"nickName", "nick_name", false},
      {"realName", "real_name", false},
      {"sex", "sex", true},
      {"birthday", "birthday", false},
      {"qq", "qq", false},
      {"email", "email", false},
      {"school", "school", false},
      {"userLike", "user_like", false},
      {"constellId", "constell_id", true},
      {"zodiacId", "zodiac_id", true},
      {"jobTypeId", "job_type_id", true},
      {"provinceId", "province_id", true},
      {"cityId", "city_id", true},
      {"address", "address", false},
      {"contactNumber", "contact_number", false},
  };
  const qint64 userId = ctx.user();
  for (const auto& field : fields) {
    const QString key = QString::fromLatin1(field.param);
    if (!ctx.params.contains(key)) continue;
    // Column names come from the table above, never from the request.
    const QByteArray sql = QByteArray("UPDATE users SET ") + field.column + " = ? WHERE id = ?";
    if (field.integer) {
      ctx.store.db().run(sql.constData(), {ctx.requireInteger(key), userId});
    } else {
      const QString value = ctx.text(key);
      // Characters as the user counts them: one outside the basic plane is one, not two.
      const qsizetype characters =
          value.size() - std::count_if(value.begin(), value.end(), [](QChar c) { return c.isLowSurrogate(); });
      if (characters > kMaxTextLength) throw ParameterRefusal::tooLong(key, kMaxTextLength, characters);
      ctx.store.db().run(sql.constData(), {value, userId});
    }
  }
  return CommandReply::ok(QVariant(), QStringLiteral("保存成功"));
}

// The caller's push channel. Only a channel that a device bound, reported with the push user id
// that the same binding handed out (so by the device that holds the channel), is taken; the empty
// pair forgets the user's channel. A channel serves one user: whoever had it before loses it, and
// with it the pushes sent for them that still wait there. It serves the caller for as long as the
// session it is reported in lasts (ServerStore::pushChannelOf).
CommandReply pushAccountPost(CommandContext& ctx) {
  const QString channel = ctx.text(QStringLiteral("channel"));
  const QString machine = ctx.text(QStringLiteral("machine"));
  auto& db = ctx.store.db();
  if (!channel.isEmpty() || !machine.isEmpty()) {
    const bool bound =
        db.scalar("SELECT 1 FROM push_channels WHERE channel_id = ? AND push_user_id = ?", {channel, machine})
            .has_value();
    if (channel.isEmpty() || !bound) {
      throw CommandFailure(ResultCode::BadParameter, QStringLiteral("推送通道无效"));
    }
    auto holders = db.prepare("SELECT id FROM users WHERE push_channel = ? AND id <> ?");
    holders->bind(1, channel).bind(2, ctx.user());
    std::vector<qint64> others;
    while (holders->step()) others.push_back(holders->integer(0));
    for (const qint64 other : others) releaseChannel(ctx, other, channel);
  }
  // The channel the user had before (another device's) takes nothing more of theirs.
  const QString before = reportedChannel(ctx, ctx.user());
  if (before != channel) releaseChannel(ctx, ctx.user(), before);
  const QString session = channel.isEmpty() ? QString() : ctx.token.value_or(QString());
  db.run("UPDATE users SET push_channel = ?, push_machine = ?, push_session = ? WHERE id = ?",
         {channel, machine, session, ctx.user()});
  return CommandReply::ok();
}

CommandReply feedbackList(CommandContext& ctx) {
  const qint64 userId = ctx.user();
  const qint64 page = ctx.pageNo();
  const qint64 total = ctx.store.db().scalar("SELECT COUNT(*) FROM feedback WHERE user_id = ?", {userId}).value_or(0);
  auto rows = ctx.store.db().prepare(
      "SELECT id, ask, answer, ask_time, answer_time FROM feedback WHERE user_id = ? ORDER BY id DESC "
      "LIMIT ? OFFSET ?");
  rows->bind(1, userId).bind(2, Paging::kPageSize).bind(3, Paging::offset(page));
  QVariantList elements;
  while (rows->step()) {
    elements << QVariantMap{
        {QStringLiteral("id"), rows->integer(0)},         {QStringLiteral("askContent"), rows->text(1)},
        {QStringLiteral("answerContent"), rows->text(2)}, {QStringLiteral("askTime"), rows->text(3)},
        {QStringLiteral("answerTime"), rows->text(4)},
    };
  }
  return CommandReply::ok(Paging::page(elements, page, total));
}

CommandReply feedbackPost(CommandContext& ctx) {
  const QString ask = ctx.text(QStringLiteral("askContent")).trimmed();
  if (ask.isEmpty()) throw CommandFailure(ResultCode::BadParameter, QStringLiteral("请输入您的问题"));
  if (ask.size() > 500) throw CommandFailure(ResultCode::BadParameter, QStringLiteral("问题不能超过500字"));
  ctx.store.db().run(
      "INSERT INTO feedback(user_id, ask, answer, ask_time, answer_time, client_version) VALUES(?, ?, '', ?, '', ?)",
      {ctx.user(), ask, ctx.store.clock().stamp(), ctx.text(QStringLiteral("clientVersion"))});
  return CommandReply::ok(QVariant(), QStringLiteral("提交成功"));
}

}  // namespace

void registerAccountCommands(CommandRegistry& registry) {
  registry.add(QStringLiteral("SmsVcode"), false, smsVcode);
  registry.add(QStringLiteral("Authc"), false, authc);
  registry.add(QStringLiteral("Logout"), true, logout);
  registry.add(QStringLiteral("CustomerDetail"), true, customerDetailCommand);
  registry.add(QStringLiteral("CustomerInfoPost"), true, customerInfoPost);
  registry.add(QStringLiteral("CustomerPushAccountPost"), true, pushAccountPost);
  registry.add(QStringLiteral("CustomerFeedbackList"), true, feedbackList);
  registry.add(QStringLiteral("CustomerFeedbackPost"), true, feedbackPost);
}
