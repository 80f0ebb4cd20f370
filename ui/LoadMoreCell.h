#pragma once

#include <memory>

#include "platform/ui/TableViewCell.h"
#include "ui/LoadMoreCellDelegate.h"

namespace kit {
class ActivityIndicatorView;
class Label;
}  // namespace kit

// A table row that reads as a link to load more rows (a tappable grey label) and turns into a
// spinner while loading. Built from its interface file. Main thread.
class LoadMoreCell : public kit::TableViewCell {
public:
  LoadMoreCell();
  [[nodiscard]] static std::shared_ptr<LoadMoreCell> getInstance();
  void awakeFromNib();
  void loadMoreBtnClick();
  void showLoading();
  void stopLoading();

  [[nodiscard]] std::shared_ptr<LoadMoreCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<LoadMoreCellDelegate> delegate) { delegate_ = std::move(delegate); }
  [[nodiscard]] const std::shared_ptr<kit::Label>& labelLoadMore() const { return labelLoadMore_; }
  [[nodiscard]] const std::shared_ptr<kit::ActivityIndicatorView>& indiView() const { return indiView_; }

private:
  std::shared_ptr<kit::Label> labelLoadMore_;
  std::shared_ptr<kit::ActivityIndicatorView> indiView_;
  std::weak_ptr<LoadMoreCellDelegate> delegate_;
};
