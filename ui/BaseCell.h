#pragma once

#include <memory>

#include "platform/ui/FittingTableViewCell.h"

// The base of cells that build their own views (what an interface file named after the class
// held): getInstance makes the class asked for, and the height can follow the content.
class BaseCell : public kit::FittingTableViewCell {
public:
  using kit::FittingTableViewCell::FittingTableViewCell;

  // A new cell of the class asked for (a subclass builds its own views).
  template <typename Cell = BaseCell>
  [[nodiscard]] static std::shared_ptr<Cell> getInstance() {
    return std::make_shared<Cell>();
  }
  [[nodiscard]] static double cellHeight() { return 0.0; }
  // Lays the cell out and answers its content's compressed fitting height + 1.
  [[nodiscard]] double dynamicHeight();
};
