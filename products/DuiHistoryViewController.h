#pragma once

#include "products/FlowTradingHistoryController.h"

// The exchange detail's "兑换记录" page: who exchanged beans for the package, page by page.
class DuiHistoryViewController : public FlowTradingHistoryController {
public:
  DuiHistoryViewController() : FlowTradingHistoryController(QStringLiteral("兑换记录"), 2) {}

  // A pull (reached only if pulling were switched on) starts the records over from page 1.
  bool pullRefreshDragTableView() override {
    records().restart();
    requestFirstPage();
    return true;
  }
};
