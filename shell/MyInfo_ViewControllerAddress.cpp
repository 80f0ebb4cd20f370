// The profile screen's place of residence: the name lookup over the province and city list and
// the two-wheel picker in a sheet.
#include <QVariantMap>

#include "Categories/UIColor_Common.h"
#include "base/ProjectUtil.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "shell/MyInfo_ViewController.h"
#include "ui/NormalFlatButton.h"
#include "ui/text_TableViewCell.h"

namespace {

// Keys of provinces_ entries: each province map holds pid, pname and citys, a list of city maps
// that each hold cid and cname.
const QString kPid = QStringLiteral("pid");
const QString kPname = QStringLiteral("pname");
const QString kCitys = QStringLiteral("citys");
const QString kCid = QStringLiteral("cid");
const QString kCname = QStringLiteral("cname");

// Ids are read as integers so they can be compared with pId_ and cId_.
qint64 idOf(const QVariantMap& entry, const QString& key) { return kit::text::integerValue(entry.value(key)); }

double screenWidth() { return kit::Screen::main().size().width; }

std::shared_ptr<kit::Button> barButton(const kit::Rect& frame, const QString& title, const QString& colour) {
  auto button = NormalFlatButton::button();
  button->setFrame(frame);
  button->setTitle(title, kit::Normal);
  button->setFont(kit::Font::systemFont(14));
  button->setBackgroundColor(UIColor_Common::colorFromHexString(colour));
  return button;
}

}  // namespace

// ---- Name lookup ----

QString MyInfo_ViewController::GetCityName() {
  // Either id at 0 means no residence, so a known province with cId_ 0 also shows nothing.
  if (pId_ == 0 || cId_ == 0) return QString();
  for (const QVariant& entry : provinces_) {
    const QVariantMap province = entry.toMap();
    if (idOf(province, kPid) != pId_) continue;
    const QString provinceName = province.value(kPname).toString();
    // The lookup also replaces city_ with the matched province's cities, which is the list the
    // second wheel reads.
    city_ = province.value(kCitys).toList();
    for (const QVariant& c : city_) {
      const QVariantMap found = c.toMap();
      // The names run together with no space, unlike the "%1 %2" text doAddress writes after a
      // choice.
      if (idOf(found, kCid) == cId_) return QStringLiteral("%1%2").arg(provinceName, found.value(kCname).toString());
    }
    // A city the list does not know: the province it belongs to is still right.
    return provinceName;
  }
  // A province the list does not know shows nothing rather than a wrong place.
  return QString();
}

QVariantMap MyInfo_ViewController::provinceAt(long index) const {
  // Any index outside the list, including -1 and any index into an empty list, gives an empty map.
  // Its values then read as empty strings and lists, never as a wrong entry.
  return index >= 0 && index < long(provinces_.size()) ? provinces_[index].toMap() : QVariantMap();
}

// ---- The sheet ----

int MyInfo_ViewController::addressSheetLineBreaks() {
  const kit::Size screen = kit::Screen::main().size();
  // Landscape means the screen is wider than it is tall.
  return screen.width > screen.height ? 9 : 12;
}

void MyInfo_ViewController::refreshTopView() {
  const double W = screenWidth();
  // Rebuilt on every opening, so the bar and its buttons follow the current screen width, inset 6
  // points with a width of W - 30.
  topView_ = std::make_shared<kit::View>(kit::Rect(6, 6, W - 30, 44));
  topView_->setBackgroundColor(kit::Color::clearColor());
  // The buttons hold the screen weakly, so an open sheet does not keep it alive.
  std::weak_ptr<MyInfo_ViewController> weak = sharedSelf();
  cancelBtn_ = barButton(kit::Rect(10, 5, 50, 30), QStringLiteral("取消"), QStringLiteral("#BEBEBE"));
  cancelBtn_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->dismissAddress();
  });
  topView_->addSubview(cancelBtn_);
  // The confirm button sits 60 points in from the bar's right edge: with W = 375, maxX is 6 + 345
  // = 351, so x = 291.
  confirmBtn_ =
      barButton(kit::Rect(topView_->frame().maxX() - 60, 5, 50, 30), QStringLiteral("确定"), QStringLiteral("#12B7F5"));
  confirmBtn_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->doAddressAndDismiss();
  });
  topView_->addSubview(confirmBtn_);
}

const std::shared_ptr<kit::PickerView>& MyInfo_ViewController::picker() {
  // The picker is made once and reused for every sheet; this screen is both its data source and
  // its delegate.
  if (!picker_) {
    const double W = screenWidth();
    picker_ = std::make_shared<kit::PickerView>(kit::Rect(6, 44, W - 30, 90));
    const auto self = sharedSelf();
    picker_->setDataSource(std::static_pointer_cast<kit::PickerViewDataSource>(self));
    picker_->setDelegate(std::static_pointer_cast<kit::PickerViewDelegate>(self));
  }
  return picker_;
}

void MyInfo_ViewController::showAddressPicker() {
  refreshTopView();
  // The title is only line breaks: they make the sheet tall enough for the bar and the wheels,
  // which are laid over that space.
  alertCtl_ = kit::AlertController::make(QString(addressSheetLineBreaks(), u'\n'), std::nullopt,
                                         kit::AlertController::Style::ActionSheet);
  const auto& sheet = alertCtl_->contentView();
  // Clipping keeps the bar and wheels from drawing outside the sheet.
  sheet->setClipsToBounds(true);
  sheet->addSubview(topView_);
  sheet->addSubview(picker());
  kit::DialogKeys keys;
  keys.cancel = cancelBtn_;
  keys.confirming = {confirmBtn_};
  alertCtl_->view()->setDialogKeys(std::move(keys));
  std::weak_ptr<MyInfo_ViewController> weak = sharedSelf();
  // The wheels are positioned only after the sheet has finished appearing, and only if the screen
  // still exists.
  presentViewController(alertCtl_, true, [weak] {
    if (auto self = weak.lock()) self->addressPickerDidPresent();
  });
}

void MyInfo_ViewController::addressPickerDidPresent() {
  // Both indexes start at 0, so they stay on the first rows unless IndexOfPId sets them.
  long provinceIndex = 0;
  long cityIndex = 0;
  ProjectUtil::IndexOfPId(pId_, &provinceIndex, cId_, &cityIndex);
  // city_ must hold the province's cities before the reload, or the second wheel would count the
  // wrong list.
  city_ = provinceAt(provinceIndex).value(kCitys).toList();
  picker()->reloadAllComponents();
  picker()->selectRow(provinceIndex, 0, true);
  picker()->selectRow(cityIndex, 1, true);
}

void MyInfo_ViewController::doAddress() {
  const long provinceRow = picker()->selectedRowInComponent(0);
  const long cityRow = picker()->selectedRowInComponent(1);
  const QVariantMap province = provinceAt(provinceRow);
  // A city row outside city_, for example -1 when nothing is selected, gives an empty map.
  const QVariantMap chosen = cityRow >= 0 && cityRow < long(city_.size()) ? city_[cityRow].toMap() : QVariantMap();
  // If either side is missing, nothing changes and no edit is counted.
  if (province.isEmpty() || chosen.isEmpty()) return;
  pId_ = idOf(province, kPid);
  cId_ = idOf(chosen, kCid);
  residenceRow_->nameLab()->setText(
      QStringLiteral("%1 %2").arg(province.value(kPname).toString(), chosen.value(kCname).toString()));
  // Without a loaded profile, only the ids and the row text change, but the edit is still counted.
  if (tempUserMsgInfoModel_) {
    tempUserMsgInfoModel_->provinceId = pId_;
    tempUserMsgInfoModel_->cityId = cId_;
  }
  edited();
}

void MyInfo_ViewController::doAddressAndDismiss() {
  // The choice is read before the sheet goes, while the wheels still hold it.
  doAddress();
  dismissAddress();
}

void MyInfo_ViewController::dismissAddress() {
  if (alertCtl_) alertCtl_->dismissViewController(true);
}

// ---- The wheels ----

long MyInfo_ViewController::numberOfComponents(kit::PickerView&) { return 2; }

long MyInfo_ViewController::numberOfRows(kit::PickerView&, long component) {
  // The city wheel counts city_, which follows the province wheel.
  return component == 0 ? long(provinces_.size()) : long(city_.size());
}

QString MyInfo_ViewController::titleForRow(kit::PickerView&, long row, long component) {
  if (component == 0) return provinceAt(row).value(kPname).toString();
  // Rows outside city_ get an empty title.
  if (component == 1 && row >= 0 && row < long(city_.size())) return city_[row].toMap().value(kCname).toString();
  return QString();
}

std::optional<kit::AttributedString> MyInfo_ViewController::attributedTitleForRow(kit::PickerView& pickerView, long row,
                                                                                  long component) {
  // The province reads right-aligned towards the city, which is centred; both 14 points.
  kit::TextAttributes attributes;
  attributes.font = kit::Font::systemFont(14);
  kit::ParagraphStyle style;
  style.alignment = component == 0 ? kit::TextAlignment::Right : kit::TextAlignment::Center;
  style.lineBreakMode = kit::LineBreakMode::TruncatingTail;
  attributes.paragraphStyle = style;
  return kit::AttributedString(titleForRow(pickerView, row, component), attributes);
}

std::optional<kit::Size> MyInfo_ViewController::titleBoxSizeForComponent(kit::PickerView&, long component) {
  // The row labels: the province's 78 x 160 reads right-aligned towards the city, whose
  // 95 x 160 is centred.
  return component == 0 ? kit::Size(78, 160) : kit::Size(95, 160);
}

std::optional<double> MyInfo_ViewController::widthForComponent(kit::PickerView&, long) {
  // Each of the two wheels takes half of the sheet's width: with W = 375, each is 172.5 points.
  return (screenWidth() - 30) * 0.5;
}

void MyInfo_ViewController::didSelectRow(kit::PickerView& pickerView, long row, long component) {
  if (component != 0) return;  // the city is read when the choice is confirmed
  // A new province reloads the city wheel and resets it to the first city, so the old row index is
  // not kept for a different list.
  city_ = provinceAt(row).value(kCitys).toList();
  pickerView.reloadComponent(1);
  pickerView.selectRow(0, 1, true);
}
