/*
 * Groups the QR helpers: opening the scanner (directly or through the opener registered with
 * Routing), drawing QR images, and opening the page that shows a code. An image is built as text →
 * createQRForString → nearest-neighbour scaling to kCodeSize → imageBlackToTransparent, and then
 * an optional logo is drawn centred on top. The HTTP and page-code variants only build the text
 * and pick the default logo. Every push goes through pushOn, which logs a message and does nothing
 * when the given controller is null or has no navigation controller.
 */
#include "earn/QRCodeHelper.h"

#include <algorithm>

#include "base/Routing.h"
#include "core/profile/UserProfile.h"
#include "earn/ShowQRCodeViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/ImageContext.h"
#include "platform/services/QRCodeGenerator.h"
#include "platform/ui/NavigationController.h"

namespace {

// This image name is used as the logo only when QRCodeImgWithHTTPString is called without one.
const QString kDefaultLogo = QStringLiteral("watemask");
// Grey 153 (0x99) and lighter turn transparent.
constexpr quint32 kLightFrom = 0x999999;

void pushOn(const std::shared_ptr<kit::ViewController>& ctrl, const std::shared_ptr<kit::ViewController>& screen,
            const char* what) {
  auto navigation = ctrl ? ctrl->navigationController() : nullptr;
  if (!navigation) {
    kit::log(QStringLiteral("%1: no navigation controller to push on").arg(QLatin1String(what)));
    return;
  }
  navigation->pushViewController(screen, true);
}

// The mark drawn over the base image in the frame: a new image of the base's size at scale 1.0.
kit::Image withWaterMark(const kit::Image& base, const kit::Image& mark, const kit::Rect& frame) {
  // The context is non-opaque at scale 1.0, so the output has the base image's point size at one
  // pixel per point.
  kit::ImageContext context(base.size(), false, 1.0);
  context.context().drawImage(base, kit::Rect(0, 0, base.size().width, base.size().height));
  // Drawing order matters: the mark is drawn second, so it covers the base image inside the frame.
  context.context().drawImage(mark, frame);
  return context.image();
}

}  // namespace

// --- The scanner ---

void QRCodeHelper::pushQRCodeViewCtrlBaseOnCtrlqrTypecompleteBlock(const std::shared_ptr<kit::ViewController>& ctrl,
                                                                   std::uint64_t qrType, CompleteBlock completeBlock) {
  auto scanner = std::make_shared<QRCodeViewController>();
  scanner->setQrUrlBlock(std::move(completeBlock));
  scanner->setQr_type(qrType);
  pushOn(ctrl, scanner, "QR scanner");
}

void QRCodeHelper::pushQRCodeViewCtrlBaseOnCtrlqrType(const std::shared_ptr<kit::ViewController>& ctrl,
                                                      std::uint64_t qrType) {
  // A null block means the scanner is pushed with no completion.
  pushQRCodeViewCtrlBaseOnCtrlqrTypecompleteBlock(ctrl, qrType, nullptr);
}

void QRCodeHelper::registerWithRouting() {
  Routing::sharedInstance().setScannerOpener(
      [](const std::shared_ptr<BaseViewController>& screen, int qrType, Routing::ScanCompletion completion) {
        // A null Routing completion leaves the block empty; otherwise it is wrapped so that it
        // receives the scanned text and the scanner.
        CompleteBlock block;
        if (completion) {
          block = [completion](const QString& text, const std::shared_ptr<QRCodeViewController>& scanner) {
            completion(text, scanner);
          };
        }
        // Negative kinds are clamped to 0 before the conversion to unsigned, so they never wrap
        // around to huge values.
        pushQRCodeViewCtrlBaseOnCtrlqrTypecompleteBlock(screen, std::uint64_t(std::max(qrType, 0)), std::move(block));
      });
}

// --- QR images ---

kit::Image QRCodeHelper::createQRForString(const QString& string) {
  // The text is encoded as UTF-8 with error correction level M.
  return kit::QRCodeGenerator::image(string.toUtf8(), kit::QRCodeGenerator::CorrectionLevel::M);
}

kit::Image QRCodeHelper::createNonInterpolatedUIImageFormCIImage(const kit::Image& image, double size) {
  // A null image, or a size that is zero, negative or NaN (the negated comparison catches NaN),
  // gives a null image.
  if (image.isNull() || !(size > 0)) return {};
  // The smaller of the two ratios keeps the whole image inside size; for example, a 25×25 pixel
  // image with size 250 is scaled by a factor of 10.
  const double factor = std::min(size / image.pixelWidth(), size / image.pixelHeight());
  // No smoothing: every module keeps hard edges.
  return image.scaledWithoutSmoothing(factor).withScale(1.0);
}

kit::Image QRCodeHelper::imageBlackToTransparent(const kit::Image& image, int red, int green, int blue) {
  // Masking with 0xFF keeps each component between 0 and 255; for example, 300 becomes 44.
  const kit::Color tint = kit::Color::fromRGBA((red & 0xFF) / 255.0, (green & 0xFF) / 255.0, (blue & 0xFF) / 255.0, 1);
  return image.tintedBelow(kLightFrom, tint);
}

kit::Image QRCodeHelper::QRCodeImgWithInfo(const QString& info, const std::optional<kit::Image>& logo) {
  const kit::Image modules = createQRForString(info);
  // If the generator fails, the caller gets a null image and no logo is drawn.
  if (modules.isNull()) return {};
  const kit::Image code =
      imageBlackToTransparent(createNonInterpolatedUIImageFormCIImage(modules, kCodeSize), 60, 74, 89);
  if (!logo || logo->isNull()) return code;
  const kit::Size size = code.size();
  // The logo is placed as a square whose side is its height. For example, a 250-wide code and a
  // 50-high logo give the frame (100, 100, 50, 50).
  const double side = logo->size().height;
  return withWaterMark(code, *logo, kit::Rect((size.width - side) / 2, (size.height - side) / 2, side, side));
}

kit::Image QRCodeHelper::QRCodeImgWithHTTPString(const QString& string, const std::optional<kit::Image>& logo) {
  // Any logo that is passed in is kept, even a null image; QRCodeImgWithInfo then returns the
  // plain code with no default logo.
  return QRCodeImgWithInfo(string, logo ? logo : std::optional<kit::Image>(kit::Image::named(kDefaultLogo)));
}

kit::Image QRCodeHelper::QRCodeImgWithZeltoPageCode(const QVariant& pageCode, const QVariant& openValue,
                                                    const std::optional<kit::Image>& logo) {
  // The two %@ placeholders take pageCode and openValue in that order, inside the braces.
  const QString text = kit::text::format(QStringLiteral("zelto://{\"pageCode\":%@,\"openValue\":%@}"),
                                         QVariantList{pageCode, openValue});
  return QRCodeImgWithHTTPString(text, logo);
}

// --- The "我的二维码" page ---

void QRCodeHelper::pushShowQRCodeViewCtrlBaseOnCtrl(const std::shared_ptr<kit::ViewController>& ctrl,
                                                    const QString& string) {
  auto page = std::make_shared<ShowQRCodeViewController>();
  page->setCodeString(string);
  pushOn(ctrl, page, "QR code page");
}

void QRCodeHelper::pushShowMyQRCodeBaseOnCtrl(const std::shared_ptr<kit::ViewController>& ctrl) {
  const auto info = UserProfile::sharedInstance().userInfo();
  // Without user info, the format receives an invalid QVariant in place of the mobile number.
  const QVariant mobile = info ? QVariant(info->mobile) : QVariant();
  pushShowQRCodeViewCtrlBaseOnCtrl(ctrl, kit::text::format(QStringLiteral("friend://%@"), QVariantList{mobile}));
}
