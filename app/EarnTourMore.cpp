// The tour's second walk through the earning screens: the share list's picture viewer, the
// new-user gift and its invitation records, the scanner and "我的二维码", a follow task's
// recommendation page, the invitation page with its SMS invitation sent, and the SMS invitation to a
// friend without an account.
#include "app/EarnTour.h"
#include "app/TourWait.h"
#include "base/Routing.h"
#include "core/service/WebService.h"
#include "earn/InvitationText.h"
#include "earn/InviteFriendViewController.h"
#include "earn/NewGiftViewController.h"
#include "earn/PlayFollowViewController.h"
#include "earn/PlayInviteViewController.h"
#include "earn/QRCodeHelper.h"
#include "earn/QRCodeViewController.h"
#include "earn/RecommendFollowViewController.h"
#include "earn/SearchFriendViewController.h"
#include "earn/ShareTableViewCell.h"
#include "earn/ShareViewController.h"
#include "earn/ShowQRCodeViewController.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Image.h"
#include "platform/host/Driver.h"
#include "platform/services/CaptureVideoPreviewLayer.h"
#include "platform/services/ImageFileFrameSource.h"
#include "platform/services/MessageComposeViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "ui/EYTextPopupView.h"
#include "ui/ImageViewer.h"
#include "ui/ProDragTableView.h"

namespace {

template <class T>
std::shared_ptr<T> topAs(const std::shared_ptr<kit::NavigationController>& navigation) {
  return std::dynamic_pointer_cast<T>(navigation->topViewController());
}

}  // namespace

QString EarnTour::runMore() {
  const auto push = [this](Routing::Route route, Routing::Params params = {}) {
    navigation_->popToRootViewController(false);
    driver_.settle();
    auto screen = Routing::sharedInstance().push(navigation_, Routing::Target{route, params}, false);
    driver_.settle();
    return screen;
  };
  const auto pushScreen = [this](const std::shared_ptr<kit::ViewController>& screen) {
    navigation_->pushViewController(screen, false);
    driver_.settle();
  };

  // A tap on a share's picture opens it over everything.
  auto shareList = std::dynamic_pointer_cast<ShareViewController>(push(Routing::Route::ShareList));
  if (!shareList || !waitFor_([&] { return !shareList->dataArray().empty(); }, TourWait::kSeconds)) {
    return QStringLiteral("image viewer: no share contents");
  }
  shareList->tableView()->layoutIfNeeded();
  auto row = std::dynamic_pointer_cast<ShareTableViewCell>(shareList->tableView()->cellForRow(kit::IndexPath(0, 1)));
  if (!row || !waitFor_(
                  [&] {
                    driver_.idle();
                    return !row->Image()->image().isNull() && row->pictureWidth() > 0;
                  },
                  TourWait::kSeconds)) {
    return QStringLiteral("image viewer: the first share has no picture");
  }
  rest(0.5);
  driver_.tap(*row->Image());
  rest(1.0);
  auto viewer = shareList->imageViewer();
  if (!viewer) return QStringLiteral("image viewer: a tap on a share's picture opened nothing");
  shot_(QStringLiteral("image-viewer"));
  viewer->tap();
  rest(1.0);

  // The share list's first row: the new-user gift, then its invitation records.
  shareList->DragTableViewdidSelectRowAtIndexPath(*shareList->tableView(), kit::IndexPath(0, 0));
  driver_.settle();
  auto gift = topAs<NewGiftViewController>(navigation_);
  if (!gift) return QStringLiteral("new-user gift: the share list's gift row opened nothing");
  rest();
  shot_(QStringLiteral("new-gift"));
  gift->ClickRightItem();
  driver_.settle();
  auto invited = topAs<PlayInviteViewController>(navigation_);
  if (!invited || !waitFor_([&] { return !invited->dataArray().empty(); }, TourWait::kSeconds)) {
    return QStringLiteral("invitation records: none came");
  }
  rest();
  shot_(QStringLiteral("invite-records"));

  // The scanner over the camera picture, then "我的二维码" from its bar. Without a camera the
  // scanner looks at one of the server's posters, as if held up to a phone (it carries no code).
  navigation_->popToRootViewController(false);
  driver_.settle();
  if (!cameraPicture_.isEmpty()) {
    kit::Error error;
    const auto poster =
        kit::HttpClient::get(WebService::sharedInstance().serverAddress() + QStringLiteral("/images/popup_gift.png"),
                             kit::HttpClient::Options(), &error);
    if (!poster || poster->status != 200 || !kit::Paths::writeAtomically(cameraPicture_, poster->body)) {
      return QStringLiteral("QR scanner: no poster for the camera picture");
    }
    const QString picture = cameraPicture_;
    kit::CaptureDevice::setDefaultVideoDeviceProviderForTesting(
        [picture] { return kit::ImageFileFrameSource::make(picture); });
  }
  QRCodeHelper::pushQRCodeViewCtrlBaseOnCtrlqrType(navigation_->topViewController(), 0);
  driver_.settle();
  auto scanner = topAs<QRCodeViewController>(navigation_);
  if (!scanner) return QStringLiteral("QR scanner: did not open");
  // The picture source makes its frames on a worker of its own, however slowly a loaded machine
  // runs it: the picture waits until the first one has been handed on and drawn under the overlay.
  if (!waitFor_(
          [&] {
            driver_.idle();
            return scanner->previewLayer() && !scanner->previewLayer()->contents().isNull();
          },
          TourWait::kSeconds)) {
    return QStringLiteral("QR scanner: no camera picture was drawn");
  }
  rest(1.0);
  shot_(QStringLiteral("qr-scanner"));
  scanner->showQRCode();
  driver_.settle();
  auto myCode = topAs<ShowQRCodeViewController>(navigation_);
  if (!myCode) return QStringLiteral("my QR code: did not open from the scanner");
  if (!waitForIcons(myCode->view())) return QStringLiteral("my QR code: the icons did not come");
  rest();
  shot_(QStringLiteral("my-qr-code"));

  // A follow task: its recommendation page with the QR picture the friend scans.
  Routing::Params follows;
  follows.doType = 4;
  auto list = std::dynamic_pointer_cast<PlayFollowViewController>(push(Routing::Route::PlayList, follows));
  if (!list || !waitFor_([&] { return !list->dataArray().empty(); }, TourWait::kSeconds)) {
    return QStringLiteral("recommend follow: no follow tasks");
  }
  const auto task = list->dataArray().front();
  auto recommend = std::make_shared<RecommendFollowViewController>();
  recommend->setFollowModel(task);
  pushScreen(recommend);
  // The QR picture comes from the server in place of its default.
  const kit::Image qrDefault = kit::Image::named(QStringLiteral("playEarn_qrdefault"));
  if (!waitFor_(
          [&] {
            driver_.idle();
            const kit::Image& shown = recommend->cell3QRImg()->image();
            return !shown.isNull() && !shown.isSameAs(qrDefault);
          },
          TourWait::kSeconds)) {
    return QStringLiteral("recommend follow: the QR picture did not come");
  }
  if (!waitForIcons(recommend->view())) return QStringLiteral("recommend follow: the icons did not come");
  rest();
  shot_(QStringLiteral("recommend-follow"));

  // The invitation page for a friend who was invited before.
  auto invite = std::make_shared<InviteFriendViewController>();
  invite->setToMoblie(QStringLiteral("13700000002"));
  invite->setMsgContent(InvitationText::builtIn());
  pushScreen(invite);
  rest();
  shot_(QStringLiteral("invite-friend"));
  // "短信邀请": the server sends the friend the invitation.
  driver_.tap(*invite->messageButton());
  if (!waitFor_([&] { return !invite->isLoading(); }, TourWait::kSeconds))
    return QStringLiteral("SMS invitation: no reply");
  rest(0.5);
  if (!driver_.isShowing(InviteFriendViewController::kSmsSent)) return QStringLiteral("SMS invitation: not sent");
  shot_(QStringLiteral("invite-friend-sent"));

  // A number without an account: the binding offers to invite by SMS, whose composer opens.
  auto binding = std::make_shared<SearchFriendViewController>();
  binding->setFollowModel(task);
  navigation_->popToRootViewController(false);
  pushScreen(binding);
  driver_.tap(*binding->searchFileld());
  driver_.type(QStringLiteral("13912345678"));
  driver_.tap(*binding->searchButton());
  if (!waitFor_(
          [&] {
            driver_.idle();
            return driver_.findView<EYTextPopupView>() != nullptr;
          },
          TourWait::kSeconds)) {
    return QStringLiteral("SMS invitation: no offer to invite a friend without an account");
  }
  rest(0.5);
  auto offer = driver_.findView<EYTextPopupView>();
  driver_.tap(*offer->rightBtn());
  driver_.settle();
  auto composer = std::dynamic_pointer_cast<kit::MessageComposeViewController>(navigation_->presentedViewController());
  if (!composer) return QStringLiteral("SMS invitation: the composer did not open");
  rest(1.0);
  shot_(QStringLiteral("sms-composer"));
  composer->dismissViewController(false);
  driver_.settle();
  navigation_->popToRootViewController(false);
  driver_.settle();
  return {};
}
