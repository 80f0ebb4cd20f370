#pragma once

#include "products/FlowPackagePageController.h"

// The top-up centre's "流量优惠" page: the packages of category 3.
class YouHuiFlowViewController : public FlowPackagePageController {
public:
  YouHuiFlowViewController() : FlowPackagePageController(QStringLiteral("流量优惠"), 3) {}
};
