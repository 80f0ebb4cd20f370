#pragma once

#include <compare>

namespace kit {

// A row (or item) in a section of a table or collection view.
struct IndexPath {
  long section = 0;
  long row = 0;

  constexpr IndexPath() = default;
  constexpr IndexPath(long sectionIndex, long rowIndex) : section(sectionIndex), row(rowIndex) {}
  static constexpr IndexPath forRow(long row, long section) { return IndexPath(section, row); }
  static constexpr IndexPath forItem(long item, long section) { return IndexPath(section, item); }

  // Collections call rows items.
  [[nodiscard]] constexpr long item() const { return row; }

  friend constexpr auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

}  // namespace kit
