#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kit {
class View;
}

// The bulleted tips of the package, order and exchange details: rows of a 5 x 5 bullet and a
// grey multi-line label whose height is a whole number of 16-point rows, one under the other.
namespace BulletedTips {

inline constexpr long kTag = 100;
inline constexpr int kRowHeight = 16;

// Where a screen puts its rows: the bullet's left edge, the label's left edge and width.
struct Geometry {
  double bulletX = 16;
  double labelX = 33;
  double labelWidth = 0;
};

// The tips of a server text joined by "##": none when the text is empty or its first part is
// empty (blank), else every part that is not blank, in order.
[[nodiscard]] QStringList partsOfServerText(const QString& text);

// Adds a bullet and a label (tag 100 both) for each tip to the view, the first at `top`, each
// next one 5 points below the label before; answers where a following row would start (the
// last label's bottom + 5), or `top` when there are no tips.
double addTips(kit::View& contentView, const QStringList& tips, double top, const Geometry& geometry);

}  // namespace BulletedTips
