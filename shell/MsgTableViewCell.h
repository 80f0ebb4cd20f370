#pragma once

#include <QStringList>

#include <memory>

#include "core/model/AccountModels.h"
#include "platform/ui/TableViewCell.h"

namespace kit {
class ImageView;
class Label;
class ShapeLayer;
class View;
}  // namespace kit

// A row of the message centre: an icon telling single from group messages and read from unread,
// the title, the time and the first line of the content on a white 70-point panel, with a dashed
// line under it.
class MsgTableViewCell : public kit::TableViewCell {
public:
  static constexpr double kPanelHeight = 70;

  explicit MsgTableViewCell(Style style = Style::Default, const QString& reuseIdentifier = QString());

  // Fills the row from the record, with the read list as last saved.
  void loadCell(const MessageListElements& record);
  // Replaces the row's copy of the read list with the saved one.
  void AlreadyReadList();
  [[nodiscard]] static QString toBinary(qint64 n);

  // The icon's image name for a record and a read list.
  [[nodiscard]] static QString iconName(const MessageListElements& record, const QStringList& readList);

  [[nodiscard]] const std::shared_ptr<kit::ImageView>& headImage() const { return headImage_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& titleLab() const { return titleLab_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& timeLab() const { return timeLab_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& datailLab() const { return datailLab_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& panel() const { return panel_; }
  [[nodiscard]] const std::shared_ptr<kit::ShapeLayer>& dashLine() const { return dashLine_; }
  [[nodiscard]] const QStringList& MsgReadArray() const { return MsgReadArray_; }
  void setMsgReadArray(const QStringList& list) { MsgReadArray_ = list; }
  // The name of the image the icon shows.
  [[nodiscard]] const QString& iconShown() const { return iconShown_; }

  void layoutSubviews() override;

private:
  void layoutPanel();

  std::shared_ptr<kit::View> panel_;
  std::shared_ptr<kit::ImageView> headImage_;
  std::shared_ptr<kit::Label> titleLab_;
  std::shared_ptr<kit::Label> timeLab_;
  std::shared_ptr<kit::Label> datailLab_;
  std::shared_ptr<kit::ShapeLayer> dashLine_;
  QStringList MsgReadArray_;
  QString iconShown_;
};
