#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/ObserverHandle.h"
#include "platform/graphics/Geometry.h"
#include "platform/host/Application.h"

namespace kit {
class AttributedString;
class DateFormatter;
class DatePicker;
class Font;
class Label;
class View;
class ViewController;
class Window;
struct Notification;
}  // namespace kit

// Class-level utilities every part of the app calls: emptiness and pattern tests on text, the
// mobile-number test, digests, label sizing, pickers, keyboard notifications, relative dates,
// user-defaults strings, store addresses and the device's interface addresses. Its twin
// CommonHelper shares the operations both have.
class CommonUtil {
public:
  // ---- Device identifier ----

  // A new identifier: a random UUID as 32 uppercase hexadecimal digits, without hyphens.
  [[nodiscard]] static QString gen_uuid();

  // The device identifier kept in the keychain. When the stored value is missing, not a text,
  // empty or only white space, a new one is made, saved and returned. Concurrent first readers
  // get the same identifier. While the keychain cannot be read, one made for the run is used and
  // nothing is saved.
  [[nodiscard]] static QString getGUIDFromKeychain();

  // ---- Text ----

  // True for none, a value that is not a text, the empty text and a text of only white space
  // and line ends. The one emptiness test of the app (CommonHelper's twin is this one).
  [[nodiscard]] static bool stringIsEmpty(const QVariant& value);
  // Without leading and trailing white space (line ends stay).
  [[nodiscard]] static QString trimString(const QString& text);
  // The second text contains the first (literal, case-sensitive).
  [[nodiscard]] static bool isContainsubStr(const QString& sub, const QString& text);
  // Every occurrence of each key removed in order, then trimmed; "" for an empty text.
  [[nodiscard]] static QString formatString(const QString& text, const QStringList& keys);
  // The same removals without the emptiness test, then white space and line ends trimmed.
  [[nodiscard]] QString formatPhoneNum(const QString& text, const QStringList& keys) const;
  // The 4th to 7th characters as "*" (an 11-digit number keeps 3 + 4 digits); none when empty.
  [[nodiscard]] static std::optional<QString> markPhoneNumWithStar(const QVariant& text);
  // Wide characters count 1, narrow ones and blanks half (rounded up together).
  [[nodiscard]] static int statWordsCount(const QString& text);
  // The whole text matches built-in pattern `type` (0..31; any other type: the empty pattern).
  // Type 10 is the mobile-number test of every screen that takes a number.
  [[nodiscard]] static bool strMatches(const QVariant& text, long type);
  // The stored pattern of a type ("" for types outside 0..31).
  [[nodiscard]] static QString patternForType(long type);
  // MD5 / SHA-1 of the UTF-8 bytes up to the first NUL, as lowercase hex.
  [[nodiscard]] static QString md5(const QString& text);
  [[nodiscard]] static QString sha1(const QString& text);

  // ---- Application, bundle and system ----

  // The application's delegate (set by the app at start-up), when it is a T.
  template <typename T>
  [[nodiscard]] static std::shared_ptr<T> getApp();
  // The key window.
  [[nodiscard]] static std::shared_ptr<kit::Window> getAppWindow();
  // The major system version ("9.3.2" gives 9), read once.
  [[nodiscard]] static unsigned SystemVersion();
  [[nodiscard]] static std::optional<QVariantList> getArrayInfoFromByLocalPlistName(const QString& name);
  [[nodiscard]] static std::optional<QVariantMap> getDicInfoFromByLocalPlistName(const QString& name);
  // The bundle resource parsed as JSON; an invalid value when it is missing or not JSON.
  [[nodiscard]] static QVariant getObjFromBundleWithName(const QString& name, const QString& type);

  // ---- Layout ----

  // Sets the text and gives the label a height of whole rows (rowHeight for an empty text).
  static void reSizeLabelWithTextRowHeight(kit::Label& label, const QString& text, int rowHeight);
  // The same turned by 90 degrees: a width of whole rowWidth steps.
  static void reSizeLabelWithTextRowWidth(kit::Label& label, const QString& text, int rowWidth);
  [[nodiscard]] static int heightForText(const QString& text, const kit::Font& font, double width, int rowHeight);
  [[nodiscard]] static double findHeightForAttributedString(const kit::AttributedString* text, double width);
  // The size scaled down (keeping its aspect) to fit the maximum, rounded; unchanged when it fits.
  [[nodiscard]] static kit::Size fitSize(kit::Size size, kit::Size maximum);
  // A layout debugging aid: logs the view's frame and whether its layout leaves it ambiguous
  // (a zero or non-finite frame).
  static void exeAmbiguityLOutForView(const kit::View& view);

  // ---- Camera and photo library (sources: 0 photo library, 1 camera) ----

  [[nodiscard]] static bool cameraSupportsMedia(const QString& mediaType, int sourceType);
  [[nodiscard]] static bool isCameraAvailabel();
  [[nodiscard]] static bool doesCameraSupportTakingPhotos();
  [[nodiscard]] static bool isPhotoLibraryAvailable();
  [[nodiscard]] static bool canUserPickPhotosFromLibrary();
  [[nodiscard]] static bool canUserPickVideosFromLibrary();
  // Presents the camera picker from the controller, which must be the picker's delegate (an
  // ImagePickerControllerDelegate); nothing when the camera is not available. True when presented.
  static bool takePhotoesWithController(const std::shared_ptr<kit::ViewController>& controller);
  // Presents the photo-library picker the same way; nothing when the library is empty.
  static bool getPhotoesAndVideosFromLibrayWithController(const std::shared_ptr<kit::ViewController>& controller);

  // ---- Keyboard notifications ----

  // Observes one keyboard notification: "will"+"show" will-show, "will"+other will-hide,
  // other+"show" did-show, otherwise did-hide.
  [[nodiscard]] static kit::ObserverToken observeKeyboardEventWithTarget(
      std::function<void(const kit::Notification&)> observer, const QString& willOrDid, const QString& showOrHide);
  [[nodiscard]] static double animationDurationFromKeyboardNotification(const kit::Notification& notification);
  [[nodiscard]] static kit::Rect endFrameFromKeyboardNotification(const kit::Notification& notification);
  [[nodiscard]] static int animationCurveFromKeyboardNotification(const kit::Notification& notification);

  // ---- Dates ----

  // "yyyy-MM-dd HH:mm:ss" until a relative-date call sets another format (main thread).
  [[nodiscard]] static kit::DateFormatter& sharedDateFormmater();
  // A date picker in date mode, made once (main thread).
  [[nodiscard]] static std::shared_ptr<kit::DatePicker> sharedDatePicker();
  // "01".."12" to "一月".."十二月"; none for anything else.
  [[nodiscard]] static std::optional<QString> descriptionMonth(const QString& month);
  // "刚刚", "%d分钟前", "%d小时前" or "MM-dd HH:mm"; `now` none means the current time.
  [[nodiscard]] static std::optional<QString> descriptionFromDate(const std::optional<QDateTime>& date,
                                                                  const std::optional<QDateTime>& now);
  // "刚刚", "%d分钟前" up to half an hour, then "今天/昨天/前天 HH:mm" by 24-hour periods, else "MM-dd HH:mm".
  [[nodiscard]] static std::optional<QString> descriptionFromTime(const std::optional<QDateTime>& date,
                                                                  const std::optional<QDateTime>& now);

  // ---- Storage ----

  // A value as archive data (a binary property list) and back; an invalid value for bad data.
  [[nodiscard]] static QByteArray archiverDataFromObject(const QVariant& object);
  [[nodiscard]] static QVariant objectFromArchiverData(const QByteArray& data);
  static void setString(const QVariant& value, const QString& key);
  // None when the stored value is empty by stringIsEmpty (also when it is not a text).
  [[nodiscard]] static std::optional<QString> stringFromUserDefaultsWithKey(const QString& key);

  // ---- Store, notifications and network ----

  // The store's latest version of this application ("version" of the look-up's first result);
  // none on any failure. Blocks: never on the main thread.
  [[nodiscard]] static std::optional<QString> latestVersionFromAppStore();
  // A non-zero integer text is the identifier (the address follows from it); anything else is the
  // address (the identifier follows from it). Null out-parameters are skipped.
  static void getAppStoreId(std::optional<QString>* appId, std::optional<QString>* url, const QString& idOrUrl);
  // The digits right after the first "/id"; none when the text has no "/id".
  [[nodiscard]] static std::optional<QString> appStoreIdFromUrl(const QString& url);
  // "https://<store host>/cn/app/id<identifier>?mt=8".
  [[nodiscard]] static QString appStoreUrlFromAppStoreId(const QString& appId);
  [[nodiscard]] static bool isEnableRemotePush();
  [[nodiscard]] static bool isEnableNotification();
  // The first of en0, pdp_ip0 (IPv4 or IPv6 first as asked) that is up; "0.0.0.0" when none.
  [[nodiscard]] static QString getIPAddress(bool preferIPv4);
  // That choice from a map as getIPAddresses() gives it.
  [[nodiscard]] static QString chooseIPAddress(const QVariantMap& addresses, bool preferIPv4);
  // "interface/ipv4" and "interface/ipv6" to address text, for interfaces that are up and not
  // loopback; none when there are none.
  [[nodiscard]] static std::optional<QVariantMap> getIPAddresses();
  // The text of a payment result code from the bundle's string table.
  [[nodiscard]] static QString ResultPayDescript(int code);
};

template <typename T>
std::shared_ptr<T> CommonUtil::getApp() {
  return kit::Application::delegate<T>();
}
