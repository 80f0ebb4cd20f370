#pragma once

#include "products/FlowPackagePageController.h"

// The top-up centre's "流量加油" page: the packages of category 1.
class AddFlowMainViewController : public FlowPackagePageController {
public:
  AddFlowMainViewController() : FlowPackagePageController(QStringLiteral("流量加油"), 1) {}
};
