#pragma once

#include <QFont>
#include <QString>

#include <memory>
#include <mutex>

class QPaintDevice;

namespace kit {

// A typeface at a size in points. The platform's font names map onto the installed families by
// the substitution table (FontSubstitution): the system font is "DejaVu Sans" with "WenQuanYi
// Micro Hei" for Chinese; named fonts keep their weight and slant ("HelveticaNeue-Thin",
// "Avenir-Medium", "Courier-Bold" ...).
class Font {
public:
  enum class Weight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

  // The system font at 17 points.
  Font();

  static Font systemFont(double size);
  static Font boldSystemFont(double size);
  static Font italicSystemFont(double size);
  static Font systemFont(double size, Weight weight);
  // A font by the platform's name; an unknown name gives the system font of that size (logged
  // once), so text is never lost.
  static Font named(const QString& name, double size);
  // True when the name maps onto an installed family (not the fallback).
  static bool isKnownName(const QString& name);

  [[nodiscard]] const QString& fontName() const { return d_->name; }
  [[nodiscard]] QString familyName() const;
  [[nodiscard]] double pointSize() const { return d_->size; }
  [[nodiscard]] Weight weight() const { return d_->weight; }
  [[nodiscard]] bool isItalic() const { return d_->italic; }
  [[nodiscard]] Font withSize(double size) const;
  // A face of segment displays ("DBLCDTempBlack"): text in it may be drawn as segments
  // (SegmentDisplay); measured, it is a heavy monospace face.
  [[nodiscard]] bool isSegmentDisplay() const { return d_->segmentDisplay; }

  // Metrics in points. The descender is negative, as on the platform.
  [[nodiscard]] double ascender() const;
  [[nodiscard]] double descender() const;
  [[nodiscard]] double leading() const;
  [[nodiscard]] double lineHeight() const;
  [[nodiscard]] double capHeight() const;
  [[nodiscard]] double xHeight() const;

  // The Qt font at this size for layout on layoutDevice() (one point per unit).
  [[nodiscard]] const QFont& qfont() const { return d_->qfont; }
  // A paint device of 72 dots per inch: text laid out on it measures in points.
  static QPaintDevice* layoutDevice();

  friend bool operator==(const Font& a, const Font& b) {
    return a.d_ == b.d_ ||
           (a.d_->name == b.d_->name && a.d_->size == b.d_->size && a.d_->weight == b.d_->weight &&
            a.d_->italic == b.d_->italic && a.d_->segmentDisplay == b.d_->segmentDisplay && a.d_->qfont == b.d_->qfont);
  }
  friend bool operator!=(const Font& a, const Font& b) { return !(a == b); }

private:
  struct Data {
    QString name;
    double size = 17;
    Weight weight = Weight::Regular;
    bool italic = false;
    bool segmentDisplay = false;
    QFont qfont;
    // Metrics, measured when first asked for: measuring loads the font, and many fonts made
    // while screens are built are never drawn or measured.
    struct Metrics {
      double ascender = 0, descender = 0, leading = 0, capHeight = 0, xHeight = 0;
    };
    // A copy of the data starts unmeasured and measures again when asked.
    struct Measured {
      Measured() = default;
      Measured(const Measured&) {}
      Measured& operator=(const Measured&) { return *this; }
      std::once_flag once;
      Metrics metrics;
    };
    mutable Measured measured;
  };
  [[nodiscard]] const Data::Metrics& metrics() const;
  explicit Font(std::shared_ptr<const Data> data) : d_(std::move(data)) {}
  static Font make(const QString& name, const QStringList& families, double size, Weight weight, bool italic);
  std::shared_ptr<const Data> d_;
};

}  // namespace kit
