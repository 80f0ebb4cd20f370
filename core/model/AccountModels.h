#pragma once

// Reply models of the sign-in, the user's details, the home page, the message centre and the feedback
// list. Filled by ModelMapper: std::optional members are optional, all others required.

#include <QString>

#include <optional>
#include <vector>

#include "core/model/ModelSchema.h"
#include "core/model/UserInfo.h"

// ---- sign-in ("Authc") ----

// The server's settings for this client, inside the sign-in reply.
struct sysConfigList {
  std::optional<QString> downloadSpeedUrl;
  qint64 flow_remind_threshold = 0;
  qint64 friend_trade_num = 0;
  qint64 friend_trade_score = 0;
  qint64 invitation_score = 0;
  qint64 ios_status = 0;
  std::optional<QString> uploadSpeedUrl;

  static const ModelSchema<sysConfigList>& schema();
  friend bool operator==(const sysConfigList&, const sysConfigList&) = default;
};

// The sign-in reply: the user, the session token and the carriers' number prefixes.
struct LoginResponse {
  UserInfo userInfo;
  ::sysConfigList sysConfigList;
  std::optional<QString> inviteCode;
  std::optional<QString> accessToken;
  std::optional<QString> mobiPrefix;
  std::optional<QString> unicPrefix;
  std::optional<QString> cdmaPrefix;
  std::optional<QString> ipPrefix;
  qint64 isNew = 0;

  static const ModelSchema<LoginResponse>& schema();
  friend bool operator==(const LoginResponse&, const LoginResponse&) = default;
};

// ---- the user's details ("CustomerDetail", its "userInfo") ----

struct UserMsgInfoModel {
  qint64 userId = 0;
  std::optional<QString> iconPath;
  std::optional<QString> nickName;
  std::optional<QString> realName;
  qint64 sex = 0;
  std::optional<QString> birthday;
  std::optional<QString> qq;
  std::optional<QString> email;
  std::optional<QString> school;
  std::optional<QString> userLike;
  qint64 age = 0;
  qint64 constellId = 0;
  qint64 zodiacId = 0;
  qint64 jobTypeId = 0;
  qint64 provinceId = 0;
  qint64 cityId = 0;
  std::optional<QString> address;
  std::optional<QString> contactNumber;

  static const ModelSchema<UserMsgInfoModel>& schema();
  friend bool operator==(const UserMsgInfoModel&, const UserMsgInfoModel&) = default;
};

// ---- the home page ("Home") ----

// One advertisement of the home page: a ticker entry or the pop-up advertisement.
struct adInfoListModel {
  qint64 id = 0;
  QString title;
  qint64 openType = 0;
  qint64 clientRedirect = 0;
  QString image;
  QString url;
  qint64 objId = 0;
  QString present;

  static const ModelSchema<adInfoListModel>& schema();
  friend bool operator==(const adInfoListModel&, const adInfoListModel&) = default;
};

// The home page's advertisement place; unlike the data-plan list's AdInfoModel, all fields required.
struct adInfoModel {
  qint64 placeType = 0;
  QString token;
  QString confId;
  std::vector<adInfoListModel> adInfoList;

  static const ModelSchema<adInfoModel>& schema();
  friend bool operator==(const adInfoModel&, const adInfoModel&) = default;
};

// The plan's usage for the home ring; the flows are megabytes as text.
struct realFlowInfoModel {
  QString surplusFlow;
  QString usedFlow;
  QString totalFlow;
  QString exceedFlow;
  QString updateCycle;
  qint64 freeTime = 0;
  QString down;
  qint64 flowRemindThreshold = 0;
  QString flowRemindContent;

  static const ModelSchema<realFlowInfoModel>& schema();
  friend bool operator==(const realFlowInfoModel&, const realFlowInfoModel&) = default;
};

// One bottom advertisement of the home page (filled, never shown).
struct bottomAdModel {
  qint64 id = 0;
  QString title;
  qint64 openType = 0;
  qint64 clientRedirect = 0;
  QString image;
  QString url;
  qint64 objId = 0;
  QString present;

  static const ModelSchema<bottomAdModel>& schema();
  friend bool operator==(const bottomAdModel&, const bottomAdModel&) = default;
};

// The home page reply.
struct homeModel {
  adInfoModel adInfo;
  std::optional<adInfoListModel> dlgAd;
  realFlowInfoModel realFlowInfo;
  QString rate;
  qint64 ticketCount = 0;
  std::optional<std::vector<bottomAdModel>> bottomAd;
  QString redUrl;
  qint64 isNew = 0;
  QString giftUrl;

  static const ModelSchema<homeModel>& schema();
  friend bool operator==(const homeModel&, const homeModel&) = default;
};

// ---- messages ("MessageList", "MessageDetail") ----

// One message; also the whole "MessageDetail" payload. `status` holds bit flags (1 read, 2 beans claimed).
struct MessageListElements {
  qint64 id = 0;
  qint64 msgType = 0;
  qint64 redirectType = 0;
  QString title;
  QString content;
  QString msg;
  QString sendMobile;
  qint64 objId = 0;
  QString url;
  qint64 sendType = 0;
  QString createTime;
  qint64 status = 0;
  qint64 score = 0;

  static const ModelSchema<MessageListElements>& schema();
  friend bool operator==(const MessageListElements&, const MessageListElements&) = default;
};

// One page of the message list.
struct MessageListModel {
  std::vector<MessageListElements> elements;
  qint64 pageNo = 0;
  qint64 pageSize = 0;
  qint64 totalCount = 0;
  qint64 totalPages = 0;

  static const ModelSchema<MessageListModel>& schema();
  friend bool operator==(const MessageListModel&, const MessageListModel&) = default;
};

// ---- feedback ("CustomerFeedbackList") ----

// One question with its answer; the feedback screen also makes one locally for a question just sent.
struct CustomerFeedbackPostElements {
  qint64 id = 0;
  QString askContent;
  QString answerContent;
  QString askTime;
  QString answerTime;

  static const ModelSchema<CustomerFeedbackPostElements>& schema();
  friend bool operator==(const CustomerFeedbackPostElements&, const CustomerFeedbackPostElements&) = default;
};

// One page of the feedback list.
struct CustomerFeedbackPost {
  std::vector<CustomerFeedbackPostElements> elements;
  qint64 pageNo = 0;
  qint64 pageSize = 0;
  qint64 totalCount = 0;
  qint64 totalPages = 0;

  static const ModelSchema<CustomerFeedbackPost>& schema();
  friend bool operator==(const CustomerFeedbackPost&, const CustomerFeedbackPost&) = default;
};

// ---- an advertisement entry with a forward target (declared; no reply yields it) ----

struct Forward {
  QString pageType;
  QString openValue;

  static const ModelSchema<Forward>& schema();
  friend bool operator==(const Forward&, const Forward&) = default;
};

struct SingleAdInfo {
  qint32 id = 0;
  QString title;
  std::optional<QString> iconPath;
  Forward pageType;
  qint32 isTop = 0;

  static const ModelSchema<SingleAdInfo>& schema();
  friend bool operator==(const SingleAdInfo&, const SingleAdInfo&) = default;
};
