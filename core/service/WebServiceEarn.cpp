// WebService commands of the earning features: play tasks, sharing, the daily sign-in and the bean
// history.
#include "core/service/WebService.h"
#include "core/service/WebServiceReplies.h"

using namespace webservice_detail;

// The PlayHome command takes no parameters; modelOf fills a PlayHomeModel from the whole payload,
// and a payload that does not fit goes to failure, so success never runs with a partial model.
void WebService::asyncRequetPlayHomeWithCmd(ModelSuccess<PlayHomeModel> success, Failure failure) {
  commonAsyncRequestCmd(QStringLiteral("PlayHome"), {}, modelOf<PlayHomeModel>(std::move(success), failure), failure);
}

void WebService::asyncReqeutPlayListWithDoType(qint64 doType, qint64 pageNo, PagedListSuccess<FollowListModel> success,
                                               Failure failure) {
  // ld writes each number as signed decimal text, so pageNo 3 is sent as "3". QVariantMap orders
  // its keys itself, so the order written here does not affect the map that is sent.
  const QVariantMap parameters{{QStringLiteral("doType"), ld(doType)}, {QStringLiteral("pageNo"), ld(pageNo)}};
  // pagedListOf reads the "elements" list. Each element that does not fit a FollowListModel is
  // reported through failure and left out, and success still runs with the rest. A pageNo,
  // totalPages or totalCount that is absent arrives as 0.
  commonAsyncRequestCmd(QStringLiteral("PlayList"), parameters,
                        pagedListOf<FollowListModel>(QStringLiteral("elements"), std::move(success), failure), failure);
}

void WebService::asyncRequestPlayBindWithplayId(const QString& playId, qint64 doType, const QString& toMobile,
                                                PayloadSuccess success, Failure failure) {
  const QVariantMap parameters{{QStringLiteral("playId"), playId},
                               {QStringLiteral("doType"), ld(doType)},
                               {QStringLiteral("toMobile"), toMobile}};
  // The raw payload reaches success with no model mapping, so the caller gets whatever shape the
  // reply has.
  commonAsyncRequestCmd(QStringLiteral("PlayBind"), parameters, std::move(success), std::move(failure));
}

void WebService::asyncRequestPlayFromListWithdoType(
    qint64 doType, qint64 pageNo,
    std::function<void(qint64 allCount, qint64 monthCount, qint64 weekCount, const PlayInfo& playInfo)> success,
    Failure failure) {
  auto values = [success = std::move(success), failure](const QVariant& payload) {
    // PlayInfo comes from the "playInfo" member only. The three counts come from the top level of
    // the same payload.
    ModelResult<PlayInfo> playInfo = ModelMapper::fill<PlayInfo>(member(payload, QStringLiteral("playInfo")));
    // If playInfo does not fit its model, the counts are dropped as well and only failure runs.
    if (!playInfo.ok()) {
      report(failure, playInfo.error());
      return;
    }
    if (success) {
      // Each count is 0 when its member is absent, so an empty payload with a valid playInfo gives
      // 0, 0, 0.
      success(integerMember(payload, QStringLiteral("allCount")), integerMember(payload, QStringLiteral("monthCount")),
              integerMember(payload, QStringLiteral("weekCount")), playInfo.value());
    }
  };
  const QVariantMap parameters{{QStringLiteral("pageNo"), ld(pageNo)}, {QStringLiteral("doType"), ld(doType)}};
  commonAsyncRequestCmd(QStringLiteral("PlayFromList"), parameters, std::move(values), failure);
}

// doType is accepted but never sent; only pageNo goes to PlayToList.
void WebService::asyncReqeutPlayToListWithDoType(qint64 /*doType*/, qint64 pageNo,
                                                 PagedListSuccess<PlayToListModel> success, Failure failure) {
  commonAsyncRequestCmd(QStringLiteral("PlayToList"), {{QStringLiteral("pageNo"), ld(pageNo)}},
                        pagedListOf<PlayToListModel>(QStringLiteral("elements"), std::move(success), failure), failure);
}

void WebService::asyncRequetPlaySmsSendWithMoblie(const QString& toMobile, Done success, Failure failure) {
  // nothing() discards the payload; the caller learns only that the command succeeded.
  commonAsyncRequestCmd(QStringLiteral("PlaySmsSend"), {{QStringLiteral("toMobile"), toMobile}},
                        nothing(std::move(success)), std::move(failure));
}

void WebService::asyncReqeustShareList410WithPageNo(qint64 pageNo, ModelSuccess<ShareListModel> success,
                                                    Failure failure) {
  // The whole payload becomes a ShareListModel; no paging values are passed alongside it.
  commonAsyncRequestCmd(QStringLiteral("ShareList410"), {{QStringLiteral("pageNo"), ld(pageNo)}},
                        modelOf<ShareListModel>(std::move(success), failure), failure);
}

void WebService::ShareTypeListWithSourceCode(quint64 sourceCode, qint64 objId,
                                             ModelSuccess<ShareTypeListResponse> success, Failure failure) {
  // sourceCode goes as unsigned text. objId goes through d, which keeps only the low 32 bits as
  // signed: 4294967297 is sent as "1", and 2147483648 as "-2147483648". The command sent is
  // "ShareWayList".
  const QVariantMap parameters{{QStringLiteral("sourceCode"), lu(sourceCode)}, {QStringLiteral("objId"), d(objId)}};
  commonAsyncRequestCmd(QStringLiteral("ShareWayList"), parameters,
                        modelOf<ShareTypeListResponse>(std::move(success), failure), failure);
}

void WebService::ShareRecordSaveWithObjId(qint64 objId, const std::optional<QString>& objName, qint64 sourceCode,
                                          qint64 shareTypeId, qint64 shareConfigId,
                                          const std::optional<QString>& account, qint64 type, PayloadSuccess success,
                                          Failure failure) {
  // An absent objName or account is sent as the text "(null)", not left out. objId is cut to 32
  // bits as above, while sourceCode here goes as signed text.
  const QVariantMap parameters{{QStringLiteral("objId"), d(objId)},
                               {QStringLiteral("objName"), object(objName)},
                               {QStringLiteral("sourceCode"), ld(sourceCode)},
                               {QStringLiteral("shareTypeId"), ld(shareTypeId)},
                               {QStringLiteral("shareConfigId"), ld(shareConfigId)},
                               {QStringLiteral("account"), object(account)},
                               {QStringLiteral("type"), ld(type)}};
  // Only the "desc" member reaches success. It is an invalid QVariant when the payload is not a
  // map or lacks that key.
  auto desc = [success = std::move(success)](const QVariant& payload) {
    if (success) success(member(payload, QStringLiteral("desc")));
  };
  commonAsyncRequestCmd(QStringLiteral("ShareRecordPost"), parameters, std::move(desc), std::move(failure));
}

void WebService::asyncDailySignInfosuccess(ModelSuccess<DailySignInfo> success, Failure failure) {
  commonAsyncRequestCmd(QStringLiteral("DailySignInfo"), {}, modelOf<DailySignInfo>(std::move(success), failure),
                        failure);
}

void WebService::asyncDailySignPostsuccess(ModelSuccess<DailySignPostModel> success, Failure failure) {
  commonAsyncRequestCmd(QStringLiteral("DailySignPost"), {}, modelOf<DailySignPostModel>(std::move(success), failure),
                        failure);
}

void WebService::asyncReqeutCustomerScoreHistoryPageNo(qint64 pageNo,
                                                       PagedModelSuccess<CustomerScoreHistoryModel> success,
                                                       Failure failure) {
  // pagedModelOf fills the model from the whole payload, then reads pageNo, totalPages and
  // totalCount from that same payload (0 when absent).
  commonAsyncRequestCmd(QStringLiteral("CustomerScoreHistory"), {{QStringLiteral("pageNo"), ld(pageNo)}},
                        pagedModelOf<CustomerScoreHistoryModel>(std::move(success), failure), failure);
}
