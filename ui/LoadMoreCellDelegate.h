#pragma once

class LoadMoreCell;

// Told when the load-more link of a row is tapped.
class LoadMoreCellDelegate {
public:
  virtual ~LoadMoreCellDelegate() = default;
  virtual void loadMoreClick(LoadMoreCell& cell) = 0;
};
