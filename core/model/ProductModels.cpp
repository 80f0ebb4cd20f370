/*
 * Declares the field tables that ModelMapper walks to fill each data-plan reply model from JSON
 * and write it back to dictionary form. Each MODEL_SCHEMA entry gives one model's schema(), and
 * each MODEL_FIELD names one member: its name is the JSON key, and its type decides the field's
 * kind and whether it is optional. Nested records are filled through their own tables, so
 * FlowListModel's adInfo uses AdInfoModel's table, and its adInfoList elements use
 * AdInfoListModel's.
 */
#include "core/model/ProductModels.h"

#include "core/model/ModelCodec.h"

// Required means the member is not std::optional. A banner lacking "openType" fails with the
// missing-keys error, while one lacking "title" leaves it none. That failure fails the enclosing
// AdInfoModel, and because FlowListModel's adInfo is required, it fails the whole page too.
MODEL_SCHEMA(AdInfoListModel, MODEL_FIELD(id), MODEL_FIELD(title), MODEL_FIELD(openType), MODEL_FIELD(clientRedirect),
             MODEL_FIELD(image), MODEL_FIELD(url), MODEL_FIELD(objId))

MODEL_SCHEMA(AdInfoModel, MODEL_FIELD(placeType), MODEL_FIELD(token), MODEL_FIELD(confId), MODEL_FIELD(adInfoList))

MODEL_SCHEMA(FlowItemModel, MODEL_FIELD(id), MODEL_FIELD(flowTypeId), MODEL_FIELD(flowName), MODEL_FIELD(iconPath),
             MODEL_FIELD(score), MODEL_FIELD(isChange), MODEL_FIELD(continueScore))

MODEL_SCHEMA(FlowTypeListModel, MODEL_FIELD(typeName), MODEL_FIELD(typeDesc), MODEL_FIELD(flowList))

MODEL_SCHEMA(FlowListModel, MODEL_FIELD(adInfo), MODEL_FIELD(flowTypeList))

MODEL_SCHEMA(FlowOrderDetailModel, MODEL_FIELD(id), MODEL_FIELD(name), MODEL_FIELD(price), MODEL_FIELD(present),
             MODEL_FIELD(size), MODEL_FIELD(iconPath), MODEL_FIELD(score))

MODEL_SCHEMA(FlowExchangeDetailModel, MODEL_FIELD(id), MODEL_FIELD(num), MODEL_FIELD(name), MODEL_FIELD(summary),
             MODEL_FIELD(consumeFlow), MODEL_FIELD(iconPath), MODEL_FIELD(score), MODEL_FIELD(isChange),
             MODEL_FIELD(result4g))

MODEL_SCHEMA(FlowTradingHistoryModel, MODEL_FIELD(mobile), MODEL_FIELD(createTime))

MODEL_SCHEMA(AgioListModel, MODEL_FIELD(id), MODEL_FIELD(title), MODEL_FIELD(iconPath), MODEL_FIELD(present),
             MODEL_FIELD(usedNumber), MODEL_FIELD(linkUrl), MODEL_FIELD(type), MODEL_FIELD(praiseNumber))

MODEL_SCHEMA(proListModel, MODEL_FIELD(proName), MODEL_FIELD(proTotal), MODEL_FIELD(proLeave), MODEL_FIELD(proUsed),
             MODEL_FIELD(transfer))

MODEL_SCHEMA(typeListModel, MODEL_FIELD(typeName), MODEL_FIELD(typeLeave), MODEL_FIELD(proList))

MODEL_SCHEMA(FlowQueryNewModel, MODEL_FIELD(used), MODEL_FIELD(leave), MODEL_FIELD(total), MODEL_FIELD(typeList))

MODEL_SCHEMA(ticketListModel, MODEL_FIELD(id), MODEL_FIELD(ticket), MODEL_FIELD(size), MODEL_FIELD(ticketType),
             MODEL_FIELD(effectDate), MODEL_FIELD(overDate), MODEL_FIELD(remark), MODEL_FIELD(isRetry),
             MODEL_FIELD(status))

MODEL_SCHEMA(groupListModel, MODEL_FIELD(groupName), MODEL_FIELD(ticketList))

MODEL_SCHEMA(TicketListNewModel, MODEL_FIELD(wapUrl), MODEL_FIELD(notUseCount), MODEL_FIELD(usedCount),
             MODEL_FIELD(overCount), MODEL_FIELD(groupList))
