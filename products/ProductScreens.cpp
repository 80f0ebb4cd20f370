/*
 * Registers the nine product screens with routing by calling each class's registerWithRouting
 * once.
 */
#include "products/ProductScreens.h"

#include "products/AddFlowCenterViewController.h"
#include "products/AddFlowDetailCenterController.h"
#include "products/AddFlowOneViewController.h"
#include "products/AddFlowResultViewController.h"
#include "products/DuiDetailCenterView.h"
#include "products/DuiFlowMainViewController.h"
#include "products/FlowDetail_ViewController.h"
#include "products/FlowTicket_ViewController.h"
#include "products/TaoFlowViewController.h"

namespace ProductScreens {

// A screen left out of this list is not registered by this call.
void registerWithRouting() {
  FlowDetail_ViewController::registerWithRouting();
  AddFlowOneViewController::registerWithRouting();
  AddFlowCenterViewController::registerWithRouting();
  AddFlowDetailCenterController::registerWithRouting();
  AddFlowResultViewController::registerWithRouting();
  DuiFlowMainViewController::registerWithRouting();
  DuiDetailCenterView::registerWithRouting();
  TaoFlowViewController::registerWithRouting();
  FlowTicket_ViewController::registerWithRouting();
}

}  // namespace ProductScreens
