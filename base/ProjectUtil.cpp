/*
 * Implements the app's helper operations. The province and city lookups all walk the bundle list
 * that sharedPcDate parses once, using the first-match search in the anonymous namespace, and the
 * two text builders share one paragraph-style helper. The sign-in name and the enciphered password
 * go through the standard user defaults, and each change is followed by a synchronize. The
 * activity opener hands a web-page target to the shared Routing.
 */
#include "base/ProjectUtil.h"

#include <QVariantMap>

#include "base/Routing.h"
#include "core/service/EncrypteWrapper.h"
#include "core/util/CommonHelper.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"

namespace {

kit::ParagraphStyle spacedParagraph(double lineSpacing) {
  // The default style's alignment and line breaking, with the spacing; no first-line indent.
  kit::ParagraphStyle style;
  style.lineSpacing = lineSpacing;
  return style;
}

// The first entry of the list whose value under the key has the id's integer value; -1 when none.
long indexOfId(const QVariantList& entries, const QString& key, qint64 id) {
  // A linear scan, so with duplicate ids the earliest entry wins; values stored as text compare by
  // their integer value.
  for (long i = 0; i < long(entries.size()); ++i) {
    if (kit::text::integerValue(entries[i].toMap().value(key)) == id) return i;
  }
  return -1;
}

}  // namespace

// --- Province and city list ---

const QVariantList& ProjectUtil::sharedPcDate() {
  // A function-local static: the bundle is read and converted on the first call only, and every
  // later call returns the same list.
  static kit::NoDestructor<QVariantList> list(
      CommonHelper::getObjFromBundleWithName(kPcDataName, kPcDataType).toList());
  return *list;
}

void ProjectUtil::IndexOfPId(qint64 pId, long* pIndex, qint64 cId, long* cIndex) {
  IndexOfPIdIn(sharedPcDate(), pId, pIndex, cId, cIndex);
}

void ProjectUtil::IndexOfPIdIn(const QVariantList& provinces, qint64 pId, long* pIndex, qint64 cId, long* cIndex) {
  const long province = indexOfId(provinces, QStringLiteral("pid"), pId);
  // A province that is not found leaves both indexes untouched, so a city is never looked for in
  // other provinces.
  if (province < 0) return;
  if (pIndex) *pIndex = province;
  // Cities are searched only in the found province's "citys" list; either out-pointer may be null.
  const long city =
      indexOfId(provinces[province].toMap().value(QStringLiteral("citys")).toList(), QStringLiteral("cid"), cId);
  if (city >= 0 && cIndex) *cIndex = city;
}

QString ProjectUtil::stringDesWithPId(qint64 pId, qint64 cId) {
  QString provinceName;
  QString cityName;
  const QVariantList& provinces = sharedPcDate();
  const long province = indexOfId(provinces, QStringLiteral("pId"), pId);
  if (province >= 0) {
    const QVariantMap entry = provinces[province].toMap();
    provinceName = entry.value(QStringLiteral("pName")).toString();
    if (cId != 0) {
      const QVariantList cities = entry.value(QStringLiteral("citys")).toList();
      const long city = indexOfId(cities, QStringLiteral("cId"), cId);
      if (city >= 0) cityName = cities[city].toMap().value(QStringLiteral("cName")).toString();
    }
  }
  // Two spaces separate the names even when one is empty: a province "A" with no city gives "A  ",
  // and when nothing is found the result is just the two spaces.
  return QStringLiteral("%1  %2").arg(provinceName, cityName);
}

QString ProjectUtil::stringPriviceWithPId(qint64 pId) {
  const QVariantList& provinces = sharedPcDate();
  const long province = indexOfId(provinces, QStringLiteral("pId"), pId);
  return province < 0 ? QString() : provinces[province].toMap().value(QStringLiteral("pName")).toString();
}

// --- Text ---

kit::AttributedString ProjectUtil::getAttributeStringFrom(const QString& text, const kit::Font& font) {
  kit::TextAttributes attributes;
  attributes.font = font;
  attributes.paragraphStyle = spacedParagraph(3.0);
  return kit::AttributedString(text, attributes);
}

kit::TextAttributes ProjectUtil::getAttributeDicWithFont(const kit::Font& font) {
  kit::TextAttributes attributes;
  attributes.font = font;
  attributes.paragraphStyle = spacedParagraph(4.0);
  return attributes;
}

// --- Images ---

void ProjectUtil::loadImg(const kit::Image& image, kit::ImageView& imageView, kit::Size maxSize) {
  // The centre is read before the bounds change and set again after, so the view grows or shrinks
  // around its old centre rather than its origin.
  const kit::Point center = imageView.center();
  imageView.setImage(image);
  imageView.setBounds(kit::Rect(kit::Point(0, 0), CommonHelper::fitSize(image.size(), maxSize)));
  imageView.setCenter(center);
}

kit::Image ProjectUtil::placeHolderImageOfSize(kit::Size size) {
  kit::ImageContext bitmap(size, false, kit::Screen::main().scale());
  kit::DrawingContext& context = bitmap.context();
  context.fillRect(kit::Rect(kit::Point(0, 0), size), kit::Color::fromRGBA(0.926, 0.9, 0.812, 1.0));
  const kit::Image banner = kit::Image::named(QStringLiteral("dui_banner"));
  // When the banner is missing, the bitmap holds only the fill.
  if (!banner.isNull()) {
    const kit::Size own = banner.size();
    // The banner is centred by halving the size difference: a 320 by 160 bitmap and a 100 by 40
    // banner put its origin at (110, 60), and a banner larger than the bitmap gets negative
    // offsets.
    context.drawImage(banner, kit::Point((size.width - own.width) / 2, (size.height - own.height) / 2));
  }
  return bitmap.image();
}

// --- Navigation ---

void ProjectUtil::gotoActivity(const QString& url, const std::shared_ptr<kit::NavigationController>& navigation) {
  Routing::Params params;
  params.urlString = url;
  // The web page's enablePanGesture stays unset, so the screen's default applies. A null
  // navigation controller, or a web page with no registered screen, is logged by Routing and
  // nothing is pushed.
  Routing::sharedInstance().push(navigation, Routing::Target{Routing::Route::WebPage, params}, true);
}

void ProjectUtil::jumpFromAdViewWithType(qint64 type, const QString& openUrl, qint64 clientRedirectType, qint64 objId,
                                         const std::shared_ptr<kit::ViewController>& baseViewCtl,
                                         const kit::Image& shareImage, const QString& title) {
  // Forwards with no task id, so both forms share the same body.
  jumpFromAdViewWithType(type, openUrl, clientRedirectType, objId, baseViewCtl, shareImage, title, std::nullopt);
}

void ProjectUtil::jumpFromAdViewWithType(qint64, const QString&, qint64, qint64,
                                         const std::shared_ptr<kit::ViewController>&, const kit::Image&, const QString&,
                                         const std::optional<QString>&) {}

void ProjectUtil::gotoHome() {}

// --- Stored sign-in name and password ---

std::optional<QString> ProjectUtil::getPreLoginNameFromLocal() {
  return CommonHelper::stringFromUserDefaultsWithKey(kLoginNameKey);
}

void ProjectUtil::saveUserLoginNameToLocal(const QString& name) {
  if (CommonHelper::stringIsEmpty(name)) return;
  kit::UserDefaults::standard().setObject(name, kLoginNameKey);
  kit::UserDefaults::standard().synchronize();
}

std::optional<QString> ProjectUtil::getPreLoginPwdFromLocal() {
  const QVariant value = kit::UserDefaults::standard().objectForKey(kLoginPwdKey);
  // An absent or null entry means no password; any other stored value is converted with toString.
  if (!value.isValid() || value.isNull()) return std::nullopt;
  return value.toString();
}

void ProjectUtil::saveUserLoginPwdToLocal(const QString& password) {
  if (CommonHelper::stringIsEmpty(password)) return;
  const std::optional<QString> stored = getPreLoginPwdFromLocal();
  // Only a stored empty string counts as no password here, so it gets replaced. The password is
  // trimmed before it is enciphered, whereas encryPwd takes its input as it is.
  if (stored && !stored->isEmpty()) return;
  kit::UserDefaults::standard().setObject(encryPwd(CommonHelper::trimString(password)), kLoginPwdKey);
  kit::UserDefaults::standard().synchronize();
}

void ProjectUtil::clearPwd() {
  const std::optional<QString> stored = getPreLoginPwdFromLocal();
  // When nothing or an empty value is stored, nothing is removed and synchronize is not called.
  if (!stored || stored->isEmpty()) return;
  kit::UserDefaults::standard().removeObjectForKey(kLoginPwdKey);
  kit::UserDefaults::standard().synchronize();
}

QString ProjectUtil::encryPwd(const QString& password) {
  return EncrypteWrapper::sharedInstance().encryptPassword(password);
}

// --- The shared instance ---

ProjectUtil& ProjectUtil::sharedInstance() {
  // PassKey can only be made inside ProjectUtil, so this first-call static is the one instance.
  static kit::NoDestructor<ProjectUtil> instance(PassKey{});
  return *instance;
}
