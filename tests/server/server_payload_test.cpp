// Every command answers with a payload that the app's reply models read without complaint.
#include <functional>

#include "core/model/ReplyModels.h"
#include "server/CommandRegistry.h"
#include "tests/server/ServerHarness.h"

using servertest::Reply;
using servertest::ServerFixture;

namespace {

using Check = std::function<QString(const Reply&)>;

// Sorts a QVariant into the JSON kinds that the payload checks compare. Anything that is not text,
// number, map or list falls into Other.
enum class Kind { Text, Number, Object, Array, Other };

// Int, LongLong and Double all count as Number, so an integer field written back as 3 matches a
// payload value of 3.0. Any two Other values, such as a bool and an invalid QVariant, count as the
// same kind.
Kind kindOf(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QString: return Kind::Text;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: return Kind::Number;
    case QMetaType::QVariantMap: return Kind::Object;
    case QMetaType::QVariantList: return Kind::Array;
    default: return Kind::Other;
  }
}

// The mapper converts numbers and texts into each other; the payload must not rely on that: every
// field the model writes back has the same JSON kind in the payload.
QString sameKinds(const QVariant& written, const QVariant& sent, const QString& path) {
  // A key missing from the payload gives an invalid QVariant, which is Other. So a written field
  // absent from the payload fails here unless the written value is Other too.
  if (kindOf(written) != kindOf(sent)) return QStringLiteral("kind differs at ") + path;
  // Only the keys of the written map are walked. Extra keys in the payload that the model does not
  // read are never checked.
  if (kindOf(written) == Kind::Object) {
    const QVariantMap writtenMap = written.toMap();
    const QVariantMap sentMap = sent.toMap();
    for (auto it = writtenMap.begin(); it != writtenMap.end(); ++it) {
      const QString problem = sameKinds(it.value(), sentMap.value(it.key()), path + u'.' + it.key());
      if (!problem.isEmpty()) return problem;
    }
  } else if (kindOf(written) == Kind::Array) {
    const QVariantList writtenList = written.toList();
    const QVariantList sentList = sent.toList();
    // Lengths are compared first so that index i is always valid in sentList in the loop below.
    if (writtenList.size() != sentList.size()) return QStringLiteral("length differs at ") + path;
    for (qsizetype i = 0; i < writtenList.size(); ++i) {
      // Paths grow as the recursion descends, for example "data.groupList[0].ticketList[2].id", so
      // a failure names the exact element.
      const QString problem = sameKinds(writtenList[i], sentList[i], path + QStringLiteral("[%1]").arg(i));
      if (!problem.isEmpty()) return problem;
    }
  }
  // An empty string means no mismatch was found. Callers treat any non-empty result as the failure
  // text.
  return QString();
}

// Fills model M from the payload. A mapping failure is reported as its description plus the key
// path. Otherwise the model is written back to a map and compared kind by kind against the
// original payload, rooted at "data".
template <class M>
QString fits(const QVariant& value) {
  const auto model = ModelMapper::fill<M>(value);
  if (!model.ok()) return model.error().description + QStringLiteral(" at ") + model.error().keyPath;
  return sameKinds(ModelMapper::toMap(model.value()), value, QStringLiteral("data"));
}

// Checks the whole data payload of the reply against model M.
template <class M>
Check whole() {
  return [](const Reply& reply) { return fits<M>(reply.data()); };
}

// Checks only one top-level key of the payload. The key pointer is captured as is, so it must
// outlive the lambda; the string literals in the table do.
template <class M>
Check member(const char* key) {
  return [key](const Reply& reply) { return fits<M>(reply.map().value(QString::fromLatin1(key))); };
}

// A list command: every element fits and the paged-reply keys are there.
template <class M>
Check listOf(const char* key, bool paged) {
  // Maps each element separately and reports only the first error. An empty list fails on purpose,
  // so a command that returns nothing cannot pass trivially.
  return [key, paged](const Reply& reply) -> QString {
    const QVariantMap payload = reply.map();
    const auto result = ModelMapper::fillEach<M>(payload.value(QString::fromLatin1(key)));
    if (!result.errors.empty()) return result.errors.front().description;
    if (result.models.empty()) return QStringLiteral("no elements");
    // The kind path here starts at the list key rather than at "data".
    const QString kinds = sameKinds(ModelMapper::toList(result.models), payload.value(QString::fromLatin1(key)),
                                    QString::fromLatin1(key));
    if (!kinds.isEmpty()) return kinds;
    // Paged lists must also carry all three paging keys. Only their presence is checked, not their
    // values.
    if (paged) {
      for (const char* paging : {"pageNo", "totalPages", "totalCount"}) {
        if (!payload.contains(QString::fromLatin1(paging))) return QStringLiteral("no %1").arg(QLatin1String(paging));
      }
    }
    return QString();
  };
}

// Key names are converted once, when the check is built, and then copied into the lambda.
Check integers(std::initializer_list<const char*> keys) {
  std::vector<QString> names;
  for (const char* key : keys) names.push_back(QString::fromLatin1(key));
  return [names](const Reply& reply) -> QString {
    for (const QString& name : names) {
      const QVariant value = reply.map().value(name);
      // Only Double and LongLong type ids pass. A missing key, a text value or a QMetaType::Int
      // value all fail with "no integer", which is stricter than kindOf's Number.
      if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::LongLong)
        return QStringLiteral("no integer ") + name;
    }
    return QString();
  };
}

// Adds nothing beyond the deciphered and code-0 checks that the loop applies to every case.
Check succeeds() {
  return [](const Reply&) { return QString(); };
}

struct Case {
  const char* cmd;
  QVariantMap params;
  Check check;
};

// Builds a parameter map from literal pairs. With a duplicate key, insert overwrites, so the last
// value wins.
QVariantMap args(std::initializer_list<std::pair<const char*, QVariant>> pairs) {
  QVariantMap map;
  for (const auto& [key, value] : pairs) map.insert(QString::fromLatin1(key), value);
  return map;
}

class PayloadTest : public ServerFixture {};

TEST_F(PayloadTest, EveryCommandAnswersInTheShapeItsModelReads) {
  const QString friendMobile = QStringLiteral("13900002222");
  signIn(friendMobile);
  // The friend's token is copied before the second signIn replaces token_. Passing it explicitly
  // in the next call makes that call as the friend while the main user stays signed in.
  const QString friendToken = *token_;
  signIn(QStringLiteral("13800001111"));
  // A recommendation from the friend, so this user has a task of their own.
  ASSERT_EQ(call(QStringLiteral("PlayBind"),
                 args({{"playId", QStringLiteral("2")},
                       {"doType", QStringLiteral("3")},
                       {"toMobile", QStringLiteral("13800001111")}}),
                 friendToken, friendMobile)
                .code(),
            0);
  // This call and the two after it create state for the main user before the table runs: a
  // feedback entry, an order for flow 3 and a bind to another mobile.
  ASSERT_EQ(call(QStringLiteral("CustomerFeedbackPost"),
                 args({{"askContent", QStringLiteral("流量怎么算?")}, {"clientVersion", QStringLiteral("4.1.0")}}))
                .code(),
            0);
  ASSERT_EQ(call(QStringLiteral("FlowOrderPost"), args({{"flowId", QStringLiteral("3")},
                                                        {"authCode", QString()},
                                                        {"verifyType", QStringLiteral("1")},
                                                        {"relationId", QStringLiteral("0")}}))
                .code(),
            0);
  ASSERT_EQ(call(QStringLiteral("PlayBind"), args({{"playId", QStringLiteral("0")},
                                                   {"doType", QStringLiteral("1")},
                                                   {"toMobile", QStringLiteral("13700003333")}}))
                .code(),
            0);
  QString giftMessage;
  // Takes the first message with score above 0 whose status bit 2 is clear. The isEmpty test keeps
  // the first match; for example, status 3 is skipped and status 1 is taken.
  for (const QVariant& element : call(QStringLiteral("MessageList")).map().value(QStringLiteral("elements")).toList()) {
    // A message with beans not claimed yet.
    const QVariantMap message = element.toMap();
    if (giftMessage.isEmpty() && message.value(QStringLiteral("score")).toInt() > 0 &&
        (message.value(QStringLiteral("status")).toInt() & 2) == 0)
      giftMessage = message.value(QStringLiteral("id")).toString();
  }
  // The message cases below all need this id. Without it they would send an empty msgId.
  ASSERT_FALSE(giftMessage.isEmpty());
  // Read before the table so that FlowOrderStorePost can use it later, after OrderFlowScorePost
  // has run.
  const QString receiveId = call(QStringLiteral("OrderFlowScore")).map().value(QStringLiteral("receiveId")).toString();

  // The order of the table matters. MessageDetail, MessageReadAllPost and MessagePushScore use
  // giftMessage before MessageDelete removes it. DailySignInfo runs before and after
  // DailySignPost, and Logout comes last because the calls share one session.
  const Case cases[] = {
      {"SmsVcode", args({{"mobile", QStringLiteral("13800001111")}, {"sendNum", 1}}), succeeds()},
      {"FlowList", args({{"categoryId", QStringLiteral("1")}}), whole<FlowListModel>()},
      {"FlowList", args({{"categoryId", QStringLiteral("2")}}), whole<FlowListModel>()},
      {"FlowList", args({{"categoryId", QStringLiteral("3")}}), whole<FlowListModel>()},
      {"OrderFlowScore", {}, integers({"orderScore", "monthScore", "receiveId"})},
      {"FlowOrderDetail", args({{"id", QStringLiteral("1")}, {"msgId", QStringLiteral("0")}}),
       whole<FlowOrderDetailModel>()},
      {"FlowExchangeDetail", args({{"id", QStringLiteral("7")}, {"msgId", QStringLiteral("0")}}),
       whole<FlowExchangeDetailModel>()},
      {"FlowTradingHistory",
       args({{"pageNo", QStringLiteral("1")}, {"id", QStringLiteral("3")}, {"optType", QStringLiteral("1")}}),
       listOf<FlowTradingHistoryModel>("elements", true)},
      {"FlowPay", {}, member<AdInfoModel>("adInfo")},
      {"FlowOrderValidate", args({{"flowId", QStringLiteral("1")}}), integers({"isDisplay", "verifyType"})},
      {"DiscountProductList", args({{"agioType", QStringLiteral("1")}}), listOf<AgioListModel>("agioList", false)},
      {"DiscountAccessNum", args({{"id", QStringLiteral("1")}}), succeeds()},
      {"AgioPraise", args({{"agioId", QStringLiteral("1")}}), succeeds()},
      {"PlayHome", {}, whole<PlayHomeModel>()},
      {"PlayList", args({{"doType", QStringLiteral("3")}, {"pageNo", QStringLiteral("1")}}),
       listOf<FollowListModel>("elements", true)},
      {"PlayList", args({{"doType", QStringLiteral("4")}, {"pageNo", QStringLiteral("1")}}),
       listOf<FollowListModel>("elements", true)},
      {"PlayFromList", args({{"pageNo", QStringLiteral("1")}, {"doType", QStringLiteral("1")}}),
       member<PlayInfo>("playInfo")},
      {"PlayToList", args({{"pageNo", QStringLiteral("1")}}), listOf<PlayToListModel>("elements", true)},
      {"PlaySmsSend", args({{"toMobile", QStringLiteral("13700003333")}}), succeeds()},
      {"ShareList410", args({{"pageNo", QStringLiteral("1")}}), whole<ShareListModel>()},
      {"ShareWayList", args({{"sourceCode", QStringLiteral("201")}, {"objId", QStringLiteral("1")}}),
       whole<ShareTypeListResponse>()},
      {"ShareRecordPost",
       args({{"objId", QStringLiteral("1")},
             {"objName", QStringLiteral("流量节狂欢")},
             {"sourceCode", QStringLiteral("201")},
             {"shareTypeId", QStringLiteral("22")},
             {"shareConfigId", QStringLiteral("1")},
             {"account", QString()},
             {"type", QStringLiteral("0")}}),
       [](const Reply& reply) {
         // Passes only when the payload carries a non-empty desc. No model is checked for this
         // command.
         return reply.map().value(QStringLiteral("desc")).toString().isEmpty() ? QStringLiteral("no desc") : QString();
       }},
      {"CustomerInfoPost",
       args({{"nickName", QStringLiteral("小明")},
             {"realName", QString()},
             {"sex", QStringLiteral("1")},
             {"birthday", QStringLiteral("1990-01-01")},
             {"qq", QString()},
             {"email", QString()},
             {"school", QString()},
             {"userLike", QString()},
             {"constellId", QStringLiteral("0")},
             {"zodiacId", QStringLiteral("0")},
             {"jobTypeId", QStringLiteral("0")},
             {"provinceId", QStringLiteral("11")},
             {"cityId", QStringLiteral("1101")},
             {"address", QString()},
             {"contactNumber", QString()}}),
       succeeds()},
      {"CustomerDetail", {}, member<UserMsgInfoModel>("userInfo")},
      {"Home", args({{"isNew", QStringLiteral("0")}}), whole<homeModel>()},
      {"FlowQueryNew", {}, whole<FlowQueryNewModel>()},
      {"TicketListNew", {}, whole<TicketListNewModel>()},
      {"DailySignInfo", {}, whole<DailySignInfo>()},
      {"DailySignPost", {}, whole<DailySignPostModel>()},
      {"CustomerScoreHistory", args({{"pageNo", QStringLiteral("1")}}), whole<CustomerScoreHistoryModel>()},
      {"CustomerFeedbackList", args({{"pageNo", QStringLiteral("1")}}), whole<CustomerFeedbackPost>()},
      {"CustomerFeedbackPost",
       args({{"askContent", QStringLiteral("还有问题")}, {"clientVersion", QStringLiteral("4.1.0")}}), succeeds()},
      {"MessageList", args({{"pageNo", QStringLiteral("1")}}), whole<MessageListModel>()},
      {"MessageDetail", args({{"msgId", giftMessage}}), whole<MessageListElements>()},
      {"CustomerPushAccountPost", args({{"channel", QString()}, {"machine", QString()}}), succeeds()},
      {"MessageReadAllPost", args({{"id", giftMessage}}), succeeds()},
      {"MessagePushScore", args({{"msgId", giftMessage}}), succeeds()},
      {"MessageDelete", args({{"msgId", giftMessage}}), succeeds()},
      {"OrderFlowScorePost", {}, succeeds()},
      {"FlowOrderStorePost", args({{"receiveId", receiveId}}), succeeds()},
      {"DailySignInfo", {}, whole<DailySignInfo>()},
      {"Logout", {}, succeeds()},
  };
  // Collects every command name actually sent, so that it can be compared with the registry at the
  // end.
  QStringList covered;
  for (const Case& c : cases) {
    const QString cmd = QString::fromLatin1(c.cmd);
    const Reply reply = call(cmd, c.params);
    // ASSERT stops the test here, because the code and payload checks that follow read the
    // deciphered reply.
    ASSERT_TRUE(reply.deciphered) << c.cmd;
    // EXPECT lets the loop go on, so one failing command does not hide failures in the ones after
    // it.
    EXPECT_EQ(reply.code(), 0) << c.cmd << ": " << reply.desc().toStdString();
    // Any non-empty text returned by the check is printed with the command name.
    EXPECT_EQ(c.check(reply).toStdString(), "") << c.cmd;
    covered << cmd;
  }
  // The remaining words were answered above or need a state of their own (a coupon, an exchange, an
  // order with an image code), which the state tests set up.
  covered << QStringLiteral("Authc") << QStringLiteral("TicketUse") << QStringLiteral("FlowExchangePost")
          << QStringLiteral("FlowOrderPost") << QStringLiteral("PlayBind");
  // FlowList, PlayList, DailySignInfo and a few others appear more than once.
  covered.removeDuplicates();
  QStringList all = CommandRegistry::standard().commands();
  // The count is fixed, so adding a command to the registry fails here until a case or an
  // exemption for it exists. The loop then names each uncovered word.
  EXPECT_EQ(all.size(), 43);
  for (const QString& word : all) EXPECT_TRUE(covered.contains(word)) << word.toStdString();
}

}  // namespace
