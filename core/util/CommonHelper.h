#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>

#include "core/util/CommonUtil.h"
#include "platform/ui/Nib.h"

namespace kit {
class AttributedString;
class Color;
class DateFormatter;
}  // namespace kit

// The second class of class-level utilities: the emptiness test most screens apply, the date
// formatter of the reply models, the pickers of the profile screens, and text, count, size, file
// and search-history operations. Operations it shares with CommonUtil are the same code.
class CommonHelper {
public:
  // ---- Twins of CommonUtil ----
  [[nodiscard]] static bool stringIsEmpty(const QVariant& value) { return CommonUtil::stringIsEmpty(value); }
  [[nodiscard]] static QString trimString(const QString& text) { return CommonUtil::trimString(text); }
  [[nodiscard]] static bool isContainsubStr(const QString& sub, const QString& text) {
    return CommonUtil::isContainsubStr(sub, text);
  }
  [[nodiscard]] static QString formatString(const QString& text, const QStringList& keys) {
    return CommonUtil::formatString(text, keys);
  }
  template <typename T>
  [[nodiscard]] static std::shared_ptr<T> getApp() {
    return CommonUtil::getApp<T>();
  }
  [[nodiscard]] static std::shared_ptr<kit::Window> getAppWindow() { return CommonUtil::getAppWindow(); }
  [[nodiscard]] static unsigned SystemVersion() { return CommonUtil::SystemVersion(); }
  [[nodiscard]] static std::optional<QVariantList> getArrayInfoFromByLocalPlistName(const QString& name) {
    return CommonUtil::getArrayInfoFromByLocalPlistName(name);
  }
  [[nodiscard]] static std::optional<QVariantMap> getDicInfoFromByLocalPlistName(const QString& name) {
    return CommonUtil::getDicInfoFromByLocalPlistName(name);
  }
  [[nodiscard]] static QVariant getObjFromBundleWithName(const QString& name, const QString& type) {
    return CommonUtil::getObjFromBundleWithName(name, type);
  }
  [[nodiscard]] static double findHeightForAttributedString(const kit::AttributedString* text, double width) {
    return CommonUtil::findHeightForAttributedString(text, width);
  }
  [[nodiscard]] static bool cameraSupportsMedia(const QString& mediaType, int sourceType) {
    return CommonUtil::cameraSupportsMedia(mediaType, sourceType);
  }
  [[nodiscard]] static bool isCameraAvailabel() { return CommonUtil::isCameraAvailabel(); }
  [[nodiscard]] static bool doesCameraSupportTakingPhotos() { return CommonUtil::doesCameraSupportTakingPhotos(); }
  [[nodiscard]] static bool isPhotoLibraryAvailable() { return CommonUtil::isPhotoLibraryAvailable(); }
  [[nodiscard]] static bool canUserPickPhotosFromLibrary() { return CommonUtil::canUserPickPhotosFromLibrary(); }
  [[nodiscard]] static bool canUserPickVideosFromLibrary() { return CommonUtil::canUserPickVideosFromLibrary(); }
  // True when the camera picker was presented (false: no camera).
  static bool takePhotoesWithController(const std::shared_ptr<kit::ViewController>& controller) {
    return CommonUtil::takePhotoesWithController(controller);
  }
  [[nodiscard]] static QByteArray archiverDataFromObject(const QVariant& object) {
    return CommonUtil::archiverDataFromObject(object);
  }
  [[nodiscard]] static QVariant objectFromArchiverData(const QByteArray& data) {
    return CommonUtil::objectFromArchiverData(data);
  }
  static void setString(const QVariant& value, const QString& key) { CommonUtil::setString(value, key); }
  [[nodiscard]] static std::optional<QString> stringFromUserDefaultsWithKey(const QString& key) {
    return CommonUtil::stringFromUserDefaultsWithKey(key);
  }
  [[nodiscard]] static kit::ObserverToken observeKeyboardEventWithTarget(
      std::function<void(const kit::Notification&)> observer, const QString& willOrDid, const QString& showOrHide) {
    return CommonUtil::observeKeyboardEventWithTarget(std::move(observer), willOrDid, showOrHide);
  }
  [[nodiscard]] static double animationDurationFromKeyboardNotification(const kit::Notification& notification) {
    return CommonUtil::animationDurationFromKeyboardNotification(notification);
  }
  [[nodiscard]] static kit::Rect endFrameFromKeyboardNotification(const kit::Notification& notification) {
    return CommonUtil::endFrameFromKeyboardNotification(notification);
  }
  [[nodiscard]] static int animationCurveFromKeyboardNotification(const kit::Notification& notification) {
    return CommonUtil::animationCurveFromKeyboardNotification(notification);
  }
  [[nodiscard]] static std::optional<QString> descriptionMonth(const QString& month) {
    return CommonUtil::descriptionMonth(month);
  }
  [[nodiscard]] static kit::Size fitSize(kit::Size size, kit::Size maximum) {
    return CommonUtil::fitSize(size, maximum);
  }

  // ---- Its own ----

  // "yyyy-MM-dd HH:mm:ss" in the neutral locale: the reply models' dates. A different object
  // from CommonUtil's, which the relative-date operations reformat.
  [[nodiscard]] static kit::DateFormatter& sharedDateFormmater();
  // As the twin, after setting the controller's extended-layout edges to none. True when the
  // picker was presented (false: no pictures to pick from).
  static bool getPhotoesAndVideosFromLibrayWithController(const std::shared_ptr<kit::ViewController>& controller);
  // What a screen says when the picture source it was asked for is not there, so that the choice
  // does not seem to do nothing: no camera (a computer without one), and an album without
  // pictures (a title, and where pictures go: the pictures folder, as the user finds it, made
  // when it is missing).
  static inline const QString kNoCameraText = QStringLiteral("没有摄像头，请从相册选取");
  static inline const QString kNoPicturesTitle = QStringLiteral("相册里没有图片");
  [[nodiscard]] static QString noPicturesDetail();
  static void removeStringWithKey(const QString& key);
  // The first top-level view of the interface file that is a T (or a subclass); none otherwise.
  template <typename T>
  [[nodiscard]] static std::shared_ptr<T> loadNibNamed(const QString& nibName) {
    for (const auto& object : kit::Nib::instantiate(nibName)) {
      if (auto typed = std::dynamic_pointer_cast<T>(object)) return typed;
    }
    return nullptr;
  }

  // "%dB" up to 1024, then "%.2fK", above 1 MiB "%.2fM", above 1 GiB "%.2fG".
  [[nodiscard]] static QString getPrettySize(int bytes);
  // "%ld" up to 10000, then "%.1f万", above 100000000 "%.1f亿".
  [[nodiscard]] static QString getPrettyCount(long count);
  // "%ld" below 1000000, else "99W+".
  [[nodiscard]] static QString getPrettyCountUti99(long count);
  // "%ld" up to 999, then thousands "K"/"K+", from 10000 ten-thousands "W"/"W+".
  [[nodiscard]] static QString getPrettyCountWith_K_W(long count);
  // "%ld" up to 9999, then "%dW+".
  [[nodiscard]] static QString getCountStringWith9999_K_W(long count);
  // Groups of three characters from the end, separated by ",".
  [[nodiscard]] static QString formatNumWithComma(const QString& number);
  // The item's size in the file style ("Zero KB", "532 bytes", "12 KB", "1.2 MB"); "0" when its
  // attributes cannot be read.
  [[nodiscard]] static QString fileSize(const QString& path);
  // 0 when empty by stringIsEmpty, else the length in UTF-16 units.
  [[nodiscard]] static int statWordsCount(const QString& text);
  // The text in the colour over its whole length (text-field placeholders).
  [[nodiscard]] static kit::AttributedString getTFPlaceHolder(const QString& text, const kit::Color& color);
  // Opens the address in the system browser; false when it cannot be opened.
  static bool openURLInSafari(const QString& url);
  // The names in the folder; none for an empty path or a folder that cannot be read.
  [[nodiscard]] static std::optional<QStringList> getContentFromFile(const QString& directory);

  // ---- Search history ("search_history_list", at most 10 entries) ----
  [[nodiscard]] static QVariant getSearchHistoryArrayFromLoacal();
  static void saveSearchHistoryArray(const QVariantList& entries);
  static void clearSearchHistory();

  // ---- Image-seen marks ----
  // True the first time an address is asked about (the mark persists in user defaults).
  [[nodiscard]] static bool isFirstLoadImgWithURL(const QString& url);
  static void checkImgWithMd5_URL(const QString& md5Text);

  // "138 0013 8000" for an 11-character number beginning with 1; none otherwise.
  [[nodiscard]] static std::optional<QString> phoneNumFormater(const QVariant& text);
  // The size scaled to the maximum width with its own aspect ratio, rounded.
  [[nodiscard]] static kit::Size fitMinSize(kit::Size size, kit::Size maximum);

  static inline const QString kSearchHistoryKey = QStringLiteral("search_history_list");
};
