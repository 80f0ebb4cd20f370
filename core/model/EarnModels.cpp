/*
 * Gives each earning-screen reply model its field table, binding every JSON key to the member of
 * the same name. Each schema() builds its table once, as a function-local static. fillObject walks
 * the table in the order listed: first it looks up every key and collects the required ones that
 * are absent, then it reads the values in turn. The listing order therefore sets the order of an
 * error's missing keys and which bad value is reported first.
 */
#include "core/model/EarnModels.h"

#include "core/model/ModelCodec.h"

// Whether a field is required comes from its member type, not from this list. id, targetId and
// doType are plain qint64, so a reply lacking "doType" fails with doType among the missing keys. A
// missing or null targetName or remark only leaves that optional empty. A member left out of a
// table is never read or written by the mapper.
MODEL_SCHEMA(FollowListModel, MODEL_FIELD(id), MODEL_FIELD(targetId), MODEL_FIELD(targetName), MODEL_FIELD(targetIcon),
             MODEL_FIELD(awardTitle), MODEL_FIELD(doType), MODEL_FIELD(doQR), MODEL_FIELD(remark))

MODEL_SCHEMA(PlayHomeModel, MODEL_FIELD(awardTxt), MODEL_FIELD(toGift), MODEL_FIELD(flowList), MODEL_FIELD(followList),
             MODEL_FIELD(ruleUrl))

MODEL_SCHEMA(PlayInfoModel, MODEL_FIELD(id), MODEL_FIELD(toMobile), MODEL_FIELD(targetId), MODEL_FIELD(targetName),
             MODEL_FIELD(targetIcon), MODEL_FIELD(awardDesc), MODEL_FIELD(status), MODEL_FIELD(createTime))

MODEL_SCHEMA(PlayInfo, MODEL_FIELD(pageNo), MODEL_FIELD(pageSize), MODEL_FIELD(totalCount), MODEL_FIELD(totalPages),
             MODEL_FIELD(elements))

MODEL_SCHEMA(PlayToListModel, MODEL_FIELD(id), MODEL_FIELD(targetId), MODEL_FIELD(targetName), MODEL_FIELD(targetIcon),
             MODEL_FIELD(awardDesc), MODEL_FIELD(doType), MODEL_FIELD(status))

MODEL_SCHEMA(ShareInfoModel, MODEL_FIELD(id), MODEL_FIELD(title), MODEL_FIELD(content), MODEL_FIELD(imgPath),
             MODEL_FIELD(shareCount))

MODEL_SCHEMA(ShareInfo, MODEL_FIELD(pageNo), MODEL_FIELD(pageSize), MODEL_FIELD(totalCount), MODEL_FIELD(totalPages),
             MODEL_FIELD(elements))

MODEL_SCHEMA(ShareListModel, MODEL_FIELD(fromGift), MODEL_FIELD(toGift), MODEL_FIELD(shareInfo))

MODEL_SCHEMA(ShareContentType, MODEL_FIELD(id), MODEL_FIELD(shareTypeId), MODEL_FIELD(shareTypeName),
             MODEL_FIELD(shareTypeIcon), MODEL_FIELD(content), MODEL_FIELD(url), MODEL_FIELD(title),
             MODEL_FIELD(iconPath))

MODEL_SCHEMA(ShareTypeListResponse, MODEL_FIELD(shareTypeList), MODEL_FIELD(score), MODEL_FIELD(maxScore),
             MODEL_FIELD(theCopyContent))

MODEL_SCHEMA(recommendListModel, MODEL_FIELD(id), MODEL_FIELD(objId), MODEL_FIELD(objName), MODEL_FIELD(type),
             MODEL_FIELD(iconPath))

MODEL_SCHEMA(regadInfoListModel, MODEL_FIELD(id), MODEL_FIELD(title), MODEL_FIELD(openType),
             MODEL_FIELD(clientRedirect), MODEL_FIELD(image), MODEL_FIELD(url), MODEL_FIELD(objId),
             MODEL_FIELD(present))

MODEL_SCHEMA(regadInfoModel, MODEL_FIELD(placeType), MODEL_FIELD(token), MODEL_FIELD(confId), MODEL_FIELD(adInfoList))

MODEL_SCHEMA(regotherInfoModel, MODEL_FIELD(foundAppTitle), MODEL_FIELD(foundAppDesc), MODEL_FIELD(foundAppBtnText),
             MODEL_FIELD(foundAppType), MODEL_FIELD(recommendTitle), MODEL_FIELD(recommendList), MODEL_FIELD(adInfo),
             MODEL_FIELD(appUsedStatus))

MODEL_SCHEMA(DailySignInfo, MODEL_FIELD(times), MODEL_FIELD(totalScore), MODEL_FIELD(score), MODEL_FIELD(signInDays),
             MODEL_FIELD(timesPerMonth), MODEL_FIELD(signInRule), MODEL_FIELD(otherInfo), MODEL_FIELD(signIndex))

MODEL_SCHEMA(DailySignPostModel, MODEL_FIELD(currScore), MODEL_FIELD(nextScore))

MODEL_SCHEMA(CustomerScoreHistoryElements, MODEL_FIELD(id), MODEL_FIELD(createTime), MODEL_FIELD(resion),
             MODEL_FIELD(score))

MODEL_SCHEMA(CustomerScoreHistoryModel, MODEL_FIELD(elements), MODEL_FIELD(pageNo), MODEL_FIELD(pageSize),
             MODEL_FIELD(totalCount))
