/*
 * Computes every frame at once in prepareLayout and caches it, so the lookup methods only read the
 * cache. prepareLayout walks the sections in order, keeping one running position `pos` along the
 * scrolling axis. For each section it adds the header, the start inset, the item lines, the end
 * inset and the footer. The Axes helper lets one piece of code serve both scroll directions by
 * naming lengths "main" and "cross". Each setter stores its value and calls invalidateLayout, so
 * the change shows after the next prepareLayout.
 */
#include "platform/ui/FlowLayout.h"

#include <algorithm>

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDelegate.h"

namespace kit {

namespace {

// Lengths along the scrolling axis ("main") and across it ("cross").
struct Axes {
  // When true, "main" is height and y; when false it is width and x. rect takes the cross
  // coordinate first, so horizontally rect(5, 100, 40, 60) becomes Rect(100, 5, 60, 40).
  bool vertical;
  [[nodiscard]] double main(Size s) const { return vertical ? s.height : s.width; }
  [[nodiscard]] double cross(Size s) const { return vertical ? s.width : s.height; }
  [[nodiscard]] Rect rect(double crossPos, double mainPos, double crossLen, double mainLen) const {
    return vertical ? Rect(crossPos, mainPos, crossLen, mainLen) : Rect(mainPos, crossPos, mainLen, crossLen);
  }
  [[nodiscard]] double insetMainStart(const EdgeInsets& e) const { return vertical ? e.top : e.left; }
  [[nodiscard]] double insetMainEnd(const EdgeInsets& e) const { return vertical ? e.bottom : e.right; }
  [[nodiscard]] double insetCrossStart(const EdgeInsets& e) const { return vertical ? e.left : e.top; }
  [[nodiscard]] double insetCrossEnd(const EdgeInsets& e) const { return vertical ? e.right : e.bottom; }
};

}  // namespace

void FlowLayout::setItemSize(Size size) {
  itemSize_ = size;
  invalidateLayout();
}

void FlowLayout::setMinimumLineSpacing(double spacing) {
  lineSpacing_ = spacing;
  invalidateLayout();
}

void FlowLayout::setMinimumInteritemSpacing(double spacing) {
  interitemSpacing_ = spacing;
  invalidateLayout();
}

void FlowLayout::setSectionInset(const EdgeInsets& inset) {
  sectionInset_ = inset;
  invalidateLayout();
}

void FlowLayout::setScrollDirection(ScrollDirection direction) {
  direction_ = direction;
  invalidateLayout();
}

void FlowLayout::setHeaderReferenceSize(Size size) {
  headerSize_ = size;
  invalidateLayout();
}

void FlowLayout::setFooterReferenceSize(Size size) {
  footerSize_ = size;
  invalidateLayout();
}

void FlowLayout::prepareLayout() {
  items_.clear();
  headers_.clear();
  footers_.clear();
  contentSize_ = Size();
  CollectionView* cv = collectionView();
  // Without a collection view the caches stay empty and the content size is zero.
  if (!cv) return;
  const Axes ax{direction_ == ScrollDirection::Vertical};
  const auto delegate = cv->collectionDelegate();
  const Size bounds = cv->bounds().size;
  const double crossExtent = ax.cross(bounds);
  double pos = 0;
  const long sections = cv->numberOfSections();
  for (long s = 0; s < sections; ++s) {
    EdgeInsets inset = sectionInset_;
    double lineSpacing = lineSpacing_;
    double interSpacing = interitemSpacing_;
    Size header = headerSize_;
    Size footer = footerSize_;
    if (delegate) {
      // A delegate answer of nullopt falls back to the layout-wide value, one property at a time.
      inset = delegate->insetForSection(*cv, *this, s).value_or(inset);
      lineSpacing = delegate->minimumLineSpacingForSection(*cv, *this, s).value_or(lineSpacing);
      interSpacing = delegate->minimumInteritemSpacingForSection(*cv, *this, s).value_or(interSpacing);
      header = delegate->referenceSizeForHeader(*cv, *this, s).value_or(header);
      footer = delegate->referenceSizeForFooter(*cv, *this, s).value_or(footer);
    }

    auto headerAttrs =
        CollectionViewLayoutAttributes::forSupplementaryView(CollectionElementKindSectionHeader, IndexPath(s, 0));
    headerAttrs.frame = ax.rect(0, pos, crossExtent, ax.main(header));
    headers_.push_back(headerAttrs);
    // The header spans the whole cross extent, ignoring the insets; the start inset only comes
    // after it.
    pos += ax.main(header) + ax.insetMainStart(inset);

    // Items, line by line.
    const long count = cv->numberOfItems(s);
    // A negative item count is treated as zero. Each item takes the delegate's size if given,
    // otherwise itemSize_.
    std::vector<Size> sizes(size_t(std::max(0L, count)), itemSize_);
    if (delegate) {
      for (long i = 0; i < count; ++i)
        sizes[size_t(i)] = delegate->sizeForItem(*cv, *this, IndexPath(s, i)).value_or(itemSize_);
    }
    const double lineStart = ax.insetCrossStart(inset);
    // The room for a line is the cross extent less both cross insets.
    const double available = crossExtent - ax.insetCrossStart(inset) - ax.insetCrossEnd(inset);
    std::vector<CollectionViewLayoutAttributes> sectionItems;
    sectionItems.reserve(sizes.size());
    size_t first = 0;
    while (first < sizes.size()) {
      // Take items while they fit with the minimum spacing (a line always takes one).
      size_t last = first;
      double used = ax.cross(sizes[first]);
      // A line always holds its first item, even one wider than the room. The 1e-9 tolerance keeps
      // an exactly fitting item from being pushed to the next line by rounding. Example: with room
      // 300, items 80 wide and spacing 10, three items fit (260) and a fourth would need 350.
      while (last + 1 < sizes.size() && used + interSpacing + ax.cross(sizes[last + 1]) <= available + 1e-9) {
        ++last;
        used += interSpacing + ax.cross(sizes[last]);
      }
      const size_t n = last - first + 1;
      const bool finalLine = last + 1 == sizes.size();
      double lineLength = 0;
      double itemsCross = 0;
      for (size_t i = first; i <= last; ++i) {
        lineLength = std::max(lineLength, ax.main(sizes[i]));
        itemsCross += ax.cross(sizes[i]);
      }
      // Every line is spread to fill its width; an item alone on its line stands in the middle.
      const double gap = n > 1 ? (available - itemsCross) / double(n - 1) : interSpacing;
      // In the example the spare 60 splits into two gaps of 30, putting items at lineStart, +110
      // and +220; since the items fit with the minimum spacing, gap is never less than it. A lone
      // 80-wide item starts at lineStart + 110; one wider than the room starts at lineStart.
      double c = n > 1 ? lineStart : lineStart + std::max(0.0, (available - itemsCross) / 2);
      for (size_t i = first; i <= last; ++i) {
        auto a = CollectionViewLayoutAttributes::forCell(IndexPath(s, long(i)));
        // Along the main axis each item is centred in the line, which is as long as its longest
        // item: a 40 item on a 60 line sits 10 in.
        a.frame = ax.rect(c, pos + (lineLength - ax.main(sizes[i])) / 2, ax.cross(sizes[i]), ax.main(sizes[i]));
        sectionItems.push_back(a);
        c += ax.cross(sizes[i]) + gap;
      }
      // No line spacing follows the last line; the end inset is added next instead.
      pos += lineLength + (finalLine ? 0 : lineSpacing);
      first = last + 1;
    }
    items_.push_back(std::move(sectionItems));
    pos += ax.insetMainEnd(inset);

    auto footerAttrs =
        CollectionViewLayoutAttributes::forSupplementaryView(CollectionElementKindSectionFooter, IndexPath(s, 0));
    footerAttrs.frame = ax.rect(0, pos, crossExtent, ax.main(footer));
    footers_.push_back(footerAttrs);
    pos += ax.main(footer);
  }
  // The content matches the bounds across the scrolling axis and runs the accumulated length along
  // it.
  contentSize_ = ax.vertical ? Size(crossExtent, pos) : Size(pos, crossExtent);
}

std::vector<CollectionViewLayoutAttributes> FlowLayout::layoutAttributesForElementsInRect(const Rect& rect) const {
  std::vector<CollectionViewLayoutAttributes> result;
  auto take = [&](const CollectionViewLayoutAttributes& a) {
    // Elements with zero width or height, such as headers and footers left at the default empty
    // size, are never returned.
    if (a.frame.width() > 0 && a.frame.height() > 0 && a.frame.intersects(rect) &&
        !a.frame.intersection(rect).isEmpty()) {
      result.push_back(a);
    }
  };
  // prepareLayout pushes one header, item list and footer per section, so the three caches have
  // the same length.
  for (size_t s = 0; s < items_.size(); ++s) {
    take(headers_[s]);
    for (const auto& a : items_[s]) take(a);
    take(footers_[s]);
  }
  return result;
}

std::optional<CollectionViewLayoutAttributes> FlowLayout::layoutAttributesForItemAtIndexPath(
    const IndexPath& ip) const {
  // Index paths outside the cache, including any asked for before prepareLayout, give nullopt.
  if (ip.section < 0 || ip.section >= long(items_.size())) return std::nullopt;
  const auto& section = items_[size_t(ip.section)];
  if (ip.item() < 0 || ip.item() >= long(section.size())) return std::nullopt;
  return section[size_t(ip.item())];
}

std::optional<CollectionViewLayoutAttributes> FlowLayout::layoutAttributesForSupplementaryViewOfKind(
    const QString& kind, const IndexPath& ip) const {
  const std::vector<CollectionViewLayoutAttributes>* list = nullptr;
  if (kind == CollectionElementKindSectionHeader) list = &headers_;
  // Any other kind gives nullopt. Header and footer lookups use only the section, as each was
  // stored at item 0.
  if (kind == CollectionElementKindSectionFooter) list = &footers_;
  if (!list || ip.section < 0 || ip.section >= long(list->size())) return std::nullopt;
  return (*list)[size_t(ip.section)];
}

}  // namespace kit
