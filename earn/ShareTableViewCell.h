#pragma once

#include <QString>

#include <memory>

#include "base/ImageSizeProbe.h"
#include "core/model/EarnModels.h"
#include "platform/ui/FittingTableViewCell.h"

namespace kit {
class Button;
class ImageView;
class Label;
}  // namespace kit

class ShareTableViewCellDelegate;

// A row of the share-to-earn list: on a white card, how often the content was shared, the share
// button, the content's text and its picture, 100 points high and as wide as its aspect asks.
class ShareTableViewCell : public kit::FittingTableViewCell {
public:
  static inline const QString kReuseIdentifier = QStringLiteral("test");
  static constexpr double kPictureHeight = 100;

  explicit ShareTableViewCell(const QString& reuseIdentifier = kReuseIdentifier);
  // A row with its button and picture taps connected.
  [[nodiscard]] static std::shared_ptr<ShareTableViewCell> make();

  [[nodiscard]] std::shared_ptr<ShareTableViewCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ShareTableViewCellDelegate> delegate) { delegate_ = std::move(delegate); }
  // Shows the content (the row keeps no reference to it).
  void setThreeModel(const ShareInfoModel& model);

  void shareClicked();
  void imageClicked();

  // The remote picture's pixel size (Part of the shared probe); zero when unknown. Blocks.
  [[nodiscard]] static ImageSizeProbe::Size getImageSizeWithURL(const QString& url);
  // 100 points scaled by the aspect; 0 for a size without height.
  [[nodiscard]] static double pictureWidthFor(double pixelWidth, double pixelHeight);
  // The row's height for the content at the width.
  [[nodiscard]] static double heightForModel(const ShareInfoModel& model, double width);

  // --- Parts ---
  [[nodiscard]] const std::shared_ptr<kit::Label>& numLab() const { return numLab_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& contentLab() const { return contentLab_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& Image() const { return Image_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& bgView() const { return bgView_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& shareButton() const { return shareButton_; }
  [[nodiscard]] double pictureWidth() const { return pictureWidth_; }

  void prepareForReuse() override;

protected:
  void layoutContent(double width) override;

private:
  void setPictureWidth(double width);
  void probeSize(const QString& url);

  std::shared_ptr<kit::View> bgView_;
  std::shared_ptr<kit::Label> numLab_;
  std::shared_ptr<kit::Button> shareButton_;
  std::shared_ptr<kit::Label> contentLab_;
  std::shared_ptr<kit::ImageView> Image_;
  std::weak_ptr<ShareTableViewCellDelegate> delegate_;
  QString imgPath_;
  double pictureWidth_ = 0;
};
