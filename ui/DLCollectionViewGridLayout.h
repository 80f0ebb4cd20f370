#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/CollectionViewLayoutAttributes.h"

// A collection-view layout of equal cells in a grid: a fixed number of cells per row, widths
// shared out of the collection view's width, a height the user computes from the width, an
// optional header above and footer below. Frames are computed once per pass and the queries
// only filter or index them. Section 0 only. Main thread.
class DLCollectionViewGridLayout : public kit::CollectionViewLayout {
public:
  using CellHeight = std::function<double(double cellWidth)>;

  void prepareLayout() override;
  [[nodiscard]] kit::Size collectionViewContentSize() const override { return contentSize_; }
  [[nodiscard]] std::vector<kit::CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
      const kit::Rect& rect) const override;
  [[nodiscard]] std::optional<kit::CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const kit::IndexPath& indexPath) const override;
  [[nodiscard]] std::optional<kit::CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
      const QString& kind, const kit::IndexPath& indexPath) const override;
  [[nodiscard]] std::optional<kit::CollectionViewLayoutAttributes> layoutAttributesForDecorationViewOfKind(
      const QString& kind, const kit::IndexPath& indexPath) const override {
    return std::nullopt;
  }

  [[nodiscard]] long numberOfCellsPerRow() const { return numberOfCellsPerRow_; }
  void setNumberOfCellsPerRow(long cells) { numberOfCellsPerRow_ = cells; }
  [[nodiscard]] const CellHeight& calcCellHeight() const { return calcCellHeight_; }
  void setCalcCellHeight(CellHeight block) { calcCellHeight_ = std::move(block); }
  [[nodiscard]] kit::Size headerSize() const { return headerSize_; }
  void setHeaderSize(kit::Size size) { headerSize_ = size; }
  // Width: left and right margin; height: gap between header and grid and grid and footer.
  [[nodiscard]] kit::Size marginSize() const { return marginSize_; }
  void setMarginSize(kit::Size size) { marginSize_ = size; }
  // Width: gap between the cells of a row; height: gap between rows.
  [[nodiscard]] kit::Size paddingSize() const { return paddingSize_; }
  void setPaddingSize(kit::Size size) { paddingSize_ = size; }
  [[nodiscard]] kit::Size footerSize() const { return footerSize_; }
  void setFooterSize(kit::Size size) { footerSize_ = size; }

  // Every attribute of the last pass: the cells in item order, then the header and footer shown.
  [[nodiscard]] const std::vector<kit::CollectionViewLayoutAttributes>& layoutAttribArray() const {
    return layoutAttribArray_;
  }

private:
  std::vector<kit::CollectionViewLayoutAttributes> layoutAttribArray_;
  kit::CollectionViewLayoutAttributes headerAttrib_;
  kit::CollectionViewLayoutAttributes footerAttrib_;
  kit::Size contentSize_;
  long numberOfCellsPerRow_ = 1;
  CellHeight calcCellHeight_;
  kit::Size headerSize_;
  kit::Size marginSize_;
  kit::Size paddingSize_;
  kit::Size footerSize_;
};
