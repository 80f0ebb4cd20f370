// WebService commands of the data-plan products: package lists and details, orders with their
// verification, exchanges, discounts, the usage tree and the data coupons.
#include "core/service/WebService.h"
#include "core/service/WebServiceReplies.h"

using namespace webservice_detail;

namespace {

// "FlowOrderPost" and "FlowExchangePost" answer with the card's number, password and description.
WebService::PayloadSuccess cardOf(WebService::CardSuccess success) {
  // The three values are passed as raw members, each invalid when absent. The payload is not
  // checked against a model, so this wrapper never calls failure.
  return [success = std::move(success)](const QVariant& payload) {
    if (success) {
      success(member(payload, QStringLiteral("number")), member(payload, QStringLiteral("password")),
              member(payload, QStringLiteral("desc")));
    }
  };
}

}  // namespace

void WebService::asyncRequestFlowCenterWithCategoryId(qint64 categoryId, ModelSuccess<FlowListModel> success,
                                                      Failure failure) {
  // The whole payload fills a FlowListModel; categoryId is the only parameter sent.
  commonAsyncRequestCmd(QStringLiteral("FlowList"), {{QStringLiteral("categoryId"), ld(categoryId)}},
                        modelOf<FlowListModel>(std::move(success), failure), failure);
}

void WebService::asyncRequestOrderFlowScore(
    std::function<void(qint64 orderScore, qint64 monthScore, qint64 receiveId)> success, Failure failure) {
  // The three values are 0 when absent, and nothing here can fail after the reply arrives, so an
  // empty payload still calls success with 0, 0, 0.
  auto values = [success = std::move(success)](const QVariant& payload) {
    if (success) {
      success(integerMember(payload, QStringLiteral("orderScore")),
              integerMember(payload, QStringLiteral("monthScore")),
              integerMember(payload, QStringLiteral("receiveId")));
    }
  };
  commonAsyncRequestCmd(QStringLiteral("OrderFlowScore"), {}, std::move(values), std::move(failure));
}

void WebService::asyncRequestOrderFlowScorePost(Done success, Failure failure) {
  // The command takes no parameters, and its payload is discarded by nothing().
  commonAsyncRequestCmd(QStringLiteral("OrderFlowScorePost"), {}, nothing(std::move(success)), std::move(failure));
}

void WebService::asyncRequestFlowOrderStorePostWithReceiveId(qint64 receiveId, Done success, Failure failure) {
  // receiveId is sent as signed decimal text; success gets no value.
  commonAsyncRequestCmd(QStringLiteral("FlowOrderStorePost"), {{QStringLiteral("receiveId"), ld(receiveId)}},
                        nothing(std::move(success)), std::move(failure));
}

void WebService::asyncRequestFlowOrderDetailWithID(qint64 id, qint64 msgId, ModelSuccess<FlowOrderDetailModel> success,
                                                   Failure failure) {
  // Both id and msgId are always sent; the whole payload must fit FlowOrderDetailModel or failure
  // runs instead.
  commonAsyncRequestCmd(QStringLiteral("FlowOrderDetail"),
                        {{QStringLiteral("id"), ld(id)}, {QStringLiteral("msgId"), ld(msgId)}},
                        modelOf<FlowOrderDetailModel>(std::move(success), failure), failure);
}

void WebService::asyncRequestFlowExchangeDetailWithID(qint64 id, qint64 msgId,
                                                      ModelSuccess<FlowExchangeDetailModel> success, Failure failure) {
  // Same parameters as the order detail command, mapped to FlowExchangeDetailModel instead.
  commonAsyncRequestCmd(QStringLiteral("FlowExchangeDetail"),
                        {{QStringLiteral("id"), ld(id)}, {QStringLiteral("msgId"), ld(msgId)}},
                        modelOf<FlowExchangeDetailModel>(std::move(success), failure), failure);
}

void WebService::asyncRequetFlowTradingHistoryListWithId(qint64 id, qint64 optType, qint64 pageNo,
                                                         PagedListSuccess<FlowTradingHistoryModel> success,
                                                         Failure failure) {
  const QVariantMap parameters{
      {QStringLiteral("pageNo"), ld(pageNo)}, {QStringLiteral("id"), ld(id)}, {QStringLiteral("optType"), ld(optType)}};
  // The records come from "elements"; unfit records are reported through failure and skipped. A
  // member that is not a list stops success entirely.
  commonAsyncRequestCmd(QStringLiteral("FlowTradingHistory"), parameters,
                        pagedListOf<FlowTradingHistoryModel>(QStringLiteral("elements"), std::move(success), failure),
                        failure);
}

void WebService::asyncReqeustFlowPayWithCmd(
    std::function<void(const AdInfoModel& adInfo, const QVariant& flowUrl)> success, Failure failure) {
  auto values = [success = std::move(success), failure](const QVariant& payload) {
    // adInfo must fit AdInfoModel. If it does not, flowUrl is never delivered either.
    ModelResult<AdInfoModel> adInfo = ModelMapper::fill<AdInfoModel>(member(payload, QStringLiteral("adInfo")));
    if (!adInfo.ok()) {
      report(failure, adInfo.error());
      return;
    }
    // flowUrl is passed as the raw member, so it may be an invalid QVariant when the payload lacks
    // it.
    if (success) success(adInfo.value(), member(payload, QStringLiteral("flowUrl")));
  };
  commonAsyncRequestCmd(QStringLiteral("FlowPay"), {}, std::move(values), failure);
}

void WebService::asyncRequstFlowOrderValidateWithFlowId(
    qint64 flowId, std::function<void(const QVariant& imageData, qint64 isDisplay, qint64 verifyType)> success,
    Failure failure) {
  auto values = [success = std::move(success)](const QVariant& payload) {
    if (success) {
      // imageData is passed as the raw QVariant with no conversion. isDisplay and verifyType
      // become 0 when absent.
      success(member(payload, QStringLiteral("imageData")), integerMember(payload, QStringLiteral("isDisplay")),
              integerMember(payload, QStringLiteral("verifyType")));
    }
  };
  commonAsyncRequestCmd(QStringLiteral("FlowOrderValidate"), {{QStringLiteral("flowId"), ld(flowId)}},
                        std::move(values), std::move(failure));
}

void WebService::asyncRequstFlowOrderPostWithFlowId(qint64 flowId, const QString& authCode, qint64 verifyType,
                                                    qint64 relationId, CardSuccess success, Failure failure) {
  // authCode is sent exactly as given. The reply is read by cardOf, which yields the number,
  // password and desc members.
  const QVariantMap parameters{{QStringLiteral("flowId"), ld(flowId)},
                               {QStringLiteral("authCode"), authCode},
                               {QStringLiteral("verifyType"), ld(verifyType)},
                               {QStringLiteral("relationId"), ld(relationId)}};
  commonAsyncRequestCmd(QStringLiteral("FlowOrderPost"), parameters, cardOf(std::move(success)), std::move(failure));
}

void WebService::asyncRequstFlowExchangePostWithFlowId(qint64 flowId, CardSuccess success, Failure failure) {
  // Only flowId is sent, and the reply is read like the order post, through cardOf.
  commonAsyncRequestCmd(QStringLiteral("FlowExchangePost"), {{QStringLiteral("flowId"), ld(flowId)}},
                        cardOf(std::move(success)), std::move(failure));
}

void WebService::asyncRequetDiscountProductListWithagioType(
    qint64 agioType, std::function<void(const std::vector<AgioListModel>&)> success, Failure failure) {
  auto list = [success = std::move(success), failure](const QVariant& payload) {
    // records is filled even when some elements fail. eachRecord returns false only when
    // "agioList" is neither an array nor null.
    std::vector<AgioListModel> records;
    if (!eachRecord(payload, QStringLiteral("agioList"), failure, records)) return;
    // success may run after failure has already run once for each unfit element, so callers can
    // see both callbacks for one reply.
    if (success) success(records);
  };
  commonAsyncRequestCmd(QStringLiteral("DiscountProductList"), {{QStringLiteral("agioType"), ld(agioType)}},
                        std::move(list), failure);
}

void WebService::asyncRequetDiscountAccessNumWithagioID(qint64 agioId, Done success, Failure failure) {
  // The agio id is sent under the key "id" here but under "agioId" in AgioPraise.
  commonAsyncRequestCmd(QStringLiteral("DiscountAccessNum"), {{QStringLiteral("id"), ld(agioId)}},
                        nothing(std::move(success)), std::move(failure));
}

void WebService::asyncRequetAgioPraiseagioID(qint64 agioId, Done success, Failure failure) {
  commonAsyncRequestCmd(QStringLiteral("AgioPraise"), {{QStringLiteral("agioId"), ld(agioId)}},
                        nothing(std::move(success)), std::move(failure));
}

// The command sent is "FlowQueryNew"; the whole payload fills FlowQueryNewModel.
void WebService::asyncFlowDetailPagesuccess(ModelSuccess<FlowQueryNewModel> success, Failure failure) {
  commonAsyncRequestCmd(QStringLiteral("FlowQueryNew"), {}, modelOf<FlowQueryNewModel>(std::move(success), failure),
                        failure);
}

void WebService::asyncFlowTicketPagesuccess(ModelSuccess<TicketListNewModel> success, Failure failure) {
  // The command sent is "TicketListNew"; the whole payload fills TicketListNewModel.
  commonAsyncRequestCmd(QStringLiteral("TicketListNew"), {}, modelOf<TicketListNewModel>(std::move(success), failure),
                        failure);
}

void WebService::asyncTicketUsePageticketId(qint64 ticketId, qint64 useType, const QString& sendMobile, Done success,
                                            Failure failure) {
  // sendMobile is sent as given, even when empty; useType and ticketId go as signed decimal text.
  const QVariantMap parameters{{QStringLiteral("ticketId"), ld(ticketId)},
                               {QStringLiteral("useType"), ld(useType)},
                               {QStringLiteral("sendMobile"), sendMobile}};
  commonAsyncRequestCmd(QStringLiteral("TicketUse"), parameters, nothing(std::move(success)), std::move(failure));
}
