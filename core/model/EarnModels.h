#pragma once

// Reply models of the earning screens: play home and tasks, play records, the share list and share
// ways, the daily sign-in and the bean history. Filled by ModelMapper: std::optional members are
// optional, all others required.

#include <QString>

#include <optional>
#include <vector>

#include "core/model/ModelSchema.h"

// ---- play tasks ("PlayHome", "PlayList", "PlayFromList", "PlayToList") ----

// One play task; `doType` 1 invite, 2 recommended applications, 3 recommended orders, 4 follows.
struct FollowListModel {
  qint64 id = 0;
  qint64 targetId = 0;
  std::optional<QString> targetName;
  std::optional<QString> targetIcon;
  std::optional<QString> awardTitle;
  qint64 doType = 0;
  std::optional<QString> doQR;
  std::optional<QString> remark;

  static const ModelSchema<FollowListModel>& schema();
  friend bool operator==(const FollowListModel&, const FollowListModel&) = default;
};

struct PlayHomeModel {
  std::optional<QString> awardTxt;
  std::optional<QString> toGift;
  std::optional<std::vector<FollowListModel>> flowList;
  std::optional<std::vector<FollowListModel>> followList;
  std::optional<QString> ruleUrl;

  static const ModelSchema<PlayHomeModel>& schema();
  friend bool operator==(const PlayHomeModel&, const PlayHomeModel&) = default;
};

// One task done with a friend.
struct PlayInfoModel {
  qint64 id = 0;
  std::optional<QString> toMobile;
  qint64 targetId = 0;
  std::optional<QString> targetName;
  std::optional<QString> targetIcon;
  std::optional<QString> awardDesc;
  qint64 status = 0;
  std::optional<QString> createTime;

  static const ModelSchema<PlayInfoModel>& schema();
  friend bool operator==(const PlayInfoModel&, const PlayInfoModel&) = default;
};

// One page of play records (the "playInfo" of "PlayFromList").
struct PlayInfo {
  qint64 pageNo = 0;
  qint64 pageSize = 0;
  qint64 totalCount = 0;
  qint64 totalPages = 0;
  std::optional<std::vector<PlayInfoModel>> elements;

  static const ModelSchema<PlayInfo>& schema();
  friend bool operator==(const PlayInfo&, const PlayInfo&) = default;
};

// One of the user's own tasks.
struct PlayToListModel {
  qint64 id = 0;
  qint64 targetId = 0;
  std::optional<QString> targetName;
  std::optional<QString> targetIcon;
  std::optional<QString> awardDesc;
  qint64 doType = 0;
  qint64 status = 0;

  static const ModelSchema<PlayToListModel>& schema();
  friend bool operator==(const PlayToListModel&, const PlayToListModel&) = default;
};

// ---- sharing ("ShareList410", "ShareWayList") ----

// One share campaign.
struct ShareInfoModel {
  qint64 id = 0;
  std::optional<QString> title;
  std::optional<QString> content;
  std::optional<QString> imgPath;
  qint64 shareCount = 0;

  static const ModelSchema<ShareInfoModel>& schema();
  friend bool operator==(const ShareInfoModel&, const ShareInfoModel&) = default;
};

// One page of share campaigns.
struct ShareInfo {
  qint64 pageNo = 0;
  qint64 pageSize = 0;
  qint64 totalCount = 0;
  qint64 totalPages = 0;
  std::optional<std::vector<ShareInfoModel>> elements;

  static const ModelSchema<ShareInfo>& schema();
  friend bool operator==(const ShareInfo&, const ShareInfo&) = default;
};

struct ShareListModel {
  std::optional<QString> fromGift;
  std::optional<QString> toGift;
  ShareInfo shareInfo;

  static const ModelSchema<ShareListModel>& schema();
  friend bool operator==(const ShareListModel&, const ShareListModel&) = default;
};

// One way to share (a platform or SMS); its own texts stand in where the shared object has none.
struct ShareContentType {
  qint32 id = 0;
  qint32 shareTypeId = 0;
  std::optional<QString> shareTypeName;
  QString shareTypeIcon;
  std::optional<QString> content;
  std::optional<QString> url;
  std::optional<QString> title;
  std::optional<QString> iconPath;

  static const ModelSchema<ShareContentType>& schema();
  friend bool operator==(const ShareContentType&, const ShareContentType&) = default;
};

struct ShareTypeListResponse {
  std::vector<ShareContentType> shareTypeList;
  qint64 score = 0;
  qint64 maxScore = 0;
  std::optional<QString> theCopyContent;

  static const ModelSchema<ShareTypeListResponse>& schema();
  friend bool operator==(const ShareTypeListResponse&, const ShareTypeListResponse&) = default;
};

// ---- daily sign-in ("DailySignInfo", "DailySignPost") ----

// An entry of the sign-in page's recommendations; `type` 2 links to the package detail of `objId`.
struct recommendListModel {
  qint64 id = 0;
  qint64 objId = 0;
  QString objName;
  qint64 type = 0;
  QString iconPath;

  static const ModelSchema<recommendListModel>& schema();
  friend bool operator==(const recommendListModel&, const recommendListModel&) = default;
};

// An advertisement of the sign-in page (filled, never shown).
struct regadInfoListModel {
  qint64 id = 0;
  QString title;
  qint64 openType = 0;
  qint64 clientRedirect = 0;
  QString image;
  QString url;
  qint64 objId = 0;
  QString present;

  static const ModelSchema<regadInfoListModel>& schema();
  friend bool operator==(const regadInfoListModel&, const regadInfoListModel&) = default;
};

struct regadInfoModel {
  qint64 placeType = 0;
  QString token;
  QString confId;
  std::vector<regadInfoListModel> adInfoList;

  static const ModelSchema<regadInfoModel>& schema();
  friend bool operator==(const regadInfoModel&, const regadInfoModel&) = default;
};

struct regotherInfoModel {
  QString foundAppTitle;
  QString foundAppDesc;
  QString foundAppBtnText;
  qint64 foundAppType = 0;
  QString recommendTitle;
  std::vector<recommendListModel> recommendList;
  regadInfoModel adInfo;
  qint64 appUsedStatus = 0;

  static const ModelSchema<regotherInfoModel>& schema();
  friend bool operator==(const regotherInfoModel&, const regotherInfoModel&) = default;
};

// The daily sign-in page. `signIndex` is not 0 once the user signed in today; `signInRule` holds the
// rules separated by "##".
struct DailySignInfo {
  qint64 times = 0;
  qint64 totalScore = 0;
  qint64 score = 0;
  QString signInDays;
  qint64 timesPerMonth = 0;
  QString signInRule;
  regotherInfoModel otherInfo;
  qint64 signIndex = 0;

  static const ModelSchema<DailySignInfo>& schema();
  friend bool operator==(const DailySignInfo&, const DailySignInfo&) = default;
};

struct DailySignPostModel {
  qint64 currScore = 0;
  qint64 nextScore = 0;

  static const ModelSchema<DailySignPostModel>& schema();
  friend bool operator==(const DailySignPostModel&, const DailySignPostModel&) = default;
};

// ---- bean history ("CustomerScoreHistory") ----

// One bean movement; `resion` is the reason text.
struct CustomerScoreHistoryElements {
  qint64 id = 0;
  QString createTime;
  QString resion;
  qint64 score = 0;

  static const ModelSchema<CustomerScoreHistoryElements>& schema();
  friend bool operator==(const CustomerScoreHistoryElements&, const CustomerScoreHistoryElements&) = default;
};

// One page of the bean history; it has no `totalPages` (the caller reads it beside the model).
struct CustomerScoreHistoryModel {
  std::vector<CustomerScoreHistoryElements> elements;
  qint64 pageNo = 0;
  qint64 pageSize = 0;
  qint64 totalCount = 0;

  static const ModelSchema<CustomerScoreHistoryModel>& schema();
  friend bool operator==(const CustomerScoreHistoryModel&, const CustomerScoreHistoryModel&) = default;
};
