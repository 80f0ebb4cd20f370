#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "base/BaseViewController.h"
#include "core/model/EarnModels.h"
#include "platform/foundation/ObserverHandle.h"

namespace kit {
class Button;
class ImageView;
class Label;
class ModalShadeContainer;
class ScrollView;
}  // namespace kit

class RollingNumberLabel;

// "签到", the daily sign-in: a big sign button for today's beans, this month's sign-ins on rolling
// digits, the beans a sign-in brings, the bean and sign-in totals, the rules on a card, and a strip
// of recommended packages that open their detail. Sizes scale with the screen (1 u = width / 320).
class Rregister_ViewController : public BaseViewController {
public:
  static inline const QString kTitle = QStringLiteral("签到");
  static inline const QString kSignedToday = QStringLiteral("今日已签到");
  static inline const QString kSigned = QStringLiteral("签到成功!");
  static inline const QString kDisclaimer = QStringLiteral("所有活动与苹果公司无关");

  static void registerWithRouting();

  void viewDidLoad() override;
  // The page, made on first use.
  [[nodiscard]] const std::shared_ptr<kit::ScrollView>& scroollView();
  void creatMain();
  // "DailySignInfo"; its reply fills the page.
  void request();
  void creatADscroollView();
  void ruleBtnClick();
  void showAlertWithCustomView();
  void btnClick();
  void recommendBtnClcik(long objId);
  void ETBtnClick();

  // The numbered rules of "##"-separated items, the disclaimer last.
  [[nodiscard]] static QString rulesText(const QString& signInRule);

  // --- Parts ---
  [[nodiscard]] const std::shared_ptr<kit::ScrollView>& ad_scroollView() const { return ad_scroollView_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& ETBtn() const { return ETBtn_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& ruleButton() const { return ruleButton_; }
  [[nodiscard]] const std::shared_ptr<RollingNumberLabel>& numView() const { return numView_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& plusDou() const { return plusDou_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& label2() const { return label2_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& label4() const { return label4_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& label6() const { return label6_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& label8() const { return label8_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& baseBG() const { return baseBG_; }
  [[nodiscard]] const std::optional<QString>& ruleStr() const { return ruleStr_; }
  [[nodiscard]] const std::vector<recommendListModel>& dataArray() const { return _dataArray; }
  [[nodiscard]] const std::shared_ptr<kit::ModalShadeContainer>& alert() const { return _alert; }
  [[nodiscard]] const std::vector<std::shared_ptr<kit::Button>>& stripButtons() const { return stripButtons_; }
  [[nodiscard]] bool isload() const { return isload_; }

private:
  [[nodiscard]] double u() const;
  // Places the parts whose width follows their text (after every reply).
  void layoutCounters();
  void fill(const DailySignInfo& info);
  // The user's beans as the profile holds them now, and the counters placed around their width.
  void showBeans();
  [[nodiscard]] std::weak_ptr<Rregister_ViewController> weakSelf();

  bool isload_ = false;
  kit::ObserverHandle beansObserver_;
  std::shared_ptr<kit::ScrollView> scroollView_;
  std::shared_ptr<kit::ScrollView> ad_scroollView_;
  std::shared_ptr<kit::Button> ETBtn_;
  std::shared_ptr<kit::Button> ruleButton_;
  std::shared_ptr<RollingNumberLabel> numView_;
  std::shared_ptr<kit::Label> plusDou_;
  std::shared_ptr<kit::Label> label2_;
  std::shared_ptr<kit::Label> label4_;
  std::shared_ptr<kit::Label> label6_;
  std::shared_ptr<kit::Label> label8_;
  std::shared_ptr<kit::ImageView> baseBG_;
  std::shared_ptr<kit::ImageView> background_;
  std::shared_ptr<kit::ImageView> upperLine_;
  std::shared_ptr<kit::ImageView> lowerLine_;
  std::shared_ptr<kit::ImageView> beanIcon1_;
  std::shared_ptr<kit::ImageView> beanIcon2_;
  std::shared_ptr<kit::Label> totalCaption_;
  std::shared_ptr<kit::Label> timesCaption_;
  std::shared_ptr<kit::Label> beansCaption_;
  std::shared_ptr<kit::ImageView> leftSeparator_;
  std::shared_ptr<kit::ImageView> rightSeparator_;
  std::optional<QString> ruleStr_;
  std::vector<recommendListModel> _dataArray;
  std::shared_ptr<kit::ModalShadeContainer> _alert;
  std::vector<std::shared_ptr<kit::ImageView>> stripIcons_;
  std::vector<std::shared_ptr<kit::Button>> stripButtons_;
};
