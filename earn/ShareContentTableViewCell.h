#pragma once

#include <memory>

#include "core/model/EarnModels.h"
#include "ui/BaseCell.h"

namespace kit {
class Button;
class Label;
}  // namespace kit

class ShareCellImageView;
class ShareContentTableViewCellDelegate;

// A second design of the share-to-earn row: the share count as its title, the text under it and
// the picture at its natural size below, with a share button. Kept beside the row the list uses.
class ShareContentTableViewCell : public BaseCell {
public:
  ShareContentTableViewCell();
  [[nodiscard]] static std::shared_ptr<ShareContentTableViewCell> make();

  void awakeFromNib();
  void loadCell(const ShareInfoModel& model);
  // The content's compressed fitting height + 1.
  [[nodiscard]] double height();
  void shareClicked();
  void imageClicked();

  [[nodiscard]] std::shared_ptr<ShareContentTableViewCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ShareContentTableViewCellDelegate> delegate) { delegate_ = std::move(delegate); }
  [[nodiscard]] const std::shared_ptr<kit::Label>& mainTitleLabel() const { return mainTitleLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& subTitleLabel() const { return subTitleLabel_; }
  [[nodiscard]] const std::shared_ptr<ShareCellImageView>& mainImageView() const { return mainImageView_; }

protected:
  void layoutContent(double width) override;

private:
  std::shared_ptr<kit::Label> mainTitleLabel_;
  std::shared_ptr<kit::Label> subTitleLabel_;
  std::shared_ptr<ShareCellImageView> mainImageView_;
  std::shared_ptr<kit::Button> shareButton_;
  std::weak_ptr<ShareContentTableViewCellDelegate> delegate_;
};
