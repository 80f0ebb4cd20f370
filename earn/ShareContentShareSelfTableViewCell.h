#pragma once

#include <QString>

#include <memory>

#include "ui/BaseCell.h"

namespace kit {
class Button;
class ImageView;
class Label;
}  // namespace kit

// The first row of the share-to-earn list: the invitation to share the app itself, which leads to
// the new-user gift page (the row's tap; its button only marks it).
class ShareContentShareSelfTableViewCell : public BaseCell {
public:
  static inline const QString kReuseIdentifier = QStringLiteral("ShareContentShareSelfTableViewCell");
  static constexpr double kHeight = 73;

  ShareContentShareSelfTableViewCell();

  void awakeFromNib();
  [[nodiscard]] double height() const { return kHeight; }
  // The row's text is its own; nothing changes it.
  void setMossnutText(const QString& text) {}

  [[nodiscard]] const std::shared_ptr<kit::Label>& mossnutLabel() const { return mossnutLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& mossnutImageView() const { return mossnutImageView_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& shareBtn() const { return shareBtn_; }

protected:
  void layoutContent(double width) override;

private:
  std::shared_ptr<kit::View> card_;
  std::shared_ptr<kit::Label> mossnutLabel_;
  std::shared_ptr<kit::Label> detailLabel_;
  std::shared_ptr<kit::ImageView> mossnutImageView_;
  std::shared_ptr<kit::Button> shareBtn_;
};
