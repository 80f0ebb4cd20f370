/*
 * Turns a refused request parameter into a CommandFailure with ResultCode::BadParameter. Its
 * Chinese text names the field as the user knows it, while the raw key and an English reason go to
 * the log through qInfo. Each public builder words its text with fieldName and hands it to
 * refusal, which logs and wraps it. fieldName reads a fixed table and quotes keys it lacks.
 */
#include "server/ParameterRefusal.h"

#include <QDebug>

#include <map>

#include "server/CommandReply.h"

namespace ParameterRefusal {

namespace {

const std::map<QString, QString>& names() {
  // Built once on first call; keys match exactly, case included.
  static const std::map<QString, QString> all{
      // The profile.
      {QStringLiteral("nickName"), QStringLiteral("昵称")},
      {QStringLiteral("realName"), QStringLiteral("姓名")},
      {QStringLiteral("sex"), QStringLiteral("性别")},
      {QStringLiteral("birthday"), QStringLiteral("生日")},
      {QStringLiteral("qq"), QStringLiteral("QQ号")},
      {QStringLiteral("email"), QStringLiteral("邮箱")},
      {QStringLiteral("school"), QStringLiteral("学校")},
      {QStringLiteral("userLike"), QStringLiteral("兴趣爱好")},
      {QStringLiteral("constellId"), QStringLiteral("星座")},
      {QStringLiteral("zodiacId"), QStringLiteral("生肖")},
      {QStringLiteral("jobTypeId"), QStringLiteral("职业")},
      {QStringLiteral("provinceId"), QStringLiteral("省份")},
      {QStringLiteral("cityId"), QStringLiteral("城市")},
      {QStringLiteral("address"), QStringLiteral("地址")},
      {QStringLiteral("contactNumber"), QStringLiteral("联系电话")},
      // Messages, packages, offers and coupons.
      {QStringLiteral("id"), QStringLiteral("编号")},
      {QStringLiteral("msgId"), QStringLiteral("消息编号")},
      {QStringLiteral("categoryId"), QStringLiteral("流量包分类")},
      {QStringLiteral("flowId"), QStringLiteral("流量包编号")},
      {QStringLiteral("optType"), QStringLiteral("记录类型")},
      {QStringLiteral("receiveId"), QStringLiteral("领取编号")},
      {QStringLiteral("agioType"), QStringLiteral("优惠类型")},
      {QStringLiteral("agioId"), QStringLiteral("优惠编号")},
      {QStringLiteral("ticketId"), QStringLiteral("流量券编号")},
      {QStringLiteral("useType"), QStringLiteral("流量券操作")},
      // Play tasks and shares.
      {QStringLiteral("doType"), QStringLiteral("任务类型")},
      {QStringLiteral("playId"), QStringLiteral("任务编号")},
      {QStringLiteral("sourceCode"), QStringLiteral("分享来源")},
      {QStringLiteral("objId"), QStringLiteral("分享内容编号")},
      {QStringLiteral("shareTypeId"), QStringLiteral("分享方式")},
      {QStringLiteral("shareConfigId"), QStringLiteral("分享方式编号")},
  };
  return all;
}

CommandFailure refusal(const QString& key, const QString& why, const QString& text) {
  // Only the key and the English reason are logged; only the Chinese text goes back in the
  // failure.
  qInfo().noquote() << QStringLiteral("refused the parameter %1: %2").arg(key, why);
  return CommandFailure(ResultCode::BadParameter, text);
}

}  // namespace

QString fieldName(const QString& key) {
  const auto found = names().find(key);
  // An unknown key is shown quoted: "foo" becomes 参数“foo”.
  return found != names().end() ? found->second : QStringLiteral("参数“%1”").arg(key);
}

CommandFailure missing(const QString& key) {
  // For example, missing("sex") replies 缺少性别.
  return refusal(key, QStringLiteral("absent"), QStringLiteral("缺少%1").arg(fieldName(key)));
}

CommandFailure notWhole(const QString& key) {
  return refusal(key, QStringLiteral("not a whole number"), QStringLiteral("%1应为整数").arg(fieldName(key)));
}

CommandFailure tooLong(const QString& key, qsizetype limit, qsizetype given) {
  // For example, tooLong("nickName", 20, 25) logs "25 characters, at most 20" and replies
  // 昵称不能超过20个字(收到25个字).
  return refusal(key, QStringLiteral("%1 characters, at most %2").arg(given).arg(limit),
                 QStringLiteral("%1不能超过%2个字(收到%3个字)").arg(fieldName(key)).arg(limit).arg(given));
}

CommandFailure notAllowed(const QString& key, qint64 given, const QString& allowed) {
  // The two-argument arg fills the field name and the allowed values in one pass, so a placeholder
  // inside either is left as it is.
  return refusal(key, QStringLiteral("%1 is none of those known").arg(given),
                 QStringLiteral("%1无效(应为%2)").arg(fieldName(key), allowed));
}

}  // namespace ParameterRefusal
