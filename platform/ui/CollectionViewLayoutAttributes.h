#pragma once

#include <QString>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"

namespace kit {

// The kinds of supplementary views a flow layout places.
inline const QString CollectionElementKindSectionHeader = QStringLiteral("CollectionElementKindSectionHeader");
inline const QString CollectionElementKindSectionFooter = QStringLiteral("CollectionElementKindSectionFooter");

// Where a layout puts one element of a collection view (a cell, a supplementary view such as a
// section header, or a decoration) and how it looks there.
struct CollectionViewLayoutAttributes {
  enum class Category { Cell, SupplementaryView, DecorationView };

  Category representedElementCategory = Category::Cell;
  // The kind of a supplementary or decoration view; empty for cells.
  QString representedElementKind;
  IndexPath indexPath;
  Rect frame;
  double alpha = 1;
  bool hidden = false;
  int zIndex = 0;
  AffineTransform transform;

  static CollectionViewLayoutAttributes forCell(const IndexPath& indexPath) {
    CollectionViewLayoutAttributes a;
    a.indexPath = indexPath;
    return a;
  }
  static CollectionViewLayoutAttributes forSupplementaryView(const QString& kind, const IndexPath& indexPath) {
    CollectionViewLayoutAttributes a;
    a.representedElementCategory = Category::SupplementaryView;
    a.representedElementKind = kind;
    a.indexPath = indexPath;
    return a;
  }
  static CollectionViewLayoutAttributes forDecorationView(const QString& kind, const IndexPath& indexPath) {
    CollectionViewLayoutAttributes a;
    a.representedElementCategory = Category::DecorationView;
    a.representedElementKind = kind;
    a.indexPath = indexPath;
    return a;
  }

  [[nodiscard]] Point center() const { return frame.center(); }
  [[nodiscard]] Size size() const { return frame.size; }
};

}  // namespace kit
