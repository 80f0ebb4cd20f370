#pragma once

#include <QtGlobal>

#include "base/PagedCenterViewController.h"

// The package detail ("流量详情"), where every road to ordering a package meets: the pages
// "流量包详情" (the package, its tips and the order button) and "订购记录" (who ordered it).
// Its opener sets the package id and the relation id (the play-task record the user came
// through, else 0) before the view first loads; the detail page hands the relation id on to
// the order.
class AddFlowDetailCenterController : public PagedCenterViewController {
public:
  static void registerWithRouting();

  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;

  [[nodiscard]] qint64 addFlowId() const { return addFlowId_; }
  void setAddFlowId(qint64 value) { addFlowId_ = value; }
  [[nodiscard]] qint64 relationId() const { return relationId_; }
  void setRelationId(qint64 value) { relationId_ = value; }

protected:
  [[nodiscard]] std::vector<kit::TitledPageView::Page> makePages() override;

private:
  qint64 addFlowId_ = 0;
  qint64 relationId_ = 0;
};
