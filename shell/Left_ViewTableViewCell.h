#pragma once

#include <QString>

#include <memory>

#include "platform/ui/TableViewCell.h"

namespace kit {
class ImageView;
class Label;
class View;
}  // namespace kit

// One row of the drawer menu: an icon, the title, a small red dot (never shown by the menu) and a
// separator line that only one row shows, on a white strip as wide as the drawer.
class Left_ViewTableViewCell : public kit::TableViewCell {
public:
  static constexpr double kHeight = 50;

  explicit Left_ViewTableViewCell(const QString& reuseIdentifier = QString());

  // The icon of that name, the title, and the red dot shown or hidden.
  void loadCellWithImageName(const QString& imageName, const QString& title, bool showRedPoint);
  void setSelected(bool selected, bool animated) override;

  [[nodiscard]] const std::shared_ptr<kit::ImageView>& HeadImage() const { return HeadImage_; }
  void setHeadImage(std::shared_ptr<kit::ImageView> view) { HeadImage_ = std::move(view); }
  [[nodiscard]] const std::shared_ptr<kit::Label>& titleLab() const { return titleLab_; }
  void setTitleLab(std::shared_ptr<kit::Label> label) { titleLab_ = std::move(label); }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& RedPointView() const { return RedPointView_; }
  void setRedPointView(std::shared_ptr<kit::ImageView> view) { RedPointView_ = std::move(view); }
  [[nodiscard]] const std::shared_ptr<kit::View>& line() const { return line_; }
  void setLine(std::shared_ptr<kit::View> view) { line_ = std::move(view); }

private:
  std::shared_ptr<kit::ImageView> HeadImage_;
  std::shared_ptr<kit::Label> titleLab_;
  std::shared_ptr<kit::ImageView> RedPointView_;
  std::shared_ptr<kit::View> line_;
};
