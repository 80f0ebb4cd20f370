#pragma once

#include <QtGlobal>

#include "base/PagedCenterViewController.h"

// The exchange detail ("流量详情"): the pages "流量包详情" (the package, its tips and the
// exchange button) and "兑换记录" (who exchanged it). Its opener sets the package id before the
// view first loads.
class DuiDetailCenterView : public PagedCenterViewController {
public:
  static void registerWithRouting();

  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;

  [[nodiscard]] qint64 addFlowId() const { return addFlowId_; }
  void setAddFlowId(qint64 value) { addFlowId_ = value; }

protected:
  [[nodiscard]] std::vector<kit::TitledPageView::Page> makePages() override;

private:
  qint64 addFlowId_ = 0;
};
