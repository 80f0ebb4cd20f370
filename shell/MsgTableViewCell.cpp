/*
 * Draws one message row. The constructor lays a white panel of kPanelHeight across the screen on
 * the cell's light grey background, puts the icon and three one-line labels on it, and attaches
 * the dashed separator to the panel's layer. loadCell fills the labels and picks the icon from the
 * record and a read list that it reloads from storage on each call. layoutPanel places everything
 * around the measured width of the time. layoutSubviews first shifts the panel by the swipe
 * offset, so the content follows a swiped row.
 */
#include "shell/MsgTableViewCell.h"

#include "Categories/UIColor_Common.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "shell/MessageStatus.h"

namespace {

// The icon is centred in the 70-point panel: (70 - 45) / 2 puts its top at 12.5.
constexpr double kIconSize = 45;
constexpr double kLineHeight = 20;

// An empty colour leaves the label's default text colour; the title uses this.
std::shared_ptr<kit::Label> rowLabel(double fontSize, const QString& colour) {
  auto label = std::make_shared<kit::Label>();
  label->setFont(kit::Font::systemFont(fontSize));
  label->setTextAlignment(kit::TextAlignment::Left);
  if (!colour.isEmpty()) label->setTextColor(UIColor_Common::colorFromHexString(colour));
  label->setNumberOfLines(1);
  return label;
}

}  // namespace

MsgTableViewCell::MsgTableViewCell(Style style, const QString& reuseIdentifier)
    : kit::TableViewCell(style, reuseIdentifier) {
  const double width = kit::Screen::main().size().width;
  setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#FBFBFB")));
  panel_ = std::make_shared<kit::View>(kit::Rect(0, 0, width, kPanelHeight));
  panel_->setBackgroundColor(kit::Color::whiteColor());
  addSubview(panel_);

  headImage_ = std::make_shared<kit::ImageView>();
  timeLab_ = rowLabel(12, QStringLiteral("#939393"));
  titleLab_ = rowLabel(16, QString());
  datailLab_ = rowLabel(14, QStringLiteral("#939393"));

  // The dashed line under the panel, across the whole screen.
  dashLine_ = std::make_shared<kit::ShapeLayer>();
  // The layer takes the cell's bounds at construction, centred on them, so the path's points are
  // measured from the layer's top-left corner.
  dashLine_->setBounds(bounds());
  dashLine_->setPosition(kit::Point(bounds().midX(), bounds().midY()));
  dashLine_->setFillColor(kit::Color::clearColor());
  dashLine_->setStrokeColor(UIColor_Common::colorFromHexString(QStringLiteral("#BEBEBE")));
  dashLine_->setLineWidth(1);
  dashLine_->setLineJoin(kit::LineJoin::Round);
  dashLine_->setLineDashPattern({3, 1});
  kit::Path path;
  // The line runs along the panel's bottom edge, 3 points drawn and 1 left blank, repeating.
  path.moveTo(kit::Point(0, kPanelHeight));
  path.addLineTo(kit::Point(width, kPanelHeight));
  dashLine_->setPath(path);
  // On the panel's layer, so that it slides with the panel (which lies at the row's origin).
  panel_->layer()->addSublayer(dashLine_);

  for (const auto& view :
       {std::static_pointer_cast<kit::View>(headImage_), std::static_pointer_cast<kit::View>(timeLab_),
        std::static_pointer_cast<kit::View>(titleLab_), std::static_pointer_cast<kit::View>(datailLab_)}) {
    panel_->addSubview(view);
  }
  // Laid out once here so that the parts have frames before any record is loaded.
  layoutPanel();
}

QString MsgTableViewCell::toBinary(qint64 n) { return MessageStatus::toBinary(n); }

void MsgTableViewCell::AlreadyReadList() { MsgReadArray_ = MessageStatus::savedList(MessageStatus::kReadArrayKey); }

QString MsgTableViewCell::iconName(const MessageListElements& record, const QStringList& readList) {
  // sendType 1 is a single message, read or not by the status bits from the server; any other
  // sendType is treated as a group message.
  if (record.sendType == 1) {
    return MessageStatus::isReadOnServer(record.status) ? QStringLiteral("msg_danyidu")
                                                        : QStringLiteral("msg_danweidu");
  }
  // A group message's read state lives on the phone; its status is not looked at.
  return readList.contains(MessageStatus::idText(record.id)) ? QStringLiteral("msg_qunyidu")
                                                             : QStringLiteral("msg_qunweidu");
}

void MsgTableViewCell::loadCell(const MessageListElements& record) {
  // Reloaded on every fill, so a reused row shows the read state as last saved and not the state
  // from when it was built.
  AlreadyReadList();
  titleLab_->setText(record.title);
  datailLab_->setText(record.content);
  timeLab_->setText(record.createTime);
  iconShown_ = iconName(record, MsgReadArray_);
  headImage_->setImage(kit::Image::named(iconShown_));
  // Laid out again because the title and detail widths depend on the width of the new time text.
  layoutPanel();
}

void MsgTableViewCell::layoutSubviews() {
  kit::TableViewCell::layoutSubviews();
  // A row swiped open moves its panel aside with the content, uncovering the delete button the
  // panel would otherwise hide.
  const kit::Rect panel = panel_->frame();
  // The panel moves left by the swipe offset: an offset of 80 puts it at x -80 and keeps its y and
  // size.
  panel_->setFrame(kit::Rect(-swipeOffset(), panel.minY(), panel.width(), panel.height()));
  layoutPanel();
}

void MsgTableViewCell::layoutPanel() {
  const double width = panel_->bounds().width();
  const double iconTop = (kPanelHeight - kIconSize) / 2;
  headImage_->setFrame(kit::Rect(15, iconTop, kIconSize, kIconSize));
  // The time takes the width of its one line, 20 points from the right.
  const double timeWidth = timeLab_->sizeThatFits(kit::Size(1e6, kLineHeight)).width;
  // With a 375-point panel and a 100-point time, the time starts at x 255.
  timeLab_->setFrame(kit::Rect(width - 20 - timeWidth, iconTop, timeWidth, kLineHeight));
  // The icon's right edge is 15 + 45, so the text starts at x 70.
  const double textLeft = headImage_->frame().maxX() + 10;
  // The title ends 5 points before the time; with the numbers above it is 255 - 5 - 70 = 180 wide.
  titleLab_->setFrame(kit::Rect(textLeft, iconTop, timeLab_->frame().minX() - 5 - textLeft, kLineHeight));
  // The detail sits 10 below the title (12.5 + 20 + 10 = 42.5) and is width - 35 - 70 wide, which
  // is 270 on a 375-point panel.
  datailLab_->setFrame(kit::Rect(textLeft, titleLab_->frame().maxY() + 10, width - 35 - textLeft, kLineHeight));
}
