// CommonUtil's operations on the application, bundle, layout, pickers, keyboard, store and network.
#include <arpa/inet.h>
#include <cmath>
#include <ifaddrs.h>
#include <limits>
#include <map>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>

#include "core/config/Settings.h"
#include "core/util/AppStoreVersionCheck.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/SystemInfo.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/services/ImagePickerController.h"
#include "platform/services/RemoteNotifications.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace {

using Source = kit::ImagePickerController::SourceType;

// The media type asked of the photo library when checking whether videos can be picked.
const QString kMovieType = QStringLiteral("public.movie");

// Rounds to the nearest whole number in single precision, halves away from zero.
double roundedFloat(double value) { return std::round(float(value)); }

// Reads the bundle resource "<name>.plist"; a missing resource gives none, otherwise whatever the
// property-list parser makes of the bytes.
std::optional<QVariant> bundlePlist(const QString& name) {
  const auto data = kit::Bundle::dataForResource(name, QStringLiteral("plist"));
  if (!data) return std::nullopt;
  return kit::PropertyList::fromData(*data);
}

}  // namespace

// ---- Application, bundle and system ----

std::shared_ptr<kit::Window> CommonUtil::getAppWindow() { return kit::Window::keyWindow(); }

// Parsed once per process by the static initializer and cached: "14.2" gives section "14" and so
// 14; a negative result is clamped to 0.
unsigned CommonUtil::SystemVersion() {
  static const unsigned major = [] {
    const QString version = kit::SystemInfo::systemVersion();
    return unsigned(std::max(0, kit::text::intValue(version.section(QLatin1Char('.'), 0, 0))));
  }();
  return major;
}

// Gives none both for a missing plist and for one whose root is not an array, so callers need not
// check the kind again.
std::optional<QVariantList> CommonUtil::getArrayInfoFromByLocalPlistName(const QString& name) {
  const auto value = bundlePlist(name);
  if (!value || value->typeId() != QMetaType::QVariantList) return std::nullopt;
  return value->toList();
}

std::optional<QVariantMap> CommonUtil::getDicInfoFromByLocalPlistName(const QString& name) {
  const auto value = bundlePlist(name);
  if (!value || value->typeId() != QMetaType::QVariantMap) return std::nullopt;
  return value->toMap();
}

// A missing resource gives an invalid QVariant; otherwise the JSON parse of the raw bytes under
// the given extension.
QVariant CommonUtil::getObjFromBundleWithName(const QString& name, const QString& type) {
  const auto data = kit::Bundle::dataForResource(name, type);
  if (!data) return {};
  return kit::json::parse(*data);
}

// ---- Layout ----

void CommonUtil::reSizeLabelWithTextRowHeight(kit::Label& label, const QString& text, int rowHeight) {
  label.setText(text);
  double height = rowHeight;
  if (!text.isEmpty() && rowHeight != 0) {
    const kit::Size measured =
        kit::text::sizeWithFont(text, label.font(), kit::Size(label.bounds().width(), 1000.0), label.lineBreakMode());
    // Snaps the measured height to a whole number of rows, to the nearest: with rows of 20 and a
    // measured 47, 47/20 = 2.35 rounds to 2 and the height is 40; empty text or a zero row height
    // keeps rowHeight itself.
    height = rowHeight * roundedFloat(measured.height / rowHeight);
  }
  const kit::Rect frame = label.frame();
  label.setFrame(kit::Rect(frame.origin, kit::Size(label.bounds().width(), height)));
}

void CommonUtil::reSizeLabelWithTextRowWidth(kit::Label& label, const QString& text, int rowWidth) {
  label.setText(text);
  double width = rowWidth;
  if (!text.isEmpty() && rowWidth != 0) {
    const kit::Size measured =
        kit::text::sizeWithFont(text, label.font(), kit::Size(1000.0, label.bounds().height()), label.lineBreakMode());
    // Same snapping across: rows 30 wide and a measured width of 100 give 3.33, so 3 rows and a
    // width of 90.
    width = rowWidth * roundedFloat(measured.width / rowWidth);
  }
  const kit::Rect frame = label.frame();
  label.setFrame(kit::Rect(frame.origin, kit::Size(width, label.bounds().height())));
}

int CommonUtil::heightForText(const QString& text, const kit::Font& font, double width, int rowHeight) {
  // Empty text or a zero row height returns rowHeight unchanged, which also keeps the division
  // below from dividing by zero.
  if (text.isEmpty() || rowHeight == 0) return rowHeight;
  const kit::Size measured = kit::text::sizeWithFont(text, font, kit::Size(width, 1000.0));
  return int(rowHeight * roundedFloat(measured.height / rowHeight));
}

double CommonUtil::findHeightForAttributedString(const kit::AttributedString* text, double width) {
  if (!text) return 0;
  const kit::Rect bounds =
      kit::text::boundingRect(*text, kit::Size(width, std::numeric_limits<double>::max()), kit::UsesLineFragmentOrigin);
  // The height is unbounded so the whole text is measured; one point is added to the bounding
  // height and the result is never below 0.
  return std::max(0.0, bounds.height() + 1.0);
}

kit::Size CommonUtil::fitSize(kit::Size size, kit::Size maximum) {
  // Sizes already inside the maximum are returned as they are, without rounding.
  if (size.width <= maximum.width && size.height <= maximum.height) return size;
  double width = size.width;
  double height = size.height;
  // Scales by height first, then by width, keeping the aspect ratio: 300x600 into 100x200 becomes
  // 100x200, and 200x100 into 100x100 skips this step and becomes 100x50 below.
  if (height != 0 && height > maximum.height) {
    width *= maximum.height / height;
    height = maximum.height;
  }
  if (width != 0 && width > maximum.width) {
    height *= maximum.width / width;
    width = maximum.width;
  }
  return kit::Size(roundedFloat(width), roundedFloat(height));
}

void CommonUtil::exeAmbiguityLOutForView(const kit::View& view) {
  const kit::Rect frame = view.frame();
  // Only logs; a frame is reported ambiguous when either side is not finite or not positive, and
  // the view is left untouched.
  const bool ambiguous =
      !std::isfinite(frame.width()) || !std::isfinite(frame.height()) || frame.width() <= 0 || frame.height() <= 0;
  kit::log(QStringLiteral("layout of view (%1, %2, %3, %4): %5")
               .arg(frame.x())
               .arg(frame.y())
               .arg(frame.width())
               .arg(frame.height())
               .arg(ambiguous ? QStringLiteral("ambiguous") : QStringLiteral("determined")));
}

// ---- Camera and photo library ----

bool CommonUtil::cameraSupportsMedia(const QString& mediaType, int sourceType) {
  // An empty media type answers false without asking the picker; sourceType is cast straight to
  // the picker's source enum.
  if (mediaType.isEmpty()) return false;
  return kit::ImagePickerController::availableMediaTypes(Source(sourceType)).contains(mediaType);
}

bool CommonUtil::isCameraAvailabel() { return kit::ImagePickerController::isSourceTypeAvailable(Source::Camera); }

bool CommonUtil::doesCameraSupportTakingPhotos() {
  return cameraSupportsMedia(kit::ImagePickerController::kMediaTypeImage, int(Source::Camera));
}

bool CommonUtil::isPhotoLibraryAvailable() {
  return kit::ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary);
}

bool CommonUtil::canUserPickPhotosFromLibrary() {
  return cameraSupportsMedia(kit::ImagePickerController::kMediaTypeImage, int(Source::PhotoLibrary));
}

bool CommonUtil::canUserPickVideosFromLibrary() { return cameraSupportsMedia(kMovieType, int(Source::PhotoLibrary)); }

namespace {

void presentPicker(const std::shared_ptr<kit::ViewController>& controller, Source source) {
  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setSourceType(source);
  // The controller becomes the picker's delegate only if it implements the delegate interface;
  // otherwise an empty pointer is passed.
  picker->setDelegate(std::dynamic_pointer_cast<kit::ImagePickerControllerDelegate>(controller));
  controller->presentViewController(picker, true, [] {});
}

}  // namespace

bool CommonUtil::takePhotoesWithController(const std::shared_ptr<kit::ViewController>& controller) {
  // Returns false and presents nothing when there is no controller, no camera, or a camera without
  // image support.
  if (!controller || !isCameraAvailabel() || !doesCameraSupportTakingPhotos()) return false;
  presentPicker(controller, Source::Camera);
  return true;
}

bool CommonUtil::getPhotoesAndVideosFromLibrayWithController(const std::shared_ptr<kit::ViewController>& controller) {
  // Only checks that the library exists, not which media types it offers.
  if (!controller || !isPhotoLibraryAvailable()) return false;
  presentPicker(controller, Source::PhotoLibrary);
  return true;
}

// ---- Keyboard notifications ----

kit::ObserverToken CommonUtil::observeKeyboardEventWithTarget(std::function<void(const kit::Notification&)> observer,
                                                              const QString& willOrDid, const QString& showOrHide) {
  // Any text other than "will" selects the Did notifications, and any other than "show" selects
  // the Hide ones.
  const bool will = willOrDid == QLatin1String("will");
  const bool show = showOrHide == QLatin1String("show");
  const QString name = will ? (show ? kit::keyboard::WillShowNotification : kit::keyboard::WillHideNotification)
                            : (show ? kit::keyboard::DidShowNotification : kit::keyboard::DidHideNotification);
  return kit::NotificationCenter::defaultCenter().addObserver(name, std::move(observer));
}

double CommonUtil::animationDurationFromKeyboardNotification(const kit::Notification& notification) {
  // A notification without the key yields 0, since an invalid QVariant converts to 0.
  return notification.userInfo.value(kit::keyboard::AnimationDurationKey).toDouble();
}

kit::Rect CommonUtil::endFrameFromKeyboardNotification(const kit::Notification& notification) {
  // A missing frame converts to an empty rectangle at the origin.
  const QRectF frame = notification.userInfo.value(kit::keyboard::FrameEndKey).toRectF();
  return kit::Rect(frame.x(), frame.y(), frame.width(), frame.height());
}

int CommonUtil::animationCurveFromKeyboardNotification(const kit::Notification& notification) {
  return notification.userInfo.value(kit::keyboard::AnimationCurveKey).toInt();
}

// ---- Dates ----

std::shared_ptr<kit::DatePicker> CommonUtil::sharedDatePicker() {
  // Made once and shared by every caller in date mode, so a change one caller makes to it is seen
  // by all others.
  static const std::shared_ptr<kit::DatePicker> picker = [] {
    auto made = std::make_shared<kit::DatePicker>();
    made->setDatePickerMode(kit::DatePicker::Mode::Date);
    return made;
  }();
  return picker;
}

// ---- Store, notifications and network ----

std::optional<QString> CommonUtil::latestVersionFromAppStore() {
  std::optional<QString> latest;
  AppStoreVersionCheck::lookUp(
      AppStoreVersionCheck::sharedInstance().lookupAddress(), Settings::shared().appStoreId(),
      [&](const std::optional<AppStoreVersion>& version) {
        // Keeps only a non-empty version; the error handler leaves latest empty.
        if (version && !version->version.isEmpty()) latest = version->version;
      },
      [](const kit::Error&) {});
  return latest;
}

void CommonUtil::getAppStoreId(std::optional<QString>* appId, std::optional<QString>* url, const QString& idOrUrl) {
  // Input that strMatches accepts with 18 is taken as the id and turned into a URL; anything else
  // is taken as a URL and the id is read from it. Either output pointer may be null.
  if (strMatches(idOrUrl, 18)) {
    if (appId) *appId = idOrUrl;
    if (url) *url = appStoreUrlFromAppStoreId(idOrUrl);
    return;
  }
  if (url) *url = idOrUrl;
  if (appId) *appId = appStoreIdFromUrl(idOrUrl);
}

std::optional<QString> CommonUtil::appStoreIdFromUrl(const QString& url) {
  const qsizetype mark = url.indexOf(QLatin1String("/id"));
  if (mark < 0) return std::nullopt;
  qsizetype end = mark + 3;
  while (end < url.size() && url[end] >= u'0' && url[end] <= u'9') ++end;
  return url.mid(mark + 3, end - mark - 3);
}

QString CommonUtil::appStoreUrlFromAppStoreId(const QString& appId) {
  // The host comes from Settings; the id is put in unchanged.
  return QStringLiteral("https://%1/cn/app/id%2?mt=8").arg(Settings::shared().appStoreProductPageHost(), appId);
}

bool CommonUtil::isEnableRemotePush() {
  // The alert bit of the kinds the user allowed, on every system version this platform has.
  return (kit::RemoteNotifications::shared().userNotificationTypes() & kit::RemoteNotifications::TypeAlert) != 0;
}

bool CommonUtil::isEnableNotification() {
  // Below major version 8 any allowed notification kind counts; from 8 on, the remote registration
  // state decides.
  if (SystemVersion() < 8) return kit::RemoteNotifications::shared().userNotificationTypes() != 0;
  return kit::RemoteNotifications::shared().isRegisteredForRemoteNotifications();
}

QString CommonUtil::getIPAddress(bool preferIPv4) {
  return chooseIPAddress(getIPAddresses().value_or(QVariantMap()), preferIPv4);
}

QString CommonUtil::chooseIPAddress(const QVariantMap& addresses, bool preferIPv4) {
  // Wi-Fi keys come before cellular ones in both orders, so with preferIPv4 and only "en0/ipv6"
  // and "pdp_ip0/ipv4" present, the en0 address is chosen.
  const QStringList order = preferIPv4 ? QStringList{QStringLiteral("en0/ipv4"), QStringLiteral("en0/ipv6"),
                                                     QStringLiteral("pdp_ip0/ipv4"), QStringLiteral("pdp_ip0/ipv6")}
                                       : QStringList{QStringLiteral("en0/ipv6"), QStringLiteral("en0/ipv4"),
                                                     QStringLiteral("pdp_ip0/ipv6"), QStringLiteral("pdp_ip0/ipv4")};
  for (const QString& key : order) {
    if (addresses.contains(key)) return addresses.value(key).toString();
  }
  // Answered when no listed key is present, including when no interface address could be read at
  // all.
  return QStringLiteral("0.0.0.0");
}

std::optional<QVariantMap> CommonUtil::getIPAddresses() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  QVariantMap addresses;
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // Skips entries with no address, interfaces that are down, loopback, and families other than
    // IPv4 and IPv6.
    if (!entry->ifa_addr || !(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
    const int family = entry->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    char text[INET6_ADDRSTRLEN] = {};
    const void* address =
        family == AF_INET
            ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr)
            : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr);
    // An address that cannot be turned into text is skipped rather than stored empty.
    if (!inet_ntop(family, address, text, sizeof text)) continue;
    const QString key = QStringLiteral("%1/%2").arg(
        QString::fromUtf8(entry->ifa_name), family == AF_INET ? QStringLiteral("ipv4") : QStringLiteral("ipv6"));
    // The key is "<interface>/ipv4" or "<interface>/ipv6"; a later address of the same interface
    // and family replaces an earlier one.
    addresses.insert(key, QString::fromLatin1(text));
  }
  // Frees the list getifaddrs allocated, after the last use of its entries.
  freeifaddrs(list);
  if (addresses.isEmpty()) return std::nullopt;
  return addresses;
}

QString CommonUtil::ResultPayDescript(int code) {
  // Built once; each listed payment result code maps to a string-table key.
  static const std::map<int, QString> keys = {
      {4000, QStringLiteral("payment_error")},           {4001, QStringLiteral("payment_format_error")},
      {4003, QStringLiteral("payment_unper_error")},     {4004, QStringLiteral("payment_user_error")},
      {4005, QStringLiteral("payment_band_error")},      {4006, QStringLiteral("payment_payment_error")},
      {4010, QStringLiteral("payment_band_again")},      {6000, QStringLiteral("payment_upgreat")},
      {6001, QStringLiteral("payment_interrupt_error")}, {9000, QStringLiteral("payment_success")},
  };
  const auto found = keys.find(code);
  // Any code not in the table is described with the "payment_net_error" text.
  const QString key = found == keys.end() ? QStringLiteral("payment_net_error") : found->second;
  return kit::StringTable::localizedString(key, QString());
}
