/*
 * Coordinates a share across the whole process, from the ways sheet to a saved record. Routing
 * passes each request to the single instance; shareWithBaseViewController stores its fields and
 * asks WebService for the share ways. The picked way goes either to the SMS composer or to
 * SocialShare. A finished share saves a record and calls the caller's success closure. The
 * instance is kept in holder(), and callbacks reach it through weak references to it. The end of
 * an account clears every stored field and bumps forgotten_, so social results from before it are
 * dropped.
 */
#include "earn/QxShare.h"

#include "base/BaseViewController.h"
#include "base/Routing.h"
#include "core/profile/UserProfile.h"
#include "core/service/AccountEnd.h"
#include "core/service/WebService.h"
#include "core/util/CommonHelper.h"
#include "core/util/MainThread.h"
#include "earn/EarnTexts.h"
#include "earn/SharePopupView.h"
#include "earn/SocialShare.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "ui/Tip.h"

namespace {

std::shared_ptr<QxShare>& holder() {
  // The pointer is allocated and never deleted, so the instance and the weak references taken from
  // holder() stay valid even during static destruction.
  static auto* shared = new std::shared_ptr<QxShare>(std::make_shared<QxShare>());  // the life of the process
  return *shared;
}

std::optional<QString> present(const QString& text) {
  // A null string becomes "absent" while an empty one stays a value; isEmpty later treats both
  // alike.
  return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

bool isEmpty(const std::optional<QString>& text) { return !text || CommonHelper::stringIsEmpty(*text); }

// "(null)" appears only in the log line for an absent value.
QString orNull(const std::optional<QString>& text) { return text ? *text : QStringLiteral("(null)"); }

}  // namespace

QxShare& QxShare::sharedInstance() { return *holder(); }

void QxShare::registerWithRouting() {
  Routing::sharedInstance().setShareHandler([](const std::shared_ptr<BaseViewController>& screen,
                                               const Routing::ShareRequest& request,
                                               std::function<void()> shareSuccess) {
    // Each of Routing's strings becomes an optional, so a null one counts as absent and falls back
    // to the way's own value.
    sharedInstance().shareWithBaseViewController(
        screen, request.sourceId, request.objId, present(request.objName), present(request.title),
        present(request.imageUrl), present(request.content), present(request.url), std::move(shareSuccess));
  });
}

QxShare::QxShare() {
  // The coordinator lives as long as the process; the share it holds was the account's.
  accountEnd_ = AccountEnd::join([this] { forgetShare(); });
}

void QxShare::forgetShare() {
  // The share number changes first; closures of a social share compare the number they took, so
  // one that finishes after this does nothing.
  ++forgotten_;
  // A sheet still on screen is removed along with the rest of the share.
  if (const auto sheet = sheet_.lock()) sheet->removeFromSuperview();
  sheet_.reset();
  shareTypeArray_.clear();
  messageType_.reset();
  baseController_.reset();
  shareSuccess_ = {};
  shareObjId_ = 0;
  shareSourceId_ = 0;
  title_.reset();
  imageUrl_.reset();
  shareName_.reset();
  shareUrl_.reset();
  shareContent_.reset();
}

// Without a screen this gives null, and the tips are then shown with a null view.
std::shared_ptr<kit::View> QxShare::screenView() const { return baseController_ ? baseController_->view() : nullptr; }

// --- The share road ---

void QxShare::shareWithBaseViewController(const std::shared_ptr<BaseViewController>& screen, std::int32_t sourceId,
                                          std::int32_t objId, const std::optional<QString>& objName,
                                          const std::optional<QString>& title, const std::optional<QString>& imageUrl,
                                          const std::optional<QString>& content, const std::optional<QString>& url,
                                          ShareSuccess shareSuccess) {
  // Each call overwrites the previous share's fields, so a new request before the last one
  // finished takes its place.
  baseController_ = screen;
  shareSourceId_ = sourceId;
  shareObjId_ = objId;
  shareName_ = objName;
  title_ = title;
  imageUrl_ = imageUrl;
  shareContent_ = content;
  shareUrl_ = url;
  shareSuccess_ = std::move(shareSuccess);
  showPopup();
}

void QxShare::showPopup() {
  if (!baseController_) return;
  // The progress tip stays until the ways arrive, when waysArrived hides it, or until an error tip
  // is shown.
  Tip::tipProgress(QStringLiteral(""), screenView());
  std::weak_ptr<QxShare> weak = holder();
  // The source code travels as the unsigned form of its (sign-extended) value.
  WebService::sharedInstance().ShareTypeListWithSourceCode(
      quint64(qint64(shareSourceId_)), shareObjId_,
      MainThread::bind(weak, [](QxShare& self, const ShareTypeListResponse& reply) { self.waysArrived(reply); }),
      MainThread::bind(
          weak, [](QxShare& self, const kit::Error& error) { Tip::tipError(error.description, self.screenView()); }));
}

void QxShare::waysArrived(const ShareTypeListResponse& reply) {
  // The ways are kept so the index the sheet reports later can be mapped back to one of them.
  shareTypeArray_ = reply.shareTypeList;
  Tip::tipImmediateHideOnView(screenView());
  QStringList names;
  // Names stay in the array's order, with an empty string for a way without one, so sheet index
  // and array index match.
  for (const ShareContentType& way : shareTypeArray_) names << way.shareTypeName.value_or(QString());
  // Example: a score of 3 gives "分享可得3智慧豆"; a score of 0 gives "分享".
  const QString title = reply.score >= 1 ? QStringLiteral("分享可得%1智慧豆").arg(reply.score) : QStringLiteral("分享");
  const std::shared_ptr<kit::View> window = Tip::applicationWindow();
  if (!window) {
    kit::log(QStringLiteral("share: no window to show the share sheet over"));
    return;
  }
  // One pick per sheet: a second tap while the sheet closes starts nothing.
  auto picked = std::make_shared<bool>(false);
  std::weak_ptr<QxShare> weak = holder();
  sheet_ = SharePopupView::popupInViewtitlecopyTextsocialListsocailButtonClicked(
      window, title, reply.theCopyContent, names, [weak, picked](SharePopupView& sheet, qint32 index) {
        if (*picked) return;
        *picked = true;
        // The share starts only after the sheet has finished disappearing, and only if the
        // instance still exists.
        sheet.disappearWithComplete([weak, index] {
          if (auto self = weak.lock()) self->shareWithSocialTypeIndex(index);
        });
      });
}

void QxShare::shareWithSocialTypeIndex(std::int32_t index) {
  // A negative index turns into a large unsigned number, e.g. −1 becomes 4294967295, and is
  // rejected like one past the end.
  if (quint32(index) >= shareTypeArray_.size()) return;
  const ShareContentType way = shareTypeArray_[std::size_t(index)];
  if (way.shareTypeName && *way.shareTypeName == kSmsWayName) {
    // An SMS always carries the way's own text, whatever the caller gave.
    ShareWithMessage(evaluateContent(way).value_or(QString()));
    // The way is kept for saveSmsRecord; it is set even when ShareWithMessage showed no composer.
    messageType_ = way;
    return;
  }
  // For each field the caller's value wins unless it is absent or empty; then the way's value is
  // used. The image is left absent if neither has one.
  const std::optional<QString> link = !isEmpty(shareUrl_) ? shareUrl_ : way.url;
  std::optional<QString> image;
  if (!isEmpty(imageUrl_)) {
    image = imageUrl_;
  } else if (!isEmpty(way.iconPath)) {
    image = way.iconPath;
  }
  const std::optional<QString> text = !isEmpty(shareContent_) ? shareContent_ : evaluateContent(way);
  const std::optional<QString> title = !isEmpty(title_) ? title_ : way.title;
  kit::log(QStringLiteral("content====%1= title==%2==url=%3=imageUrl=%4=typename==%5")
               .arg(orNull(text), orNull(title), orNull(link), orNull(image), orNull(way.shareTypeName)));
  std::weak_ptr<QxShare> weak = holder();
  // The current share number is captured so its callbacks can tell whether forgetShare ran in
  // between.
  const quint64 share = forgotten_;
  SocialShare::shareContenttitleurlimageUrlsocialNamesucessfailure(
      text.value_or(QString()), title.value_or(QString()), link.value_or(QString()), image.value_or(QString()),
      way.shareTypeName.value_or(QString()),
      [weak, way, share] {
        if (auto self = weak.lock(); self && self->forgotten_ == share) self->platformShared(way);
      },
      [weak, share](const QString& failure) {
        if (auto self = weak.lock(); self && self->forgotten_ == share) Tip::tipError(failure, self->screenView());
      });
}

void QxShare::platformShared(const ShareContentType& way) {
  const auto view = screenView();
  Tip::tipProgress(kSaving, view);
  // The record belongs to this share: its screen and callback are taken now, like its object.
  Recorded recorded{baseController_, shareSuccess_};
  std::weak_ptr<QxShare> weak = holder();
  WebService::sharedInstance().ShareRecordSaveWithObjId(
      shareObjId_, shareName_, shareSourceId_, way.shareTypeId, way.id, QStringLiteral(""), 0,
      MainThread::bind(weak,
                       [recorded](QxShare&, const QVariant&) {
                         Tip::tipSuccess(kShared, recorded.screen ? recorded.screen->view() : nullptr);
                         if (recorded.success) recorded.success();
                       }),
      MainThread::bind(weak, [recorded](QxShare&, const kit::Error&) {
        // The server's wording of a failed record is not for the user.
        Tip::tipError(kShareFailed, recorded.screen ? recorded.screen->view() : nullptr);
      }));
}

std::optional<QString> QxShare::evaluateContent(const ShareContentType& way) const {
  // A way without content gives no text; callers then fall back to an empty string.
  if (!way.content) return std::nullopt;
  QString text = *way.content;
  text.replace(QStringLiteral("%!system_app!%"), EarnTexts::kProductName);
  // A way without a link leaves the blanks around nothing, never a "(null)" for the reader.
  text.replace(QStringLiteral("%!link_url!%"), QStringLiteral(" %1 ").arg(way.url.value_or(QString())));
  // The name and invite-code placeholders stay as written when there is no name or no code.
  if (shareName_) text.replace(QStringLiteral("%!obj_name!%"), *shareName_);
  if (const auto code = UserProfile::sharedInstance().inviteCode()) {
    text.replace(QStringLiteral("%!invite_code!%"), *code);
  }
  return text;
}

// --- SMS ---

void QxShare::ShareWithMessage(const QString& text) {
  const auto view = screenView();
  // A device that cannot send texts gets a tip, and nothing else is done.
  if (!kit::MessageComposeViewController::canSendText()) {
    Tip::tipMsg(kNoSms, view);
    return;
  }
  const auto navigation = baseController_ ? baseController_->navigationController() : nullptr;
  if (!navigation) {
    kit::log(QStringLiteral("share: no navigation controller to present the SMS composer from"));
    return;
  }
  auto composer = std::make_shared<kit::MessageComposeViewController>();
  // The shared instance is the composer's delegate, so its result comes back through
  // messageComposeViewControllerdidFinishWithResult.
  composer->setMessageComposeDelegate(holder());
  // The composer is as wide as the share screen's view (0 without one) and 20 points shorter than
  // the main screen.
  composer->view()->setBounds(
      kit::Rect(0, 0, view ? view->bounds().width() : 0, kit::Screen::main().bounds().height() - 20));
  composer->setBody(text);
  composer->topNavigationItem()->setTitle(kComposerTitle);
  navigation->presentViewController(composer, true);
}

void QxShare::messageComposeViewControllerdidFinishWithResult(kit::MessageComposeViewController& controller,
                                                              kit::MessageComposeResult result) {
  // The composer is dismissed for every result before that result is handled.
  controller.dismissViewController(true);
  switch (result) {
    // Only a sent message saves a record; a cancelled one keeps messageType_.
    case kit::MessageComposeResult::Sent: saveSmsRecord(); break;
    case kit::MessageComposeResult::Failed: Tip::tipMsg(kSmsFailed, screenView()); break;
    case kit::MessageComposeResult::Cancelled: break;
  }
}

void QxShare::saveSmsRecord() {
  // The way is taken and cleared before the request, so a second "sent" result without a new pick
  // records nothing.
  if (!messageType_) return;
  const ShareContentType way = *messageType_;
  messageType_.reset();
  Recorded recorded{baseController_, shareSuccess_};
  std::weak_ptr<QxShare> weak = holder();
  WebService::sharedInstance().ShareRecordSaveWithObjId(
      shareObjId_, shareName_, shareSourceId_, way.shareTypeId, way.id, QStringLiteral(""), 3,
      MainThread::bind(weak,
                       [recorded](QxShare&, const QVariant& desc) {
                         // The server words the outcome; a reply without it shows an empty note.
                         const QString text = desc.typeId() == QMetaType::QString ? desc.toString() : QString();
                         // The tip text comes from the reply only when that reply is a string.
                         Tip::tipSuccess(text.isNull() ? QStringLiteral("") : text,
                                         recorded.screen ? recorded.screen->view() : nullptr);
                         if (recorded.success) recorded.success();
                       }),
      MainThread::bind(weak, [recorded](QxShare&, const kit::Error& error) {
        Tip::tipError(error.description, recorded.screen ? recorded.screen->view() : nullptr);
      }));
}
