/*
 * Turns an exchange state code into the title and colour of the list and detail buttons, and
 * decides in a fixed order whether a tap on the detail's button is refused. Both button functions
 * return none for any code other than 0, 1 or 2.
 */
#include "products/ExchangeState.h"

namespace ExchangeState {

// Differs from detailButton only in the title for state 0.
std::optional<Look> listButton(qint64 isChange) {
  switch (isChange) {
    case 0: return Look{QStringLiteral("兑换"), "#12B7F5"};
    case 1: return Look{QStringLiteral("已兑换"), "#BEBEBE"};
    case 2: return Look{QStringLiteral("兑换中"), "#F89800"};
    default: return std::nullopt;
  }
}

std::optional<Look> detailButton(qint64 isChange) {
  switch (isChange) {
    case 0: return Look{QStringLiteral("立即兑换"), "#12B7F5"};
    case 1: return Look{QStringLiteral("已兑换"), "#BEBEBE"};
    case 2: return Look{QStringLiteral("兑换中"), "#F89800"};
    default: return std::nullopt;
  }
}

// The state checks run before the 4G and bean checks. For example, state 2 with too few beans
// still reports processing, and a result4g of 0 wins over too few beans. Beans equal to the price
// pass.
std::optional<QString> refusal(qint64 isChange, qint64 result4g, qint64 beans, qint64 price) {
  if (isChange == 1) return QStringLiteral("已达到兑换上限，请下月再来");
  if (isChange == 2) return QStringLiteral("兑换正在处理中，请稍候再来兑换");
  if (result4g == 0) return QStringLiteral("当前流量包仅限4G用户可兑");
  if (beans < price) return QStringLiteral("智慧豆数量不足");
  return std::nullopt;
}

}  // namespace ExchangeState
