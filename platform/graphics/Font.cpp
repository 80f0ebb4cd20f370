/*
 * Builds Font values whose shared, read-only Data holds a QFont tied to a 72-dpi paint device, so
 * sizes and metrics come out in points. make is the one path that fills Data: it replaces a bad
 * size, maps the weight onto Qt's scale and turns hinting off. systemFont caches its results under
 * a mutex, named resolves a name through FontSubstitution and logs each unknown name once, and
 * withSize rebuilds from the stored families. Metrics are measured on first use, once per Data,
 * and copies of a Font share that measurement.
 */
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
#include "platform/graphics/FontSubstitution.h"

namespace kit {

namespace {

// Layout happens on a device of 72 dots per inch, so one unit is one point whatever the screen.
class PointDevice final : public QPaintDevice {
public:
  QPaintEngine* paintEngine() const override { return nullptr; }

protected:
  // The device is 10000 units square at 72 dpi; its millimetre size follows from that, 10000 *
  // 25.4 / 72 = 3527.7, truncated to 3527.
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
      // Metrics not listed here report 0.
      default: return 0;
    }
  }
};

// The names shift by one step between the two scales: UltraLight becomes QFont::Thin and Thin
// becomes QFont::ExtraLight. The final return is reached only by a value outside the enum.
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

// Guards the set of reported unknown names in named, which may be reached from several threads.
std::mutex& warnMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

QPaintDevice* Font::layoutDevice() {
  // Built on first call and shared by every font and every metrics query.
  static PointDevice device;
  return &device;
}

Font Font::make(const QString& name, const QStringList& families, double size, Weight weight, bool italic) {
  auto data = std::make_shared<Data>();
  data->name = name;
  // A NaN, infinite, zero or negative size becomes 17; for example -3 gives a 17-point font.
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
  // Binding the QFont to the layout device makes its point size resolve at 72 dpi, so one point is
  // one layout unit.
  data->qfont = QFont(qfont, layoutDevice());
  return Font(std::shared_ptr<const Data>(std::move(data)));
}

// Shares the Data of the cached 17-point regular system font, so default fonts compare equal by
// pointer.
Font::Font() : d_(systemFont(17).d_) {}

Font Font::systemFont(double size) { return systemFont(size, Weight::Regular); }

Font Font::boldSystemFont(double size) { return systemFont(size, Weight::Bold); }

// Not cached: each call builds new Data and measures it again when asked.
Font Font::italicSystemFont(double size) {
  return make(QStringLiteral(".SFUIText-Italic"), FontSubstitution::familiesFor(FontSubstitution::Kind::Sans), size,
              Weight::Regular, true);
}

Font Font::systemFont(double size, Weight weight) {
  // Cached: screens ask for the same few system fonts over and over.
  static std::mutex mutex;
  // Fonts handed out from the cache share their Data, so metrics measured once serve every copy.
  static QHash<QPair<double, int>, Font> cache;
  std::lock_guard lock(mutex);
  const auto key = qMakePair(size, int(weight));
  auto it = cache.constFind(key);
  if (it != cache.constEnd()) return *it;
  // Only Bold gets a distinct name; other weights keep ".SFUIText" while their QFont weight
  // differs.
  const QString name = weight == Weight::Bold ? QStringLiteral(".SFUIText-Bold") : QStringLiteral(".SFUIText");
  Font font = make(name, FontSubstitution::familiesFor(FontSubstitution::Kind::Sans), size, weight, false);
  cache.insert(key, font);
  return font;
}

Font Font::named(const QString& name, double size) {
  const FontSubstitution::Substitute m = FontSubstitution::lookup(name);
  // An unknown name still gets the sans families from lookup, so its text falls back to the system
  // face. Each distinct name is logged once, and the set of reported names only grows.
  if (!m.known) {
    std::lock_guard lock(warnMutex());
    static QSet<QString> reported;
    if (!reported.contains(name)) {
      reported.insert(name);
      log(QStringLiteral("font not installed, using the system font: %1").arg(name));
    }
  }
  // The cast relies on FontSubstitution::Weight listing its weights in the same order as
  // Font::Weight.
  Font font = make(name, m.families, size, Weight(int(m.weight)), m.italic);
  if (m.kind == FontSubstitution::Kind::SegmentDisplay) {
    // Data is held as const, so the flag is set on a copy; Measured's copy constructor gives the
    // copy a fresh once_flag and zeroed metrics.
    auto data = std::make_shared<Data>(*font.d_);
    data->segmentDisplay = true;
    font.d_ = std::move(data);
  }
  return font;
}

bool Font::isKnownName(const QString& name) { return FontSubstitution::lookup(name).known; }

QString Font::familyName() const {
  const QStringList families = d_->qfont.families();
  // Falls back to family() when the QFont holds no family list.
  return families.isEmpty() ? d_->qfont.family() : families.first();
}

Font Font::withSize(double size) const {
  // Reuses the resolved families rather than looking the name up again, and carries the
  // segment-display flag over.
  Font font = make(d_->name, d_->qfont.families(), size, d_->weight, d_->italic);
  if (d_->segmentDisplay) {
    auto data = std::make_shared<Data>(*font.d_);
    data->segmentDisplay = true;
    font.d_ = std::move(data);
  }
  return font;
}

const Font::Data::Metrics& Font::metrics() const {
  // call_once makes concurrent first callers measure only once; writing through a const Data works
  // because measured is mutable.
  std::call_once(d_->measured.once, [this] {
    const QFontMetricsF measure(d_->qfont, layoutDevice());
    Data::Metrics& metrics = d_->measured.metrics;
    metrics.ascender = measure.ascent();
    // Qt's descent is positive, so a descent of 4 is stored as -4.
    metrics.descender = -measure.descent();
    metrics.leading = measure.leading();
    metrics.capHeight = measure.capHeight();
    metrics.xHeight = measure.xHeight();
  });
  return d_->measured.metrics;
}

double Font::ascender() const { return metrics().ascender; }
double Font::descender() const { return metrics().descender; }
double Font::leading() const { return metrics().leading; }
// With ascender 15, descender -4 and leading 1, the line height is 15 + 4 + 1 = 20.
double Font::lineHeight() const { return metrics().ascender - metrics().descender + metrics().leading; }
double Font::capHeight() const { return metrics().capHeight; }
double Font::xHeight() const { return metrics().xHeight; }

}  // namespace kit
