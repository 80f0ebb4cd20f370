/*
 * Builds the agreement page when its view loads: a light translucent backdrop over the whole view,
 * a blue header with a white bold centred title, a web view between the header and the bottom, and
 * the close button along the bottom edge. The agreement is read from the app bundle and decoded as
 * UTF-8 by readAgreement, and it reaches the web view only when that gives text. The file's own
 * location becomes the base URL, so relative references in the HTML resolve beside it. The close
 * button and the dialog's cancel key both lead to tap, which dismisses the page.
 */
#include "shell/ModalViewController.h"

#include <QStringDecoder>
#include <QUrl>

#include "Categories/UIColor_Common.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/Label.h"
#include "platform/web/WebView.h"

namespace {

// The agreement as UTF-8 text; a missing file or bytes that are not UTF-8 give nothing, so the
// page shows blank rather than garbled text.
QString readAgreement(QString* baseURL) {
  // The path is looked up apart from the data because it names the file in the log and becomes the
  // base URL.
  const QString path =
      kit::Bundle::pathForResource(ModalViewController::kAgreementResource, ModalViewController::kAgreementType);
  if (path.isEmpty()) {
    kit::log(QStringLiteral("agreement text missing: %1.%2")
                 .arg(ModalViewController::kAgreementResource, ModalViewController::kAgreementType));
    return {};
  }
  const std::optional<QByteArray> data =
      kit::Bundle::dataForResource(ModalViewController::kAgreementResource, ModalViewController::kAgreementType);
  // A path that exists but whose data can't be read also gives empty text, without a log line.
  if (!data) return {};
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(*data);
  // One invalid sequence anywhere discards the whole text rather than showing it with replacement
  // characters.
  if (decoder.hasError()) {
    kit::log(QStringLiteral("agreement text is not UTF-8: %1").arg(path));
    return {};
  }
  *baseURL = QUrl::fromLocalFile(path).toString();
  return text;
}

}  // namespace

ModalViewController::ModalViewController() = default;
ModalViewController::~ModalViewController() = default;

void ModalViewController::viewDidLoad() {
  kit::ViewController::viewDidLoad();
  const kit::Rect screen = kit::Screen::main().bounds();
  const double width = screen.size.width;
  const double height = screen.size.height;

  auto backdrop = std::make_shared<kit::View>(view()->frame());
  backdrop->setBackgroundColor(kit::Color::fromRGBA(0.965, 0.965, 0.965, 0.97));
  view()->addSubview(backdrop);

  auto header = std::make_shared<kit::View>(kit::Rect(0, 0, width, kHeaderHeight));
  header->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5")));
  view()->addSubview(header);

  // The title sits at y 20 with height 44, so it ends at 64 and fills the lower part of the
  // 64-point header.
  titleLabel_ = std::make_shared<kit::Label>(kit::Rect(0, 20, width, 44));
  titleLabel_->setText(QStringLiteral("软件许可及服务协议"));
  titleLabel_->setFont(kit::Font::boldSystemFont(17));
  titleLabel_->setTextColor(kit::Color::whiteColor());
  titleLabel_->setBackgroundColor(kit::Color::clearColor());
  titleLabel_->setTextAlignment(kit::TextAlignment::Center);
  view()->addSubview(titleLabel_);

  // The button's top is the screen height less 49; on a 667-point screen it starts at 618.
  closeButton_ = std::make_shared<kit::Button>(kit::Rect(0, height - kCloseButtonHeight, width, kCloseButtonHeight),
                                               kit::Button::Type::Custom);
  closeButton_->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5")));
  closeButton_->setTitle(QStringLiteral("关闭"), kit::Normal);
  // A weak pointer keeps the button's handler from holding the controller alive; once the
  // controller is gone a tap does nothing.
  std::weak_ptr<ModalViewController> weakSelf = std::static_pointer_cast<ModalViewController>(sharedController());
  closeButton_->addTarget(kit::TouchUpInside, [weakSelf](kit::Control&) {
    if (auto self = weakSelf.lock()) self->tap();
  });
  view()->addSubview(closeButton_);
  // The page has nothing to confirm: Escape closes it as "关闭" does.
  kit::DialogKeys keys;
  keys.cancel = closeButton_;
  view()->setDialogKeys(std::move(keys));

  // The height is the screen height less 49 and less 64; on a 667-point screen that is 554 from y
  // 64, ending at 618 where the button begins.
  webView_ =
      std::make_shared<kit::WebView>(kit::Rect(0, kHeaderHeight, width, height - kCloseButtonHeight - kHeaderHeight));
  webView_->setBackgroundColor(kit::Color::whiteColor());
  view()->addSubview(webView_);

  QString baseURL;
  agreementHtml_ = readAgreement(&baseURL);
  // With no text nothing is loaded, and the web view keeps its white background.
  if (!agreementHtml_.isEmpty()) webView_->loadHTMLString(agreementHtml_, baseURL);
}

void ModalViewController::tap() { dismissViewController(true); }
