#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextAttributes.h"

namespace kit {
class ImageView;
class NavigationController;
class ViewController;
}  // namespace kit

// Operations tied to this app: the province and city list of the bundle and its index lookup,
// two attributed-text builders, image placement and a placeholder picture, an activity page
// opener, the stored sign-in name and enciphered password, and the advertisement jump (which
// does nothing). It lives beside the routing place because its activity opener pushes the web
// view by route. Main thread.
class ProjectUtil {
public:
  // The bundle resource of the province and city list, and the user-defaults keys.
  static inline const QString kPcDataName = QStringLiteral("jsonPCData");
  static inline const QString kPcDataType = QStringLiteral("js");
  static inline const QString kLoginNameKey = QStringLiteral("USER_LOGIN_NAME");
  static inline const QString kLoginPwdKey = QStringLiteral("USER_LOGIN_PWD");

  // --- Province and city list ---
  // The list, parsed on first use and kept for the process: provinces with "pid", "pname" and
  // "citys" (cities with "cid" and "cname"). Empty when the resource is missing or not a list.
  [[nodiscard]] static const QVariantList& sharedPcDate();
  // Writes the index of the first province whose "pid" has the province id's integer value, and
  // the index of that province's first city whose "cid" has the city id's; an id not found leaves
  // its index as the caller set it.
  static void IndexOfPId(qint64 pId, long* pIndex, qint64 cId, long* cIndex);
  // The same walk over a given list (the profile screen keeps its own copy).
  static void IndexOfPIdIn(const QVariantList& provinces, qint64 pId, long* pIndex, qint64 cId, long* cIndex);
  // "%@  %@" of the "pName" and "cName" found under the keys "pId" and "cId" (a city id of 0 finds
  // no city); a name not found is empty. The list carries only the lower-case keys of the picker,
  // so these find nothing in it; nothing in the app calls them.
  [[nodiscard]] static QString stringDesWithPId(qint64 pId, qint64 cId);
  // "%@" of the "pName" of the first province whose "pId" matches; empty when none does.
  [[nodiscard]] static QString stringPriviceWithPId(qint64 pId);

  // --- Text ---
  // The text in the font, with a paragraph style of the default alignment and line breaking and
  // 3 points of line spacing.
  [[nodiscard]] static kit::AttributedString getAttributeStringFrom(const QString& text, const kit::Font& font);
  // The font with a paragraph style of 4 points of line spacing. (The letterpress effect of the
  // platform this app came from has no counterpart in kit's text drawing.)
  [[nodiscard]] static kit::TextAttributes getAttributeDicWithFont(const kit::Font& font);

  // --- Images ---
  // Sets the image, sizes the view to the image fitted into the maximum size, keeping its centre.
  static void loadImg(const kit::Image& image, kit::ImageView& imageView, kit::Size maxSize);
  // A bitmap of the size at the screen's scale, filled with a light sand colour, with the bundle
  // image "dui_banner" at its own size in the middle.
  [[nodiscard]] static kit::Image placeHolderImageOfSize(kit::Size size);

  // --- Navigation ---
  // Pushes a new web view screen with the address, animated.
  static void gotoActivity(const QString& url, const std::shared_ptr<kit::NavigationController>& navigation);
  // Advertisement jumps and the home jump: they do nothing.
  static void jumpFromAdViewWithType(qint64 type, const QString& openUrl, qint64 clientRedirectType, qint64 objId,
                                     const std::shared_ptr<kit::ViewController>& baseViewCtl,
                                     const kit::Image& shareImage, const QString& title);
  static void jumpFromAdViewWithType(qint64 type, const QString& openUrl, qint64 clientRedirectType, qint64 objId,
                                     const std::shared_ptr<kit::ViewController>& baseViewCtl,
                                     const kit::Image& shareImage, const QString& title,
                                     const std::optional<QString>& taskId);
  static void gotoHome();

  // --- Stored sign-in name and password ---
  [[nodiscard]] static std::optional<QString> getPreLoginNameFromLocal();
  // Stores a name that is not empty.
  static void saveUserLoginNameToLocal(const QString& name);
  [[nodiscard]] static std::optional<QString> getPreLoginPwdFromLocal();
  // Stores the enciphered, trimmed password only while none is stored: a stored one is kept.
  static void saveUserLoginPwdToLocal(const QString& password);
  static void clearPwd();
  // The enciphered password (96 upper-case hex digits) of the text as it is.
  [[nodiscard]] static QString encryPwd(const QString& password);

  // --- The shared instance ---
  static ProjectUtil& sharedInstance();
  [[nodiscard]] quint64 backgroundTask() const { return backgroundTask_; }
  void setBackgroundTask(quint64 value) { backgroundTask_ = value; }

  ProjectUtil(const ProjectUtil&) = delete;
  ProjectUtil& operator=(const ProjectUtil&) = delete;

  // Made once by sharedInstance only.
  class PassKey {
    friend class ProjectUtil;
    PassKey() = default;
  };
  explicit ProjectUtil(PassKey) {}

private:
  quint64 backgroundTask_ = 0;
};
