#pragma once

#include "products/FlowTradingHistoryController.h"

// The package detail's "订购记录" page: who ordered the package, page by page.
class AddFlowHistoryViewController : public FlowTradingHistoryController {
public:
  AddFlowHistoryViewController() : FlowTradingHistoryController(QStringLiteral("订购记录"), 1) {}
};
