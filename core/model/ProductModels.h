#pragma once

// Reply models of the data-plan screens: package lists and details, order and exchange histories,
// discount products, the usage tree and the data coupons. Filled by ModelMapper: std::optional members
// are optional, all others required.

#include <QString>

#include <optional>
#include <vector>

#include "core/model/ModelSchema.h"

// ---- package lists ("FlowList", "FlowPay") ----

// One banner of a list page.
struct AdInfoListModel {
  qint64 id = 0;
  std::optional<QString> title;
  qint64 openType = 0;
  qint64 clientRedirect = 0;
  std::optional<QString> image;
  std::optional<QString> url;
  qint64 objId = 0;

  static const ModelSchema<AdInfoListModel>& schema();
  friend bool operator==(const AdInfoListModel&, const AdInfoListModel&) = default;
};

// The banner place of a list page; unlike the home page's adInfoModel, its texts and list are optional.
struct AdInfoModel {
  qint64 placeType = 0;
  std::optional<QString> token;
  std::optional<QString> confId;
  std::optional<std::vector<AdInfoListModel>> adInfoList;

  static const ModelSchema<AdInfoModel>& schema();
  friend bool operator==(const AdInfoModel&, const AdInfoModel&) = default;
};

// One data package. `score` is the beans earned by ordering it, or on the exchange list the beans it
// costs; `isChange` 0 exchangeable, 1 monthly limit reached, 2 exchange in progress.
struct FlowItemModel {
  qint64 id = 0;
  qint64 flowTypeId = 0;
  std::optional<QString> flowName;
  std::optional<QString> iconPath;
  qint64 score = 0;
  qint64 isChange = 0;
  qint64 continueScore = 0;

  static const ModelSchema<FlowItemModel>& schema();
  friend bool operator==(const FlowItemModel&, const FlowItemModel&) = default;
};

// One package type with its packages.
struct FlowTypeListModel {
  std::optional<QString> typeName;
  std::optional<QString> typeDesc;
  std::optional<std::vector<FlowItemModel>> flowList;

  static const ModelSchema<FlowTypeListModel>& schema();
  friend bool operator==(const FlowTypeListModel&, const FlowTypeListModel&) = default;
};

// A package list page (top-up, exchange or discount packages, by "categoryId").
struct FlowListModel {
  AdInfoModel adInfo;
  std::optional<std::vector<FlowTypeListModel>> flowTypeList;

  static const ModelSchema<FlowListModel>& schema();
  friend bool operator==(const FlowListModel&, const FlowListModel&) = default;
};

// ---- package details ("FlowOrderDetail", "FlowExchangeDetail") ----

struct FlowOrderDetailModel {
  qint64 id = 0;
  std::optional<QString> name;
  std::optional<QString> price;
  // The detail's tips, separated by "##".
  std::optional<QString> present;
  qint64 size = 0;
  std::optional<QString> iconPath;
  qint64 score = 0;

  static const ModelSchema<FlowOrderDetailModel>& schema();
  friend bool operator==(const FlowOrderDetailModel&, const FlowOrderDetailModel&) = default;
};

struct FlowExchangeDetailModel {
  qint64 id = 0;
  qint64 num = 0;
  std::optional<QString> name;
  // The tips, separated by "##".
  std::optional<QString> summary;
  qint64 consumeFlow = 0;
  std::optional<QString> iconPath;
  qint64 score = 0;
  qint64 isChange = 0;
  // 0 when the package is for 4G users only.
  qint64 result4g = 0;

  static const ModelSchema<FlowExchangeDetailModel>& schema();
  friend bool operator==(const FlowExchangeDetailModel&, const FlowExchangeDetailModel&) = default;
};

// ---- histories and discounts ("FlowTradingHistory", "DiscountProductList") ----

// One order or exchange of the history.
struct FlowTradingHistoryModel {
  std::optional<QString> mobile;
  std::optional<QString> createTime;

  static const ModelSchema<FlowTradingHistoryModel>& schema();
  friend bool operator==(const FlowTradingHistoryModel&, const FlowTradingHistoryModel&) = default;
};

// One discount product.
struct AgioListModel {
  qint64 id = 0;
  std::optional<QString> title;
  std::optional<QString> iconPath;
  std::optional<QString> present;
  qint64 usedNumber = 0;
  std::optional<QString> linkUrl;
  qint64 type = 0;
  qint64 praiseNumber = 0;

  static const ModelSchema<AgioListModel>& schema();
  friend bool operator==(const AgioListModel&, const AgioListModel&) = default;
};

// ---- the usage tree ("FlowQueryNew"); all amounts are megabytes as text ----

// One data product: a leaf of the tree. `transfer` is the amount carried over from last month.
struct proListModel {
  QString proName;
  QString proTotal;
  QString proLeave;
  QString proUsed;
  QString transfer;

  static const ModelSchema<proListModel>& schema();
  friend bool operator==(const proListModel&, const proListModel&) = default;
};

// One usage type: a node of the tree's top level.
struct typeListModel {
  QString typeName;
  QString typeLeave;
  std::optional<std::vector<proListModel>> proList;

  static const ModelSchema<typeListModel>& schema();
  friend bool operator==(const typeListModel&, const typeListModel&) = default;
};

struct FlowQueryNewModel {
  QString used;
  QString leave;
  QString total;
  std::optional<std::vector<typeListModel>> typeList;

  static const ModelSchema<FlowQueryNewModel>& schema();
  friend bool operator==(const FlowQueryNewModel&, const FlowQueryNewModel&) = default;
};

// ---- data coupons ("TicketListNew") ----

// One coupon. In the unused group, `status` 1 with `isRetry` 0 means a use is being processed.
struct ticketListModel {
  qint64 id = 0;
  QString ticket;
  qint64 size = 0;
  qint64 ticketType = 0;
  QString effectDate;
  QString overDate;
  QString remark;
  qint64 isRetry = 0;
  qint64 status = 0;

  static const ModelSchema<ticketListModel>& schema();
  friend bool operator==(const ticketListModel&, const ticketListModel&) = default;
};

// One coupon group ("未使用", "已使用" or "已过期").
struct groupListModel {
  QString groupName;
  std::optional<std::vector<ticketListModel>> ticketList;

  static const ModelSchema<groupListModel>& schema();
  friend bool operator==(const groupListModel&, const groupListModel&) = default;
};

struct TicketListNewModel {
  QString wapUrl;
  qint64 notUseCount = 0;
  qint64 usedCount = 0;
  qint64 overCount = 0;
  std::optional<std::vector<groupListModel>> groupList;

  static const ModelSchema<TicketListNewModel>& schema();
  friend bool operator==(const TicketListNewModel&, const TicketListNewModel&) = default;
};
