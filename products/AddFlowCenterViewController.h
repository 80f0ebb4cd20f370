#pragma once

#include <QString>

#include <memory>

#include "base/PagedCenterViewController.h"

class RulesCard;

// The top-up centre ("流量加油站"): the two package pages "流量加油" and "流量优惠" under a
// title bar, and the rules of the bean rewards behind the bar's info button.
class AddFlowCenterViewController : public PagedCenterViewController {
public:
  // The rules of the order and renewal rewards, as the card shows them.
  static const QString& rulesText();

  static void registerWithRouting();

  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;
  void initNav();
  void ClickRightItem();
  // A new rules card each time, kept in _alert.
  void showAlertWithCustomView();
  void btnClick();

  [[nodiscard]] const std::shared_ptr<RulesCard>& alert() const { return _alert; }

protected:
  [[nodiscard]] std::vector<kit::TitledPageView::Page> makePages() override;

private:
  std::shared_ptr<RulesCard> _alert;
};
