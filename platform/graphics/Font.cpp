#include "platform/graphics/Font.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QSet>

#include <cmath>
#include <mutex>

#include "platform/foundation/Log.h"

namespace kit {

namespace {

const QString kSansFamily = QStringLiteral("DejaVu Sans");
const QString kMonoFamily = QStringLiteral("DejaVu Sans Mono");
const QString kSerifFamily = QStringLiteral("DejaVu Serif");
const QString kCjkFamily = QStringLiteral("WenQuanYi Micro Hei");

// Layout happens on a device of 72 dots per inch, so one unit is one point whatever the screen.
class PointDevice final : public QPaintDevice {
public:
  QPaintEngine* paintEngine() const override { return nullptr; }

protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
      case PdmHeight: return 10000;
      case PdmWidthMM:
      case PdmHeightMM: return int(10000 * 25.4 / 72);
      case PdmNumColors: return INT_MAX;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 72;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
      default: return 0;
    }
  }
};

QFont::Weight qtWeight(Font::Weight w) {
  switch (w) {
    case Font::Weight::UltraLight: return QFont::Thin;
    case Font::Weight::Thin: return QFont::ExtraLight;
    case Font::Weight::Light: return QFont::Light;
    case Font::Weight::Regular: return QFont::Normal;
    case Font::Weight::Medium: return QFont::Medium;
    case Font::Weight::Semibold: return QFont::DemiBold;
    case Font::Weight::Bold: return QFont::Bold;
    case Font::Weight::Heavy: return QFont::ExtraBold;
    case Font::Weight::Black: return QFont::Black;
  }
  return QFont::Normal;
}

struct NameMapping {
  QStringList families;
  Font::Weight weight = Font::Weight::Regular;
  bool italic = false;
  bool known = false;
};

// "Family-Style" names of the platform onto our families, weights and slants.
NameMapping mapName(const QString& name) {
  NameMapping m;
  const QString lower = name.toLower();
  const int dash = lower.indexOf(QLatin1Char('-'));
  QString family = dash < 0 ? lower : lower.left(dash);
  family.remove(QLatin1Char(' '));
  const QString style = dash < 0 ? QString() : lower.mid(dash + 1);

  static const QSet<QString> sans = {QStringLiteral("helvetica"),      QStringLiteral("helveticaneue"),
                                     QStringLiteral("arial"),          QStringLiteral("arialmt"),
                                     QStringLiteral("avenir"),         QStringLiteral("avenirnext"),
                                     QStringLiteral("pingfangsc"),     QStringLiteral("pingfangtc"),
                                     QStringLiteral("stheitisc"),      QStringLiteral("stheititc"),
                                     QStringLiteral("heitisc"),        QStringLiteral("heititc"),
                                     QStringLiteral("hiraginosansgb"), QStringLiteral(".sfui"),
                                     QStringLiteral(".sfuitext"),      QStringLiteral(".sfuidisplay"),
                                     QStringLiteral("verdana"),        QStringLiteral("trebuchetms"),
                                     QStringLiteral("dejavusans"),     QStringLiteral("wenquanyimicrohei"),
                                     QStringLiteral("system")};
  static const QSet<QString> mono = {QStringLiteral("courier"),        QStringLiteral("couriernew"),
                                     QStringLiteral("couriernewpsmt"), QStringLiteral("menlo"),
                                     QStringLiteral("dejavusansmono"), QStringLiteral("dblcdtempblack")};
  static const QSet<QString> serif = {QStringLiteral("times"), QStringLiteral("timesnewroman"),
                                      QStringLiteral("timesnewromanpsmt"), QStringLiteral("georgia"),
                                      QStringLiteral("dejavuserif")};
  if (sans.contains(family)) {
    m.families = {kSansFamily, kCjkFamily};
    m.known = true;
  } else if (mono.contains(family)) {
    m.families = {kMonoFamily, kCjkFamily};
    m.known = true;
    // The LCD face is a heavy display face.
    if (family == QLatin1String("dblcdtempblack")) m.weight = Font::Weight::Bold;
  } else if (serif.contains(family)) {
    m.families = {kSerifFamily, kCjkFamily};
    m.known = true;
  } else {
    m.families = {kSansFamily, kCjkFamily};
  }
  if (style.contains(QLatin1String("ultralight")))
    m.weight = Font::Weight::UltraLight;
  else if (style.contains(QLatin1String("thin")))
    m.weight = Font::Weight::Thin;
  else if (style.contains(QLatin1String("light")))
    m.weight = Font::Weight::Light;
  else if (style.contains(QLatin1String("medium")))
    m.weight = Font::Weight::Medium;
  else if (style.contains(QLatin1String("demibold")) || style.contains(QLatin1String("semibold")))
    m.weight = Font::Weight::Semibold;
  else if (style.contains(QLatin1String("heavy")))
    m.weight = Font::Weight::Heavy;
  else if (style.contains(QLatin1String("black")))
    m.weight = Font::Weight::Black;
  else if (style.contains(QLatin1String("bold")))
    m.weight = Font::Weight::Bold;
  if (style.contains(QLatin1String("italic")) || style.contains(QLatin1String("oblique"))) m.italic = true;
  return m;
}

std::mutex& warnMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

QPaintDevice* Font::layoutDevice() {
  static PointDevice device;
  return &device;
}

Font Font::make(const QString& name, const QStringList& families, double size, Weight weight, bool italic) {
  auto data = std::make_shared<Data>();
  data->name = name;
  data->size = (std::isfinite(size) && size > 0) ? size : 17;
  data->weight = weight;
  data->italic = italic;
  QFont qfont;
  qfont.setFamilies(families);
  qfont.setPointSizeF(data->size);
  qfont.setWeight(qtWeight(weight));
  qfont.setItalic(italic);
  // Unhinted outlines measure the same at every scale, so layout in points matches the pixels.
  qfont.setHintingPreference(QFont::PreferNoHinting);
  qfont.setStyleStrategy(QFont::PreferAntialias);
  data->qfont = QFont(qfont, layoutDevice());
  const QFontMetricsF metrics(data->qfont, layoutDevice());
  data->ascender = metrics.ascent();
  data->descender = -metrics.descent();
  data->leading = metrics.leading();
  data->capHeight = metrics.capHeight();
  data->xHeight = metrics.xHeight();
  return Font(std::shared_ptr<const Data>(std::move(data)));
}

Font::Font() : d_(systemFont(17).d_) {}

Font Font::systemFont(double size) { return systemFont(size, Weight::Regular); }

Font Font::boldSystemFont(double size) { return systemFont(size, Weight::Bold); }

Font Font::italicSystemFont(double size) {
  return make(QStringLiteral(".SFUIText-Italic"), {kSansFamily, kCjkFamily}, size, Weight::Regular, true);
}

Font Font::systemFont(double size, Weight weight) {
  // Cached: screens ask for the same few system fonts over and over.
  static std::mutex mutex;
  static QHash<QPair<double, int>, Font> cache;
  std::lock_guard lock(mutex);
  const auto key = qMakePair(size, int(weight));
  auto it = cache.constFind(key);
  if (it != cache.constEnd()) return *it;
  const QString name = weight == Weight::Bold ? QStringLiteral(".SFUIText-Bold") : QStringLiteral(".SFUIText");
  Font font = make(name, {kSansFamily, kCjkFamily}, size, weight, false);
  cache.insert(key, font);
  return font;
}

Font Font::named(const QString& name, double size) {
  const NameMapping m = mapName(name);
  if (!m.known) {
    std::lock_guard lock(warnMutex());
    static QSet<QString> reported;
    if (!reported.contains(name)) {
      reported.insert(name);
      log(QStringLiteral("font not installed, using the system font: %1").arg(name));
    }
  }
  return make(name, m.families, size, m.weight, m.italic);
}

bool Font::isKnownName(const QString& name) { return mapName(name).known; }

QString Font::familyName() const {
  const QStringList families = d_->qfont.families();
  return families.isEmpty() ? d_->qfont.family() : families.first();
}

Font Font::withSize(double size) const { return make(d_->name, d_->qfont.families(), size, d_->weight, d_->italic); }

double Font::ascender() const { return d_->ascender; }
double Font::descender() const { return d_->descender; }
double Font::leading() const { return d_->leading; }
double Font::lineHeight() const { return d_->ascender - d_->descender + d_->leading; }
double Font::capHeight() const { return d_->capHeight; }
double Font::xHeight() const { return d_->xHeight; }

}  // namespace kit
