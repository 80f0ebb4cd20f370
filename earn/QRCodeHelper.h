#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

#include "earn/QRCodeViewController.h"
#include "platform/graphics/Image.h"

namespace kit {
class ViewController;
}

// Opens the QR scanner and the "我的二维码" page, and draws QR code images: a text as a
// 250-point code whose dark modules are RGB 60/74/89 and whose light modules are transparent,
// with a logo in the middle. Class operations only.
class QRCodeHelper {
public:
  using CompleteBlock = QRCodeViewController::QrUrlBlock;

  QRCodeHelper() = delete;

  // --- The scanner ---
  // A new scanner with the closure and the kind, pushed (animated) on the controller's
  // navigation controller. The closure runs on the scanner's capture queue (see
  // QRCodeViewController). Nothing happens without a navigation controller (logged).
  static void pushQRCodeViewCtrlBaseOnCtrlqrTypecompleteBlock(const std::shared_ptr<kit::ViewController>& ctrl,
                                                              std::uint64_t qrType, CompleteBlock completeBlock);
  static void pushQRCodeViewCtrlBaseOnCtrlqrType(const std::shared_ptr<kit::ViewController>& ctrl,
                                                 std::uint64_t qrType);
  // Lets the shell's screens (the web view's "openQR") open the scanner through Routing, which
  // cannot see this folder. The app calls it once at start-up.
  static void registerWithRouting();

  // --- QR images ---
  // The code of the text, tinted, with the logo (when given) drawn over its middle in a square
  // as high as the logo. A null image when the text does not fit in a QR code.
  [[nodiscard]] static kit::Image QRCodeImgWithInfo(const QString& info, const std::optional<kit::Image>& logo);
  // The same with the bundle's "watemask" logo when none is given.
  [[nodiscard]] static kit::Image QRCodeImgWithHTTPString(const QString& string, const std::optional<kit::Image>& logo);
  // The code of "zelto://{"pageCode":%@,"openValue":%@}" (each value as "%@" writes it), with
  // the "watemask" logo when none is given.
  [[nodiscard]] static kit::Image QRCodeImgWithZeltoPageCode(const QVariant& pageCode, const QVariant& openValue,
                                                             const std::optional<kit::Image>& logo);

  // --- The "我的二维码" page ---
  static void pushShowQRCodeViewCtrlBaseOnCtrl(const std::shared_ptr<kit::ViewController>& ctrl, const QString& string);
  // The page for "friend://" and the signed-in user's mobile number.
  static void pushShowMyQRCodeBaseOnCtrl(const std::shared_ptr<kit::ViewController>& ctrl);

  // --- The steps of QRCodeImgWithInfo, usable alone ---
  // The code's modules for the text's UTF-8 bytes, error correction "M": one pixel per module,
  // black on white, with a quiet zone of one module.
  [[nodiscard]] static kit::Image createQRForString(const QString& string);
  // Scaled up without smoothing so that the longer side is `size` pixels (scale 1.0: points).
  [[nodiscard]] static kit::Image createNonInterpolatedUIImageFormCIImage(const kit::Image& image, double size);
  // Pixels darker than grey 153 (by the word red-green-blue) take the colour, fully opaque;
  // all others become fully transparent.
  [[nodiscard]] static kit::Image imageBlackToTransparent(const kit::Image& image, int red, int green, int blue);

  // The side of a drawn code, in points.
  static constexpr double kCodeSize = 250;
};
