/*
 * Lists, through ModelCodec's MODEL_SCHEMA and MODEL_FIELD macros, the fields of each account,
 * home, message, feedback and ad model. Some types hold others by field: LoginResponse has
 * userInfo and sysConfigList, adInfoModel has adInfoList, homeModel has adInfo, realFlowInfo and
 * bottomAd, and the two paged lists have elements. adInfoListModel and bottomAdModel list the same
 * eight fields. MessageListModel and CustomerFeedbackPost share the same four paging fields beside
 * elements.
 */
#include "core/model/AccountModels.h"

#include "core/model/ModelCodec.h"

// Field names appear exactly as given, so flow_remind_threshold here and flowRemindThreshold in
// realFlowInfoModel are distinct names; sysConfigList is both this type and a LoginResponse field.
MODEL_SCHEMA(sysConfigList, MODEL_FIELD(downloadSpeedUrl), MODEL_FIELD(flow_remind_threshold),
             MODEL_FIELD(friend_trade_num), MODEL_FIELD(friend_trade_score), MODEL_FIELD(invitation_score),
             MODEL_FIELD(ios_status), MODEL_FIELD(uploadSpeedUrl))

MODEL_SCHEMA(LoginResponse, MODEL_FIELD(userInfo), MODEL_FIELD(sysConfigList), MODEL_FIELD(inviteCode),
             MODEL_FIELD(accessToken), MODEL_FIELD(mobiPrefix), MODEL_FIELD(unicPrefix), MODEL_FIELD(cdmaPrefix),
             MODEL_FIELD(ipPrefix), MODEL_FIELD(isNew))

MODEL_SCHEMA(UserMsgInfoModel, MODEL_FIELD(userId), MODEL_FIELD(iconPath), MODEL_FIELD(nickName), MODEL_FIELD(realName),
             MODEL_FIELD(sex), MODEL_FIELD(birthday), MODEL_FIELD(qq), MODEL_FIELD(email), MODEL_FIELD(school),
             MODEL_FIELD(userLike), MODEL_FIELD(age), MODEL_FIELD(constellId), MODEL_FIELD(zodiacId),
             MODEL_FIELD(jobTypeId), MODEL_FIELD(provinceId), MODEL_FIELD(cityId), MODEL_FIELD(address),
             MODEL_FIELD(contactNumber))

MODEL_SCHEMA(adInfoListModel, MODEL_FIELD(id), MODEL_FIELD(title), MODEL_FIELD(openType), MODEL_FIELD(clientRedirect),
             MODEL_FIELD(image), MODEL_FIELD(url), MODEL_FIELD(objId), MODEL_FIELD(present))

MODEL_SCHEMA(adInfoModel, MODEL_FIELD(placeType), MODEL_FIELD(token), MODEL_FIELD(confId), MODEL_FIELD(adInfoList))

MODEL_SCHEMA(realFlowInfoModel, MODEL_FIELD(surplusFlow), MODEL_FIELD(usedFlow), MODEL_FIELD(totalFlow),
             MODEL_FIELD(exceedFlow), MODEL_FIELD(updateCycle), MODEL_FIELD(freeTime), MODEL_FIELD(down),
             MODEL_FIELD(flowRemindThreshold), MODEL_FIELD(flowRemindContent))

MODEL_SCHEMA(bottomAdModel, MODEL_FIELD(id), MODEL_FIELD(title), MODEL_FIELD(openType), MODEL_FIELD(clientRedirect),
             MODEL_FIELD(image), MODEL_FIELD(url), MODEL_FIELD(objId), MODEL_FIELD(present))

MODEL_SCHEMA(homeModel, MODEL_FIELD(adInfo), MODEL_FIELD(dlgAd), MODEL_FIELD(realFlowInfo), MODEL_FIELD(rate),
             MODEL_FIELD(ticketCount), MODEL_FIELD(bottomAd), MODEL_FIELD(redUrl), MODEL_FIELD(isNew),
             MODEL_FIELD(giftUrl))

MODEL_SCHEMA(MessageListElements, MODEL_FIELD(id), MODEL_FIELD(msgType), MODEL_FIELD(redirectType), MODEL_FIELD(title),
             MODEL_FIELD(content), MODEL_FIELD(msg), MODEL_FIELD(sendMobile), MODEL_FIELD(objId), MODEL_FIELD(url),
             MODEL_FIELD(sendType), MODEL_FIELD(createTime), MODEL_FIELD(status), MODEL_FIELD(score))

MODEL_SCHEMA(MessageListModel, MODEL_FIELD(elements), MODEL_FIELD(pageNo), MODEL_FIELD(pageSize),
             MODEL_FIELD(totalCount), MODEL_FIELD(totalPages))

MODEL_SCHEMA(CustomerFeedbackPostElements, MODEL_FIELD(id), MODEL_FIELD(askContent), MODEL_FIELD(answerContent),
             MODEL_FIELD(askTime), MODEL_FIELD(answerTime))

MODEL_SCHEMA(CustomerFeedbackPost, MODEL_FIELD(elements), MODEL_FIELD(pageNo), MODEL_FIELD(pageSize),
             MODEL_FIELD(totalCount), MODEL_FIELD(totalPages))

MODEL_SCHEMA(Forward, MODEL_FIELD(pageType), MODEL_FIELD(openValue))

MODEL_SCHEMA(SingleAdInfo, MODEL_FIELD(id), MODEL_FIELD(title), MODEL_FIELD(iconPath), MODEL_FIELD(pageType),
             MODEL_FIELD(isTop))
