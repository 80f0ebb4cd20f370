#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

#include "base/BaseViewController.h"
#include "core/model/AccountModels.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"
#include "platform/services/ImagePickerController.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "shell/SexTableViewCellDelegate.h"

namespace kit {
class ActionSheet;
class AlertController;
class Button;
class PickerView;
class TableView;
class TableViewCell;
class View;
}  // namespace kit

class headImage_TableViewCell;
class sex_TableViewCell;
class text_TableViewCell;

// The "编辑资料" screen: loads the signed-in user's profile, shows the avatar, nickname, phone
// number, sex, birthday and place of residence, uploads a new avatar at once, keeps the other
// edits until "完成" (or the leave prompt) sends them. Its operations are spread over three files:
// MyInfo_ViewController.cpp (rows, loading, edits, saving, leaving), MyInfo_ViewControllerAvatar.cpp
// (the avatar's source, picking, the 480x320 picture and its upload) and
// MyInfo_ViewControllerAddress.cpp (the province and city list, its name lookup and picker).
class MyInfo_ViewController : public BaseViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate,
                              public kit::ImagePickerControllerDelegate,
                              public kit::PickerViewDataSource,
                              public kit::PickerViewDelegate,
                              public SexTableViewCellDelegate {
public:
  static inline const QString kTitle = QStringLiteral("编辑资料");
  static inline const QString kDoneTitle = QStringLiteral("完成");
  static inline const QString kLeavePrompt = QStringLiteral("是否保存修改信息？");
  static inline const QString kSavedText = QStringLiteral("保存成功");
  static inline const QString kUploadingText = QStringLiteral("正在上传");
  static inline const QString kUploadedText = QStringLiteral("上传成功");
  static inline const QString kNicknamePrompt = QStringLiteral("请输入昵称");
  static constexpr long kSourceSheetTag = 10;
  static constexpr double kRowHeight = 50;
  // The uploaded avatar: exactly this many pixels, stretched to fill.
  static constexpr double kAvatarWidth = 480;
  static constexpr double kAvatarHeight = 320;

  MyInfo_ViewController();
  ~MyInfo_ViewController() override;
  // Registers this screen for the profile route (the drawer's avatar, page id 4001).
  static void registerWithRouting();

  // ---- Screen (MyInfo_ViewController.cpp) ----
  void viewDidLoad() override;
  void initNav();
  // Makes the six rows once, with their titles and the phone number.
  void initCells();
  // Loads the profile; one request at a time.
  void requstUserInfo();
  // Fills the rows from the loaded profile.
  void RefreshCellData();
  // Asks before leaving with edits no save has taken yet ("取消", "确定"; "确定" saves), then pops.
  // Edits a save under way is sending are not asked about.
  void back() override;
  // Sends the edited profile when there are edits no save has taken yet; while a save is under
  // way, they go once it has been answered (also when the screen has gone meanwhile).
  void SaveUserInfo();
  void clickRightItem();
  void SexTableViewCellDelegateChooseSex(long sex) override;
  // The birthday sheet reported a date.
  void datePickerDidSelect(const QDateTime& date);
  // The birthday sheet: date wheels from 1900 to today, starting at the birthday shown.
  void showBirthdayPicker();
  // The nickname card; a confirmed text (also an empty one) becomes the nickname.
  void showNicknameEditor();
  void nicknameConfirmed(const QString& text);

  // --- Table ---
  long numberOfSections(kit::TableView& tableView) override;
  long numberOfRows(kit::TableView& tableView, long section) override;
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::optional<double> heightForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::optional<double> heightForHeader(kit::TableView& tableView, long section) override;
  std::shared_ptr<kit::View> viewForHeader(kit::TableView& tableView, long section) override;
  void didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

  // ---- Avatar (MyInfo_ViewControllerAvatar.cpp) ----
  // The source sheet: "照相", "从相册中选取" and "取消".
  void showAvatarSourceSheet();
  void actionSheetClickedButtonAtIndex(kit::ActionSheet& actionSheet, long buttonIndex);
  void imagePickerControllerDidCancel(kit::ImagePickerController& picker) override;
  void imagePickerControllerdidFinishPickingMediaWithInfo(kit::ImagePickerController& picker,
                                                          const MediaInfo& info) override;
  // Uploads the picture; a picture that comes while one is uploading is dropped.
  void summitHeaderImg(const kit::Image& picture);
  // The picture drawn into a 480 x 320 pixel bitmap (scale 1), stretched to fill it.
  [[nodiscard]] static kit::Image avatarPicture(const kit::Image& picked);
  // Base64 of the PNG with a line break (CR LF) after every 64 characters.
  [[nodiscard]] static QString avatarBase64(const kit::Image& picture);

  // ---- Province and city (MyInfo_ViewControllerAddress.cpp) ----
  // The residence text: empty for an id of 0, else the province's and the city's names run
  // together; an unknown city shows the province alone, an unknown province nothing.
  [[nodiscard]] QString GetCityName();
  void showAddressPicker();
  void refreshTopView();
  [[nodiscard]] const std::shared_ptr<kit::PickerView>& picker();
  // The sheet is up: the wheels go to the current ids (the first rows for ids not in the list).
  void addressPickerDidPresent();
  void doAddress();
  void doAddressAndDismiss();
  void dismissAddress();
  // The title's line breaks that make room for the wheels: 9 in landscape, 12 otherwise.
  [[nodiscard]] static int addressSheetLineBreaks();
  long numberOfComponents(kit::PickerView& pickerView) override;
  long numberOfRows(kit::PickerView& pickerView, long component) override;
  QString titleForRow(kit::PickerView& pickerView, long row, long component) override;
  std::optional<kit::AttributedString> attributedTitleForRow(kit::PickerView& pickerView, long row,
                                                             long component) override;
  std::optional<double> widthForComponent(kit::PickerView& pickerView, long component) override;
  std::optional<kit::Size> titleBoxSizeForComponent(kit::PickerView& pickerView, long component) override;
  void didSelectRow(kit::PickerView& pickerView, long row, long component) override;

  // ---- State (tests and the tour read it) ----
  [[nodiscard]] const std::optional<UserMsgInfoModel>& tempUserMsgInfoModel() const { return tempUserMsgInfoModel_; }
  // Edits the server has not saved yet.
  [[nodiscard]] bool isChanged() const { return edits_ != savedEdits_; }
  [[nodiscard]] bool isBegin() const { return isBegin_; }
  [[nodiscard]] bool isload() const { return isload_; }
  [[nodiscard]] bool isLoading() const { return loading_; }
  [[nodiscard]] qint64 pId() const { return pId_; }
  [[nodiscard]] qint64 cId() const { return cId_; }
  [[nodiscard]] const QVariantList& provinces() const { return provinces_; }
  [[nodiscard]] const QVariantList& city() const { return city_; }
  [[nodiscard]] const std::shared_ptr<kit::TableView>& mytableView() const { return mytableView_; }
  [[nodiscard]] const std::shared_ptr<headImage_TableViewCell>& avatarRow() const { return avatarRow_; }
  [[nodiscard]] const std::shared_ptr<text_TableViewCell>& nicknameRow() const { return nicknameRow_; }
  [[nodiscard]] const std::shared_ptr<text_TableViewCell>& phoneRow() const { return phoneRow_; }
  [[nodiscard]] const std::shared_ptr<sex_TableViewCell>& sexRow() const { return sexRow_; }
  [[nodiscard]] const std::shared_ptr<text_TableViewCell>& birthdayRow() const { return birthdayRow_; }
  [[nodiscard]] const std::shared_ptr<text_TableViewCell>& residenceRow() const { return residenceRow_; }
  [[nodiscard]] const std::shared_ptr<kit::AlertController>& alertCtl() const { return alertCtl_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& topView() const { return topView_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& cancelBtn() const { return cancelBtn_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& confirmBtn() const { return confirmBtn_; }

private:
  [[nodiscard]] std::shared_ptr<MyInfo_ViewController> sharedSelf();
  struct SaveQueue;
  // One edit more.
  void edited();
  // Sends the profile with the edits counted so far, or keeps it for after the save on its way.
  static void sendSave(const std::shared_ptr<SaveQueue>& queue, const std::weak_ptr<MyInfo_ViewController>& weak,
                       const UserMsgInfoModel& model, unsigned edits);
  void profileArrived(const UserMsgInfoModel& model);
  void showAvatarFallback();
  void uploadSucceeded(const kit::Image& picture, const QVariant& address);
  [[nodiscard]] QVariantMap provinceAt(long index) const;

  std::optional<UserMsgInfoModel> tempUserMsgInfoModel_;
  std::shared_ptr<kit::TableView> mytableView_;
  std::vector<std::vector<std::shared_ptr<kit::TableViewCell>>> cells_;
  std::shared_ptr<headImage_TableViewCell> avatarRow_;
  std::shared_ptr<text_TableViewCell> nicknameRow_;
  std::shared_ptr<text_TableViewCell> phoneRow_;
  std::shared_ptr<sex_TableViewCell> sexRow_;
  std::shared_ptr<text_TableViewCell> birthdayRow_;
  std::shared_ptr<text_TableViewCell> residenceRow_;
  bool isBegin_ = false;
  bool isload_ = false;
  bool loading_ = false;
  // The edits made on this screen, those a save has taken (under way, waiting or saved), and those
  // the server saved.
  unsigned edits_ = 0;
  unsigned sentEdits_ = 0;
  unsigned savedEdits_ = 0;
  std::shared_ptr<SaveQueue> saves_;

  QVariantList provinces_;
  QVariantList city_;
  qint64 pId_ = 0;
  qint64 cId_ = 0;
  std::shared_ptr<kit::PickerView> picker_;
  std::shared_ptr<kit::View> topView_;
  std::shared_ptr<kit::Button> cancelBtn_;
  std::shared_ptr<kit::Button> confirmBtn_;
  std::shared_ptr<kit::AlertController> alertCtl_;
};
