#pragma once

#include <QString>
#include <QStringList>

namespace kit {

// The one table of which installed fonts stand in for the platform's named fonts ("Helvetica",
// "Avenir-Medium", "DBLCDTempBlack" ...): the family of the same kind (sans, serif, monospace),
// the weight and slant the name's style part asks for, with the Chinese face after it for the
// characters the first lacks. The LCD face has no installed twin: it maps onto a heavy
// monospace face and is marked as a segment display, which views may draw as segments.
class FontSubstitution {
public:
  enum class Kind { Sans, Serif, Monospace, SegmentDisplay };
  // The platform's weights, lightest first (Font::Weight has the same order).
  enum class Weight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

  struct Substitute {
    QStringList families;
    Kind kind = Kind::Sans;
    Weight weight = Weight::Regular;
    bool italic = false;
    // False for a name the table does not know (the system face stands in).
    bool known = false;
  };

  // "Family-Style" names, matched without case or spaces.
  [[nodiscard]] static Substitute lookup(const QString& name);
  // The installed families of a kind, the Chinese face last.
  [[nodiscard]] static QStringList familiesFor(Kind kind);
};

}  // namespace kit
