// The profile screen's avatar: the source sheet, the picture from the camera or the pictures
// folder, the 480 x 320 picture and its upload.
#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "core/util/CommonHelper.h"
#include "core/util/MainThread.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "shell/MyInfo_ViewController.h"
#include "shell/headImage_TableViewCell.h"
#include "ui/Tip.h"

// ---- Choosing the source ----

void MyInfo_ViewController::showAvatarSourceSheet() {
  auto sheet = kit::ActionSheet::make(QString(), QStringLiteral("取消"), std::nullopt,
                                      {QStringLiteral("照相"), QStringLiteral("从相册中选取")});
  sheet->setTag(kSourceSheetTag);
  std::weak_ptr<MyInfo_ViewController> weak = sharedSelf();
  sheet->setClickedHandler([weak](kit::ActionSheet& actionSheet, long buttonIndex) {
    if (auto self = weak.lock()) self->actionSheetClickedButtonAtIndex(actionSheet, buttonIndex);
  });
  sheet->showInView(view());
}

void MyInfo_ViewController::actionSheetClickedButtonAtIndex(kit::ActionSheet& actionSheet, long buttonIndex) {
  const QString title = actionSheet.buttonTitleAtIndex(buttonIndex);
  if (title == QStringLiteral("取消")) return;
  // Without a camera, or without pictures in the folder, the user is told so.
  if (title == QStringLiteral("照相")) {
    if (!CommonHelper::takePhotoesWithController(sharedSelf())) Tip::tipError(CommonHelper::kNoCameraText, view());
  } else if (!CommonHelper::getPhotoesAndVideosFromLibrayWithController(sharedSelf())) {
    Tip::tipErrorTitle(CommonHelper::kNoPicturesTitle, CommonHelper::noPicturesDetail(), view());
  }
}

// ---- Picking ----

void MyInfo_ViewController::imagePickerControllerDidCancel(kit::ImagePickerController& picker) {
  picker.dismissViewController(true);
}

void MyInfo_ViewController::imagePickerControllerdidFinishPickingMediaWithInfo(kit::ImagePickerController& picker,
                                                                               const MediaInfo& info) {
  // Movies and anything else that is not a picture: nothing, and the picker stays up.
  if (info.mediaType != kit::ImagePickerController::kMediaTypeImage || info.originalImage.isNull()) return;
  // The picker on this platform offers no editing step: the picture is taken as picked.
  const kit::Image picture = avatarPicture(info.originalImage);
  std::weak_ptr<MyInfo_ViewController> weak = sharedSelf();
  picker.dismissViewController(true, [weak, picture] {
    if (auto self = weak.lock()) self->summitHeaderImg(picture);
  });
}

kit::Image MyInfo_ViewController::avatarPicture(const kit::Image& picked) {
  const kit::Size size(kAvatarWidth, kAvatarHeight);
  kit::ImageContext bitmap(size, false, 1);
  bitmap.context().drawImage(picked, kit::Rect(kit::Point(0, 0), size));
  return bitmap.image();
}

QString MyInfo_ViewController::avatarBase64(const kit::Image& picture) {
  return QString::fromLatin1(WebService::base64Lines(picture.pngData()));
}

// ---- Uploading ----

void MyInfo_ViewController::summitHeaderImg(const kit::Image& picture) {
  if (loading_) return;
  loading_ = true;
  Tip::tipProgress(kUploadingText, view());
  std::weak_ptr<MyInfo_ViewController> weak = sharedSelf();
  auto screenPart = MainThread::bind(weak, [picture](MyInfo_ViewController& self, const QVariant& address) {
    self.uploadSucceeded(picture, address);
  });
  const QString copy = avatarBase64(picture);
  WebService::sharedInstance().submmitUserHeaderImg(
      picture.pngData(),
      [screenPart, copy](const QVariant& address) {
        // The user record learns the new avatar also when the screen has gone meanwhile; in
        // memory only, the file is not rewritten.
        UserProfile::sharedInstance().editUserInfo([&](UserInfo& user) {
          user.iconPath = address.toString();
          user.headImage = copy;
        });
        screenPart(address);
      },
      MainThread::bind(weak, [](MyInfo_ViewController& self, const kit::Error& error) {
        self.loading_ = false;
        Tip::tipError(error.description, self.view());
      }));
}

void MyInfo_ViewController::uploadSucceeded(const kit::Image& picture, const QVariant&) {
  loading_ = false;
  Tip::tipSuccess(kUploadedText, view());
  // A load of the old avatar still under way must not cover the new one.
  kit::ImageLoader::shared().cancelImageLoad(*avatarRow_->HeadImage());
  avatarRow_->HeadImage()->setImage(picture);
}
