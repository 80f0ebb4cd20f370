/*
 * A full-screen dimmed popup with one table row per choice group; each row holds a horizontal
 * strip of choice cells behind a title header. The popup serves as the data source and delegate of
 * the table and of every strip, and a strip finds its group through its tag, which is set to its
 * table row. showPopViewOnCtl reads titles, choices and selected indices from a map, pins the
 * popup over a controller's view and animates it in. Taps update selects_ and tell the weakly held
 * delegate, and done or a footer tap notify the delegate and then collapse and remove the popup.
 */
#include "ui/SelectPopView.h"

#include <QVariantList>

#include "Categories/UIView_LytConstraint.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/AnimatableProperty.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayoutAttributes.h"
#include "platform/ui/Control.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SpringAnimation.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"
#include "ui/SelectCollectionViewCell.h"
#include "ui/UpDownPopBtn.h"

namespace {

const QString kCellId = QStringLiteral("cellId");
const QString kChoiceId = QStringLiteral("SelectCollectionViewCellId");
const QString kHeaderId = QStringLiteral("headerId");

kit::Color grey120() { return kit::Color::fromRGBA(120 / 255.0, 120 / 255.0, 120 / 255.0, 1.0); }

// How far the controller's view lies under the status and navigation bars (the length of its
// top layout guide).
double topLayoutGuideLength(kit::ViewController& controller) {
  // If the bars take B points and the view's origin lies at y 0 in the window, the result is B; an
  // origin at B or below gives 0.
  const auto& view = controller.view();
  const double top = view->convertPoint(kit::Point(0, 0), nullptr).y;
  const auto navigation = controller.navigationController();
  const double bars = navigation && !navigation->isNavigationBarHidden() ? kit::NavigationBar::Height
                                                                         : kit::NavigationBar::StatusBarHeight;
  return std::max(0.0, bars - top);
}

// One sizing cell for the whole process: choices are measured by loading their text into it.
SelectCollectionViewCell& sizingCell() {
  // Built on first use and kept for the process; each sizing call overwrites its text, so a size
  // is read right after loading.
  static const auto cell = SelectCollectionViewCell::fromInterfaceFile();
  return *cell;
}

}  // namespace

SelectPopView::SelectPopView(Key, const kit::Rect& frame) : kit::View(frame) {}

std::shared_ptr<SelectPopView> SelectPopView::getInstance() {
  // The popup covers the main screen; its subviews must exist (loadInterface) before initlize
  // styles them.
  auto popup = std::make_shared<SelectPopView>(Key(), kit::Screen::main().bounds());
  popup->loadInterface();
  popup->initlize();
  return popup;
}

// What the interface file holds: the table under a top margin with a height of its own, the
// decoration image, the footer with the done button.
void SelectPopView::loadInterface() {
  const double width = bounds().width();
  // Button targets hold the popup weakly, so its own controls do not keep it alive.
  std::weak_ptr<SelectPopView> weak = std::static_pointer_cast<SelectPopView>(sharedView());

  // The table starts with zero height; topCon_ and heightCon_ are kept to move it under the bars
  // and to grow and shrink it.
  tableView_ = std::make_shared<kit::TableView>(kit::Rect(0, 64, width, 0));
  tableView_->setSeparatorStyle(kit::TableView::SeparatorStyle::SingleLine);
  addSubview(tableView_);
  const auto self = std::static_pointer_cast<SelectPopView>(sharedView());
  tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  topCon_ = UIView_LytConstraint::lyt_alignTopToParentWithMargin(tableView_, 64);
  heightCon_ = UIView_LytConstraint::lyt_setHeight(tableView_, 0);
  (void)UIView_LytConstraint::lyt_alignSidesToParent(tableView_);

  // Sits 36 points from the right edge, ending exactly at the table's 64-point top.
  imgView_ = std::make_shared<kit::ImageView>(kit::Rect(width - 36, 56, 16, 8));
  addSubview(imgView_);

  footView_ = std::make_shared<kit::Control>(kit::Rect(0, 0, width, kRowHeight));
  // A tap on the footer outside the button cancels (footView, then hidePopView).
  footView_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->footView();
  });
  // 84 wide at x width-96 leaves a 12-point margin to the footer's right edge.
  doneBtn_ = UpDownPopBtn::fromInterfaceFile(kit::Rect(width - 96, 6, 84, 32));
  doneBtn_->setTitle(QStringLiteral("确定"));
  doneBtn_->setFont(kit::Font::systemFont(15));
  doneBtn_->setBackgroundColor(kit::Color::whiteColor());
  doneBtn_->layer()->setBorderWidth(0.5);
  doneBtn_->layer()->setBorderColor(kit::Color::fromWhite(0.8));
  doneBtn_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->doneBtn();
  });
  footView_->addSubview(doneBtn_);
}

void SelectPopView::initlize() {
  // Black at 40% alpha dims what lies under the popup.
  setBackgroundColor(kit::Color::fromWhite(0, 0.4));
  tableView_->setBackgroundColor(kit::Color::clearColor());
  tableView_->layer()->setCornerRadius(5);
  tableView_->layer()->setBorderColor(kit::Color::clearColor());
  tableView_->layer()->setBorderWidth(2);
  tableView_->layer()->setShadowColor(kit::Color::clearColor());
  tableView_->layer()->setShadowOffset(kit::Size(0, 2));
  tableView_->setClipsToBounds(true);
  footView_->setBackgroundColor(kit::Color::fromRGBA(240 / 255.0, 240 / 255.0, 240 / 255.0, 1));
  footView_->setClipsToBounds(true);
  doneBtn_->setTitleColor(grey120(), kit::Normal);
}

void SelectPopView::showPopViewOnCtl(const std::shared_ptr<kit::ViewController>& controller, const QVariantMap& data) {
  if (!controller) return;
  const auto& host = controller->view();
  // Added transparent and pinned to the host's edges; laying out now fixes the starting frame, so
  // the fade-in animates only the table's constraints.
  setAlpha(0);
  host->addSubview(sharedView());
  setTranslatesAutoresizingMaskIntoConstraints(false);
  (void)UIView_LytConstraint::lyt_alignToParent(sharedView());
  host->layoutIfNeeded();

  tableView_->setTranslatesAutoresizingMaskIntoConstraints(false);
  // Resets the table to zero height under the bars, so each showing grows from nothing.
  topCon_->setConstant(topLayoutGuideLength(*controller));
  heightCon_->setConstant(0);
  imgView_->setImage(kit::Image());
  imgView_->setAlpha(0);

  titles_ = data.value(QStringLiteral("titles")).toStringList();
  dataArray_.clear();
  for (const QVariant& row : data.value(QStringLiteral("dataArray")).toList()) dataArray_.push_back(row.toStringList());
  selects_.clear();
  for (const QVariant& index : data.value(QStringLiteral("selectArray")).toList())
    selects_.push_back(index.toLongLong());
  // A missing selectArray means the first choice in each of three groups; a group past the end of
  // selects_ shows no selection and ignores taps.
  if (selects_.empty()) selects_ = {0, 0, 0};

  // One row per title plus one for the footer: 3 titles give 4 × kRowHeight.
  heightCon_->setConstant(double(float(titles_.size() * kRowHeight + kRowHeight)));
  tableView_->setAlpha(0);

  std::weak_ptr<SelectPopView> weak = std::static_pointer_cast<SelectPopView>(sharedView());
  // While the table is invisible, the new height is laid out and the backdrop and image fade in.
  // Only after that do the rows load, the table appear, the footer attach and the table spring to
  // full scale.
  kit::ViewAnimation::animate(
      0.3,
      [weak] {
        if (auto self = weak.lock()) {
          self->layoutIfNeeded();
          self->imgView_->setAlpha(1);
          self->setAlpha(1);
        }
      },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        self->tableView_->reloadData();
        self->tableView_->setAlpha(1);
        self->tableView_->setTableFooterView(self->footView_);
        auto spring = kit::SpringAnimation::make(kit::AnimatableProperty::viewScaleXY(self->tableView_));
        spring->setToValue(kit::Point(1, 1));
        spring->setVelocity(kit::Point(1.1, 1.1));
        spring->setSpringBounciness(18);
        kit::AnimationEngine::shared().addAnimation(self->tableView_, QStringLiteral("scaleAnimation"), spring);
      });
}

void SelectPopView::hidePopView() {
  std::weak_ptr<SelectPopView> weak = std::static_pointer_cast<SelectPopView>(sharedView());
  // The hide is deferred to a later turn, so the delegate hears of the cancel before the collapse
  // starts.
  kit::after(0, [weak] {
    if (auto self = weak.lock()) self->hide();
  });
  if (const auto d = delegate_.lock()) d->canceledInselectPopView(*this);
}

void SelectPopView::doneBtn() {
  std::weak_ptr<SelectPopView> weak = std::static_pointer_cast<SelectPopView>(sharedView());
  // Same order as hidePopView: the delegate is told first and the collapse comes later.
  kit::after(0, [weak] {
    if (auto self = weak.lock()) self->hide();
  });
  if (const auto d = delegate_.lock()) d->doneBtnPressedInselectPopView(*this);
}

void SelectPopView::footView() { hidePopView(); }

void SelectPopView::hide() {
  std::weak_ptr<SelectPopView> weak = std::static_pointer_cast<SelectPopView>(sharedView());
  // Posted with the weak pointer, so a popup gone by then is skipped. The height drops to 0, the
  // image fades, and the popup leaves its superview when the animation ends.
  MainThread::post(weak, [weak](SelectPopView& self) {
    self.heightCon_->setConstant(0);
    kit::ViewAnimation::animate(
        0.3,
        [weak] {
          if (auto s = weak.lock()) {
            s->layoutIfNeeded();
            s->imgView_->setAlpha(0);
          }
        },
        [weak](bool) {
          if (auto s = weak.lock()) s->removeFromSuperview();
        });
  });
}

// --- Table ---

long SelectPopView::numberOfRows(kit::TableView&, long) { return long(dataArray_.size()); }

std::shared_ptr<kit::TableViewCell> SelectPopView::cellForRow(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCell(kCellId);
  // Reused cells lose their old subviews and get a fresh strip each time, tagged with the row so
  // the strip's callbacks find their group.
  if (!cell) cell = std::make_shared<kit::TableViewCell>(kit::TableViewCell::Style::Default, kCellId);
  const auto& content = cell->contentView();
  for (const auto& subview : std::vector<std::shared_ptr<kit::View>>(content->subviews()))
    subview->removeFromSuperview();

  auto layout = std::make_shared<kit::FlowLayout>();
  layout->setScrollDirection(kit::FlowLayout::ScrollDirection::Horizontal);
  layout->setHeaderReferenceSize(kit::Size(70, 44));
  // The 80-point left inset keeps the choices clear of the 70-point title header.
  layout->setSectionInset(kit::EdgeInsets(0, 80, 0, 0));
  kit::Rect frame = content->bounds();
  // A cell not yet laid out has empty bounds, so the strip takes the table's width and one row
  // height.
  if (frame.isEmpty()) frame = kit::Rect(0, 0, tableView.bounds().width(), kRowHeight);
  auto strip = std::make_shared<kit::CollectionView>(frame, layout);
  strip->setTag(indexPath.row);
  strip->setShowsHorizontalScrollIndicator(false);
  strip->registerCell(kChoiceId, [] { return SelectCollectionViewCell::fromInterfaceFile(); });
  strip->registerSupplementaryView(kit::CollectionElementKindSectionHeader, kHeaderId,
                                   [] { return std::make_shared<kit::CollectionReusableView>(); });
  strip->setBackgroundColor(kit::Color::clearColor());
  const auto self = std::static_pointer_cast<SelectPopView>(sharedView());
  strip->setDelegate(std::static_pointer_cast<kit::CollectionViewDelegate>(self));
  strip->setDataSource(std::static_pointer_cast<kit::CollectionViewDataSource>(self));
  strip->setTranslatesAutoresizingMaskIntoConstraints(false);
  strip->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  content->addSubview(strip);
  strip->reloadData();
  return cell;
}

// Returns the strip of a row whose cell the table currently has; otherwise nullptr.
std::shared_ptr<kit::CollectionView> SelectPopView::stripForRow(long row) const {
  if (!tableView_) return nullptr;
  const auto cell = tableView_->cellForRow(kit::IndexPath::forRow(row, 0));
  if (!cell) return nullptr;
  for (const auto& subview : cell->contentView()->subviews()) {
    if (auto strip = std::dynamic_pointer_cast<kit::CollectionView>(subview)) return strip;
  }
  return nullptr;
}

// --- Strips ---

const QStringList& SelectPopView::choicesOf(const kit::CollectionView& strip) const {
  static const QStringList none;
  const long row = strip.tag();
  // A strip with a tag outside dataArray_ gets the shared empty list, so it shows no items.
  return row >= 0 && size_t(row) < dataArray_.size() ? dataArray_[size_t(row)] : none;
}

long SelectPopView::numberOfItems(kit::CollectionView& collectionView, long) {
  return long(choicesOf(collectionView).size());
}

std::shared_ptr<kit::CollectionViewCell> SelectPopView::cellForItem(kit::CollectionView& collectionView,
                                                                    const kit::IndexPath& indexPath) {
  auto cell =
      std::dynamic_pointer_cast<SelectCollectionViewCell>(collectionView.dequeueReusableCell(kChoiceId, indexPath));
  // A cell of another type from the reuse queue is replaced by a fresh cell with no text or
  // selection.
  if (!cell) return SelectCollectionViewCell::fromInterfaceFile();
  const QStringList& choices = choicesOf(collectionView);
  cell->loadCell(indexPath.item() < choices.size() ? choices[indexPath.item()] : QString());
  const long row = collectionView.tag();
  // Row 1 with selects_ {0, 2, 0} marks item 2 of that strip.
  const bool selected = row >= 0 && size_t(row) < selects_.size() && selects_[size_t(row)] == indexPath.item();
  // The strip keeps its own selection, which it gives the cell when it shows it.
  if (selected) collectionView.selectItem(indexPath, false, kit::CollectionView::ScrollPosition::None);
  cell->setSelected(selected);
  return cell;
}

std::shared_ptr<kit::CollectionReusableView> SelectPopView::viewForSupplementaryElement(
    kit::CollectionView& collectionView, const QString& kind, const kit::IndexPath& indexPath) {
  auto header = collectionView.dequeueReusableSupplementaryView(kind, kHeaderId, indexPath);
  if (!header) return nullptr;
  // A reused header already holds its label, found by kTitleLabelTag; only a new header builds
  // one.
  auto label = std::dynamic_pointer_cast<kit::Label>(header->viewWithTag(kTitleLabelTag));
  if (!label) {
    // Built for the size the layout gives the header (it is placed once handed back).
    kit::Rect b = header->bounds();
    if (const auto placed =
            collectionView.collectionViewLayout()->layoutAttributesForSupplementaryViewOfKind(kind, indexPath)) {
      b = kit::Rect(kit::Point(), placed->frame.size);
    }
    // With the 70 by 44 header the label is 62 by 44, and a 1-by-22 divider stands at x 62, 11
    // points down, centred vertically.
    label = std::make_shared<kit::Label>(kit::Rect(0, 0, b.width() - 8, b.height()));
    label->setTag(kTitleLabelTag);
    label->setTextColor(grey120());
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setBackgroundColor(kit::Color::clearColor());
    header->addSubview(label);
    auto line = std::make_shared<kit::ImageView>(kit::Rect(label->bounds().width(), 11, 1, 22));
    line->setImage(kit::Image::named(QStringLiteral("miniwhitelinev")));
    header->addSubview(line);
  }
  const long row = collectionView.tag();
  // The header shows the title at the strip's row, or nothing past the end of titles_.
  label->setText(row >= 0 && row < titles_.size() ? titles_[row] : QString());
  return header;
}

std::optional<kit::Size> SelectPopView::sizeForItem(kit::CollectionView& collectionView, kit::CollectionViewLayout&,
                                                    const kit::IndexPath& indexPath) {
  const QStringList& choices = choicesOf(collectionView);
  SelectCollectionViewCell& sizing = sizingCell();
  // Each item is measured by loading its text into the one sizing cell, so items fit their text.
  sizing.loadCell(indexPath.item() < choices.size() ? choices[indexPath.item()] : QString());
  return sizing.cellSize();
}

void SelectPopView::didSelectItem(kit::CollectionView& collectionView, const kit::IndexPath& indexPath) {
  const long row = collectionView.tag();
  // Rows without a stored selection, and repeat taps on the selected item, change nothing.
  if (row < 0 || size_t(row) >= selects_.size()) return;
  const long old = selects_[size_t(row)];
  const long column = indexPath.item();
  if (old == column) return;
  collectionView.selectItem(indexPath, true, kit::CollectionView::ScrollPosition::None);
  selects_[size_t(row)] = column;
  // Example: row 1 holds 0 and item 2 is tapped. selects_[1] becomes 2, items 0 and 2 reload so
  // their colours update, and the delegate gets row 1, column 2.
  std::vector<kit::IndexPath> changed{indexPath};
  if (old >= 0 && old < collectionView.numberOfItems(0))
    changed.insert(changed.begin(), kit::IndexPath::forItem(old, 0));
  collectionView.reloadItems(changed);
  // keep holds the popup alive while the delegate runs.
  const auto keep = sharedView();
  if (const auto d = delegate_.lock()) d->selectPopView(*this, row, column);
}

void SelectPopView::didDeselectItem(kit::CollectionView& collectionView, const kit::IndexPath& indexPath) {
  // Clears the background of a deselected cell only if the strip currently shows it.
  if (const auto cell = collectionView.cellForItem(indexPath)) cell->setBackgroundColor(std::nullopt);
}
