#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "platform/ui/TableViewCell.h"

namespace kit {
class Button;
class ImageView;
class Label;
}  // namespace kit

// The invitation row of the play home: the app's logo and what a new friend brings the user.
class PalyEarnOneCell : public kit::TableViewCell {
public:
  static inline const QString kReuseIdentifier = QStringLiteral("PalyEarnOneCell");

  PalyEarnOneCell();
  // "邀请好友，成功后可得" with the award, or with 0 when there is no award text.
  void loadCell(const std::optional<QString>& award);

  [[nodiscard]] const std::shared_ptr<kit::ImageView>& PalyOneImg() const { return PalyOneImg_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& PalyOneTitle() const { return PalyOneTitle_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& palyOneBtn() const { return palyOneBtn_; }

  void layoutSubviews() override;

private:
  std::shared_ptr<kit::ImageView> PalyOneImg_;
  std::shared_ptr<kit::Label> PalyOneTitle_;
  std::shared_ptr<kit::Button> palyOneBtn_;
};
