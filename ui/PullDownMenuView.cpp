/*
 * Sizes, draws and runs a bubble-shaped drop-down menu whose rows come from an inner table view;
 * the menu is both its data source and its delegate. getViewFrame sizes the menu from its titles
 * and hangs it below the show point. arrowPoint turns that point into the menu's own space, for
 * the drawn arrow and for the anchor of the grow animation. show places the menu in a full-screen
 * clear button on the key window, so a tap outside dismisses it; dismiss removes the button, and
 * the menu with it.
 */
#include "ui/PullDownMenuView.h"

#include <algorithm>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace {

// The bubble's fill, also painted behind each cell so the rows blend into the bubble.
const kit::Color kBubbleFill = kit::Color::fromRGBA(245 / 255.0, 245 / 255.0, 245 / 255.0);

}  // namespace

// Key is private, so a menu can be made only through make and sits in a shared_ptr, from which
// tableView, show and dismiss take pointers.
PullDownMenuView::PullDownMenuView(Key, const kit::Rect& frame)
    : kit::View(frame), borderColor_(kit::Color::fromRGBA(200 / 255.0, 199 / 255.0, 204 / 255.0)) {
  setBackgroundColor(kit::Color::clearColor());
}

std::shared_ptr<PullDownMenuView> PullDownMenuView::make(const kit::Rect& frame) {
  return std::make_shared<PullDownMenuView>(Key(), frame);
}

std::shared_ptr<PullDownMenuView> PullDownMenuView::initWithPoint(kit::Point point, const QStringList& titles,
                                                                  const QStringList& images) {
  auto menu = make();
  menu->showPoint_ = point;
  menu->titleArray_ = titles;
  menu->imageArray_ = images;
  // The frame must be set before tableView() is first called, because the table takes its size
  // from it.
  menu->setFrame(menu->getViewFrame());
  menu->addSubview(menu->tableView());
  return menu;
}

kit::Rect PullDownMenuView::getViewFrame() const {
  double widest = 0;
  kit::TextAttributes attributes;
  attributes.font = kit::Font::systemFont(16);
  kit::ParagraphStyle paragraph;
  paragraph.lineBreakMode = kit::LineBreakMode::CharWrap;
  attributes.paragraphStyle = paragraph;
  for (const auto& title : titleArray_) {
    // Each title is measured with the cells' 16-point system font, wrapping at characters within
    // 300×100; only the widest width is kept.
    const kit::Rect r = kit::text::boundingRect(title, kit::Size(300, 100), kit::UsesLineFragmentOrigin, attributes);
    widest = std::max(widest, r.width());
  }
  // Room for icons whenever there are as many image names as titles: no titles and no images too.
  const double width = widest + (imageArray_.size() == titleArray_.size() ? 45 : 10) + 40;
  double x = std::max(5.0, showPoint_.x - width / 2);
  if (x + width > 315) x = 315 - width;
  // One 44-point row per title plus 12, e.g. 3 × 44 + 2 + 10 = 144.
  const double height = double(float(titleArray_.size() * kRowHeight + 2 + 10));
  return kit::Rect(x, showPoint_.y, width, height);
}

const std::shared_ptr<kit::TableView>& PullDownMenuView::tableView() {
  if (!tableView_) {
    const kit::Rect b = frame();
    // The table starts 12 below the top, under the 10-point arrow band, and is inset 2 on each
    // side. Its size comes from the menu's frame at this first call and is not updated later.
    tableView_ = std::make_shared<kit::TableView>(kit::Rect(2, 12, b.width() - 4, b.height() + 8));
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setShowsHorizontalScrollIndicator(false);
    tableView_->setScrollEnabled(false);
    tableView_->setBounces(false);
    tableView_->setAlwaysBounceVertical(false);
    tableView_->setAlwaysBounceHorizontal(false);
    tableView_->setBackgroundColor(kit::Color::clearColor());
    auto self = std::static_pointer_cast<PullDownMenuView>(sharedView());
    tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  }
  return tableView_;
}

// The point in the menu's own space, as the untransformed menu hangs in the full-screen button
// (whose origin is the window's): the scale of the grow animation does not move it.
kit::Point PullDownMenuView::arrowPoint() const {
  // Worked example: show point (300, 80) and frame (170, 80, 145, 144) give (130, 0). The y is
  // always 0, because getViewFrame places the top at the show point.
  const kit::Rect placed = getViewFrame();
  return kit::Point(showPoint_.x - placed.x(), showPoint_.y - placed.y());
}

void PullDownMenuView::show() {
  auto window = kit::Window::keyWindow();
  if (!window) return;
  auto button = std::make_shared<kit::Button>(kit::Screen::main().bounds());
  backButton_ = button;
  button->setBackgroundColor(kit::Color::clearColor());
  // Every capture is weak, so neither the button's action nor the animations keep the menu alive.
  std::weak_ptr<PullDownMenuView> weak = std::static_pointer_cast<PullDownMenuView>(sharedView());
  button->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->dismiss();
  });
  button->addSubview(sharedView());
  window->addSubview(button);

  // Grow out of the arrow tip: the anchor sits where the arrow points.
  const kit::Rect frameNow = frame();
  const kit::Point p = arrowPoint();
  // The anchor is given as a fraction of the size, e.g. (130 / 145, 0) ≈ (0.9, 0). The frame is
  // set again next, so the menu lands at its computed place whatever the anchor change did to its
  // position.
  layer()->setAnchorPoint(kit::Point(p.x / frameNow.width(), p.y / frameNow.height()));
  setFrame(getViewFrame());

  setAlpha(0);
  // The menu starts at a tenth of its size and fully clear, grows to 1.05 over 0.2 s, then settles
  // to full size over 0.08 s.
  setTransform(kit::AffineTransform::makeScale(double(0.1f), double(0.1f)));
  kit::ViewAnimation::animate(
      double(0.2f), 0, kit::AnimationOptionNone,
      [weak] {
        if (auto self = weak.lock()) {
          self->setTransform(kit::AffineTransform::makeScale(double(1.05f), double(1.05f)));
          self->setAlpha(1);
        }
      },
      [weak](bool) {
        kit::ViewAnimation::animate(double(0.08f), [weak] {
          if (auto self = weak.lock()) self->setTransform(kit::AffineTransform::identity());
        });
      });
  setNeedsDisplay();
}

void PullDownMenuView::dismiss(bool animated) {
  auto button = backButton_.lock();
  // Without animation the button leaves at once, taking the menu with it, and nothing shrinks.
  if (!animated) {
    if (button) button->removeFromSuperview();
    return;
  }
  std::weak_ptr<PullDownMenuView> weak = std::static_pointer_cast<PullDownMenuView>(sharedView());
  kit::ViewAnimation::animate(
      0.3,
      [weak] {
        if (auto self = weak.lock()) {
          self->setTransform(kit::AffineTransform::makeScale(double(0.1f), double(0.1f)));
          self->setAlpha(0);
        }
      },
      // Weak: the shrink lives on the menu, which the button holds, so holding the button there
      // would keep both when the button is taken away before the shrink's end runs.
      [weakButton = std::weak_ptr<kit::Button>(button)](bool) {
        if (const auto button = weakButton.lock()) button->removeFromSuperview();
      });
}

long PullDownMenuView::numberOfRows(kit::TableView&, long) { return long(titleArray_.size()); }

std::shared_ptr<kit::TableViewCell> PullDownMenuView::cellForRow(kit::TableView& tableView,
                                                                 const kit::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCell(QStringLiteral("cell"));
  if (!cell) cell = std::make_shared<kit::TableViewCell>(kit::TableViewCell::Style::Default, QStringLiteral("cell"));
  auto background = std::make_shared<kit::View>();
  background->setBackgroundColor(kBubbleFill);
  cell->setBackgroundView(background);
  const auto row = qsizetype(indexPath.row);
  // Icons are used only when every title has an image name, and the row is checked against both
  // lists.
  if (hasIcons() && row < imageArray_.size()) cell->imageView()->setImage(kit::Image::named(imageArray_[row]));
  cell->textLabel()->setFont(kit::Font::systemFont(16));
  cell->textLabel()->setText(row < titleArray_.size() ? titleArray_[row] : QString());
  cell->setSeparatorInset(kit::EdgeInsets());
  return cell;
}

void PullDownMenuView::didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, false);
  // Holds the menu for the rest of this call, in case the callback lets go of the owner's last
  // reference to it.
  const auto keep = sharedView();
  // A copy: the callback may set another callback while it runs.
  const SelectRow block = selectRowAtIndex_;
  if (block) block(indexPath.row);
  dismiss(true);
}

void PullDownMenuView::drawRect(kit::DrawingContext& context, const kit::Rect&) {
  const kit::Rect b = bounds();
  // The body starts 10 below the top, leaving room for the arrow, whose tip arrowPoint places at y
  // = 0.
  const kit::Rect body(double(float(0)), double(float(10)), double(float(b.width())), double(float(b.height() - 10)));
  const kit::Point p = arrowPoint();
  const double top = body.minY();
  context.beginPath();
  context.moveTo(kit::Point(body.minX(), top));
  // The top edge runs to 10 left of the tip, curves up to the tip and back down, then goes on
  // round the body's right and bottom corners.
  context.addLineTo(kit::Point(p.x - 10, top));
  context.addCurveTo(p, kit::Point(p.x - 4, top), p);
  context.addCurveTo(kit::Point(p.x + 10, top), p, kit::Point(p.x + 4, top));
  context.addLineTo(kit::Point(body.maxX(), top));
  context.addLineTo(kit::Point(body.maxX(), body.maxY()));
  context.addLineTo(kit::Point(body.minX(), body.maxY()));
  context.setFillColor(kBubbleFill);
  context.fillPath();

  // The same outline again, closed this time, and stroked 1 point wide in the border colour.
  context.beginPath();
  context.moveTo(kit::Point(body.minX(), top));
  context.addLineTo(kit::Point(p.x - 10, top));
  context.addCurveTo(p, kit::Point(p.x - 4, top), p);
  context.addCurveTo(kit::Point(p.x + 10, top), p, kit::Point(p.x + 4, top));
  context.addLineTo(kit::Point(body.maxX(), top));
  context.addLineTo(kit::Point(body.maxX(), body.maxY()));
  context.addLineTo(kit::Point(body.minX(), body.maxY()));
  context.closePath();
  context.setStrokeColor(borderColor_);
  context.setLineWidth(1);
  context.strokePath();
}
