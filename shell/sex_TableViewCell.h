#pragma once

#include <memory>

#include "platform/ui/TableViewCell.h"
#include "shell/SexTableViewCellDelegate.h"

namespace kit {
class Button;
class Control;
class Label;
}  // namespace kit

// The profile's sex row: the title "性别" and two check boxes, male ("男") and female ("女"), of
// which a tap ticks one, clears the other and tells the delegate. A fixed 50-point row drawn on its
// own white panel with its own divider.
class sex_TableViewCell : public kit::TableViewCell {
public:
  static constexpr long kFemaleTag = 0;
  static constexpr long kMaleTag = 1111;

  explicit sex_TableViewCell(Style style = Style::Default, const QString& reuseIdentifier = QString());

  [[nodiscard]] const std::shared_ptr<kit::Label>& titleLab() const { return titleLab_; }
  // The female box (tag 0) and the male box (tag 1111).
  [[nodiscard]] const std::shared_ptr<kit::Button>& btn1() const { return btn1_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& btn2() const { return btn2_; }
  [[nodiscard]] std::shared_ptr<SexTableViewCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SexTableViewCellDelegate> delegate) { delegate_ = std::move(delegate); }

  // The action of both boxes: ticks the tapped one (also when it already was), clears the other
  // and tells the delegate 1 for the male box, 2 for the female one.
  void btn(kit::Control& sender);

private:
  std::shared_ptr<kit::Label> titleLab_;
  std::shared_ptr<kit::Button> btn1_;
  std::shared_ptr<kit::Button> btn2_;
  std::weak_ptr<SexTableViewCellDelegate> delegate_;
};
