// The web view screen's panels: the date-picker panel the page's "datepicker" asks for, and
// the photo source sheet with the picture picker behind "camera", "photolibrary" and "album".
#include "Categories/UIColor_Common.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/WebViewController.h"

namespace {

// Height of the date panel's button bar; the picker starts at this y and fills the rest of
// kDatePanelHeight.
constexpr double kToolbarHeight = 44;
// Used both to build the sheet and to recognise the clicked button by its title, so a change to a
// title here is followed by the comparison.
const QString kTakePhoto = QStringLiteral("拍照");
const QString kAlbum = QStringLiteral("相册");

}  // namespace

// --- Date-picker panel ---

void WebViewController::buildDatePickerPanel() {
  // Builds the panel once, at the origin and detached; showDatePicker and hideDatePicker only move
  // it in and out of the root view, and both dereference datePickerContainer_, so this must run
  // first.
  const double width = kit::Screen::main().bounds().width();
  datePickerContainer_ = std::make_shared<kit::View>(kit::Rect(0, 0, width, kDatePanelHeight));
  datePickerContainer_->setBackgroundColor(kit::Color::whiteColor());

  auto toolbar = std::make_shared<kit::View>(kit::Rect(0, 0, width, kToolbarHeight));
  toolbar->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#F5F5F5")));
  toolbar->setAutoresizingMask(kit::FlexibleWidth);
  // The button actions hold the controller only weakly, so the panel the controller owns does not
  // keep it alive, and a tap after the controller is gone does nothing.
  std::weak_ptr<WebViewController> weakSelf = sharedSelf();
  // Captures toolbar by reference; the lambda is only called inside this function, so the
  // reference never outlives it.
  auto makeButton = [&](const QString& title, const kit::Rect& frame, const char* colour) {
    auto button = kit::Button::make(kit::Button::Type::Custom);
    button->setFrame(frame);
    button->setTitle(title);
    button->setFont(kit::Font::systemFont(16));
    button->setTitleColor(UIColor_Common::colorFromHexString(QString::fromLatin1(colour)));
    toolbar->addSubview(button);
    return button;
  };
  dateCancelButton_ = makeButton(QStringLiteral("取消"), kit::Rect(0, 0, 70, kToolbarHeight), "#666666");
  dateConfirmButton_ = makeButton(QStringLiteral("确定"), kit::Rect(width - 70, 0, 70, kToolbarHeight), "#12B7F5");
  // Keeps the confirm button pinned to the right edge when the panel widens; the cancel button
  // keeps x 0 without a mask.
  dateConfirmButton_->setAutoresizingMask(kit::FlexibleLeftMargin);
  dateCancelButton_->addTarget(kit::TouchUpInside, [weakSelf](kit::Control&) {
    if (auto self = weakSelf.lock()) self->dateCancelTaped();
  });
  dateConfirmButton_->addTarget(kit::TouchUpInside, [weakSelf](kit::Control&) {
    if (auto self = weakSelf.lock()) self->dateConfirmTaped();
  });
  datePickerContainer_->addSubview(toolbar);
  // Hands the panel its two buttons as its cancel and confirming keys.
  kit::DialogKeys keys;
  keys.cancel = dateCancelButton_;
  keys.confirming = {dateConfirmButton_};
  datePickerContainer_->setDialogKeys(std::move(keys));

  // Example: with a 44-point toolbar, the picker spans y 44 to kDatePanelHeight, so the two
  // together fill the panel exactly.
  auto picker =
      std::make_shared<kit::DatePicker>(kit::Rect(0, kToolbarHeight, width, kDatePanelHeight - kToolbarHeight));
  picker->setDatePickerMode(kit::DatePicker::Mode::Date);
  picker->setAutoresizingMask(kit::FlexibleWidth);
  datePickerContainer_->addSubview(picker);
  datePicker_ = picker;
}

// Places the panel just below the root view's bottom edge, adds it, then slides it up by its own
// height. Example: root 667 high, panel 260 high: it starts at y 667 and ends at y 407, its bottom
// on the root's bottom.
void WebViewController::showDatePicker() {
  const auto& root = view();
  const double height = root->bounds().height();
  const double width = root->bounds().width();
  const double panel = datePickerContainer_->frame().height();
  datePickerContainer_->setFrame(kit::Rect(0, height, width, panel));
  root->addSubview(datePickerContainer_);
  std::weak_ptr<kit::View> weakPanel = datePickerContainer_;
  // The animation holds the panel weakly and does nothing if it is gone by then.
  kit::ViewAnimation::animate(kDatePanelDuration, [weakPanel, height, width, panel] {
    if (auto p = weakPanel.lock()) p->setFrame(kit::Rect(0, height - panel, width, panel));
  });
}

void WebViewController::hideDatePicker() {
  // Returns when the panel is not in any view, so a second cancel or confirm does not animate a
  // detached panel.
  if (!datePickerContainer_->superview()) return;
  const auto& root = view();
  const double height = root->bounds().height();
  const double width = root->bounds().width();
  const double panel = datePickerContainer_->frame().height();
  std::weak_ptr<kit::View> weakPanel = datePickerContainer_;
  kit::ViewAnimation::animate(
      kDatePanelDuration,
      [weakPanel, height, width, panel] {
        if (auto p = weakPanel.lock()) p->setFrame(kit::Rect(0, height, width, panel));
      },
      [weakPanel](bool finished) {
        // A panel shown again meanwhile interrupted this slide and stays.
        if (auto p = weakPanel.lock(); p && finished) p->removeFromSuperview();
      });
}

// Hides the panel first, then, only when the page gave a callback name, calls that function with
// userParam_ and the picked day in yyyy-MM-dd form as its two string arguments.
void WebViewController::dateConfirmTaped() {
  hideDatePicker();
  if (callbackName_.isEmpty()) return;
  auto picker = datePicker();
  if (!picker) return;
  // Static, so it is built once and reused on every confirm.
  static const kit::DateFormatter formatter(QStringLiteral("yyyy-MM-dd"));
  const QString date = formatter.stringFromDate(picker->date());
  // The request stays: confirming again answers again.
  stringByEvaluatingJavaScript(
      QStringLiteral("%1('%2', '%3')").arg(callbackName_, WebViewBridge::formatJs(userParam_), date));
}

// Cancel only hides the panel; the page's callback is not called.
void WebViewController::dateCancelTaped() { hideDatePicker(); }

// --- Photo source sheet and picker ---

void WebViewController::showpic() {
  // Empty title, a cancel button, no destructive button, then the two source titles. Each call
  // makes a new sheet and replaces photoSheet_.
  photoSheet_ = kit::ActionSheet::make(QString(), QStringLiteral("取消"), std::nullopt, {kTakePhoto, kAlbum});
  std::weak_ptr<WebViewController> weakSelf = sharedSelf();
  photoSheet_->setClickedHandler([weakSelf](kit::ActionSheet& sheet, long index) {
    if (auto self = weakSelf.lock()) self->actionSheetclickedButtonAtIndex(sheet, index);
  });
  photoSheet_->setDismissHandler([weakSelf](kit::ActionSheet& sheet, long) {
    // Clears photoSheet_ only if it still points to this sheet, so an older sheet closing after a
    // newer one was shown leaves the newer one in place.
    if (auto self = weakSelf.lock(); self && self->photoSheet_.get() == &sheet) self->photoSheet_.reset();
  });
  photoSheet_->showInView(view());
}

// Chooses the source by the clicked button's title, not its index, so cancel or any other title
// falls through and nothing is presented.
void WebViewController::actionSheetclickedButtonAtIndex(kit::ActionSheet& sheet, long buttonIndex) {
  const QString title = sheet.buttonTitleAtIndex(buttonIndex);
  if (title == kTakePhoto) {
    doAction(kit::ImagePickerController::SourceType::Camera);
  } else if (title == kAlbum) {
    doAction(kit::ImagePickerController::SourceType::PhotoLibrary);
  }
}

void WebViewController::doAction(kit::ImagePickerController::SourceType sourceType) {
  // An unavailable source shows an alert with one button and returns without making a picker.
  if (!kit::ImagePickerController::isSourceTypeAvailable(sourceType)) {
    kit::AlertView::make(QStringLiteral("照片获取失败"), QStringLiteral("没有可用的照片来源"), std::nullopt,
                         {QStringLiteral("确定")})
        ->show();
    return;
  }
  auto picker = std::make_shared<kit::ImagePickerController>();
  // The picker holds its delegate weakly, so it does not keep this controller alive.
  picker->setDelegate(std::weak_ptr<kit::ImagePickerControllerDelegate>(sharedSelf()));
  picker->setSourceType(sourceType);
  // The screen is a phone's: the picker always comes up full screen.
  presentViewController(picker, true);
}

// Only image media brings up the processing alert with its spinner; any other type skips it. The
// picker is dismissed in every case.
void WebViewController::imagePickerControllerdidFinishPickingMediaWithInfo(kit::ImagePickerController& picker,
                                                                           const MediaInfo& info) {
  if (info.mediaType == kit::ImagePickerController::kMediaTypeImage) {
    // The picture is taken and let go: nothing of it reaches the page.
    const kit::Image image = info.originalImage;
    auto alert = kit::AlertView::make(QStringLiteral("正在处理图片..."), QStringLiteral("\n\n"));
    auto spinner = std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorView::Style::Gray);
    spinner->setCenter(kit::Point(139.5, 75.5));
    spinner->startAnimating();
    alert->card()->addSubview(spinner);
    alert->show();
    // Closed again as soon as the queued work runs.
    MainThread::post(alert, [](kit::AlertView& shown) { shown.dismissWithClickedButtonIndex(0, true); });
  }
  picker.dismissViewController(true);
}
