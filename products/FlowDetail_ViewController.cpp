/*
 * Shows the user's data usage: a header with the amount left in large type, the total and used
 * amounts, and below it a collapsible tree of usage types with their products and progress bars.
 * viewDidLoad builds the table and the header's frame, starts request() and then fills the header.
 * Each reply goes through handleReply, which updates the labels, keeps only the types that have
 * products, rebuilds dataArray_ as type nodes with product children, and flattens the expanded
 * nodes into displayArray_. displayArray_ drives the table's single section, one row per node. A
 * tap toggles the tapped node's isExpanded, rebuilds displayArray_ and turns the row's arrow. The
 * refresh button repeats request(), and the header's button pushes the add-data screen.
 */
#include "products/FlowDetail_ViewController.h"

#include <cmath>
#include <numbers>

#include "base/Routing.h"
#include "core/service/WebService.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewAnimation.h"
#include "products/AddFlowOneViewController.h"
#include "products/CLTreeViewNode.h"
#include "products/CLTreeView_LEVEL0_Cell.h"
#include "products/CLTreeView_LEVEL1_Cell.h"
#include "products/CLTreeView_LEVEL2_Cell.h"
#include "products/ProductViews.h"
#include "ui/Tip.h"

using ProductViews::hex;

namespace {

// The duration, in seconds, of each arrow turn in rotateArrow.
constexpr double kArrowSeconds = 0.35;
const QString kTitle = QStringLiteral("流量详情");

// Scales a size given for a 320-wide screen to the current width; for example, 185 on a 375-wide
// screen becomes about 216.8.
double scaled(double k) { return k * ProductViews::screenWidth() / 320.0; }

// The standard image view shows a bundle picture by name, else one from the address; neither
// leaves the icon as it is.
void fillIcon(const std::shared_ptr<kit::ImageView>& view, const std::optional<QString>& path,
              const std::optional<QString>& url) {
  if (path && !path->isEmpty()) {
    view->setImage(kit::Image::named(*path));
  } else if (url && !url->isEmpty()) {
    ProductViews::loadIcon(view, url, QString());
  }
}

// Only type and middle-level cells have an arrow; product cells give null, so rotateArrow skips
// them.
std::shared_ptr<kit::ImageView> arrowOf(kit::TableViewCell& cell) {
  if (auto* level0 = dynamic_cast<CLTreeView_LEVEL0_Cell*>(&cell)) return level0->arrowView();
  if (auto* level1 = dynamic_cast<CLTreeView_LEVEL1_Cell*>(&cell)) return level1->arrowView();
  return nullptr;
}

// Gives the node the cell was last loaded with, so a tap can read the state the cell now shows.
std::shared_ptr<CLTreeViewNode> nodeOf(kit::TableViewCell& cell) {
  if (auto* level0 = dynamic_cast<CLTreeView_LEVEL0_Cell*>(&cell)) return level0->node;
  if (auto* level1 = dynamic_cast<CLTreeView_LEVEL1_Cell*>(&cell)) return level1->node;
  if (auto* level2 = dynamic_cast<CLTreeView_LEVEL2_Cell*>(&cell)) return level2->node;
  return nullptr;
}

// An expanded node's arrow is turned a quarter turn (π/2 radians); a collapsed one is not turned.
double arrowAngle(bool expanded) { return expanded ? std::numbers::pi / 2 : 0; }

}  // namespace

FlowDetail_ViewController::FlowDetail_ViewController() = default;
FlowDetail_ViewController::~FlowDetail_ViewController() = default;

void FlowDetail_ViewController::registerWithRouting() {
  Routing::sharedInstance().registerScreen(Routing::Route::UsageDetail, [](const Routing::Params&) {
    return std::make_shared<FlowDetail_ViewController>();
  });
}

// --- Set-up ---

void FlowDetail_ViewController::initNav() {
  // A 19×19 image button. Its closure holds only a weak pointer, so the navigation item does not
  // keep the controller alive.
  refreshButton_ = std::make_shared<kit::Button>(kit::Rect(0, 0, 19, 19), kit::Button::Type::Custom);
  refreshButton_->setBackgroundImage(kit::Image::named(QStringLiteral("refresh")), kit::Normal);
  std::weak_ptr<FlowDetail_ViewController> weak =
      std::static_pointer_cast<FlowDetail_ViewController>(sharedController());
  refreshButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->clickRightItem();
  });
  navigationItem()->setRightBarButtonItem(kit::BarButtonItem::withCustomView(refreshButton_));
}

void FlowDetail_ViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  initNav();
  setTitle(kTitle);
  view()->setBackgroundColor(hex("#FBFBFB"));
  // Nothing is shown from an earlier load before the first reply arrives.
  typeListArray_.clear();

  const kit::Size screen = kit::Screen::main().size();
  myTableView_ =
      std::make_shared<kit::TableView>(kit::Rect(0, 0, screen.width, screen.height - 64), kit::TableView::Style::Plain);
  auto self = std::static_pointer_cast<FlowDetail_ViewController>(sharedController());
  myTableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  myTableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  myTableView_->registerCell(CLTreeView_LEVEL0_Cell::kReuseIdentifier,
                             [] { return std::make_shared<CLTreeView_LEVEL0_Cell>(); });
  myTableView_->registerCell(CLTreeView_LEVEL1_Cell::kReuseIdentifier,
                             [] { return std::make_shared<CLTreeView_LEVEL1_Cell>(); });
  myTableView_->registerCell(CLTreeView_LEVEL2_Cell::kReuseIdentifier,
                             [] { return std::make_shared<CLTreeView_LEVEL2_Cell>(); });
  myTableView_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  view()->addSubview(myTableView_);

  // The header's height is set here because placeBigNum reads it; on a 320-wide screen it is 185 +
  // 30 = 215.
  headView_ = ProductViews::filled(kit::Rect(0, 0, screen.width, scaled(185) + 30), hex("#FBFBFB"));
  // The reply always comes later, on the main queue, when the head's labels exist.
  request();
  creatHeadView();

  auto footer = std::make_shared<kit::View>(kit::Rect());
  footer->setBackgroundColor(kit::Color::clearColor());
  myTableView_->setTableFooterView(footer);
}

// The refresh button reloads everything; the tree is rebuilt from the reply.
void FlowDetail_ViewController::clickRightItem() { request(); }

// Fills the header from the top down: a background picture scaled(130) high, the big number with
// its unit, a white band scaled(55) high split by a centred divider into total on the left and
// used on the right, each with its caption below, then a colour legend and the add-data button
// under the band.
void FlowDetail_ViewController::creatHeadView() {
  const double width = ProductViews::screenWidth();
  const kit::Color blue = hex("#6DCAF7");

  auto background = std::make_shared<kit::ImageView>(kit::Rect(0, 0, width, scaled(130)));
  background->setImage(kit::Image::named(QStringLiteral("Home_bg")));
  headView_->addSubview(background);

  auto caption = ProductViews::label(kit::Rect(10, 10, 0, 20), QStringLiteral("国内/省内/本地剩余:"),
                                     kit::Font::systemFont(14), blue);
  // sizeToFit only measures the text; the frame is then reset to keep the fixed height of 20 and
  // take the fitted width.
  caption->sizeToFit();
  caption->setFrame(kit::Rect(10, 10, caption->frame().width(), 20));
  headView_->addSubview(caption);

  bigNum_ = ProductViews::label(kit::Rect(0, 0, 0, 60), QStringLiteral("0"), kit::Font::systemFont(75),
                                kit::Color::whiteColor());
  headView_->addSubview(bigNum_);
  unitLabel_ = ProductViews::label(kit::Rect(0, 0, 25, 60), QStringLiteral("M"), kit::Font::systemFont(24),
                                   kit::Color::whiteColor());
  unitLabel_->setTextAlignment(kit::TextAlignment::Left);
  headView_->addSubview(unitLabel_);
  // Needs headView_'s frame from viewDidLoad, since the number's position depends on the header's
  // height.
  placeBigNum();

  const double bandTop = background->frame().maxY();
  const double bandHeight = scaled(55);
  headView_->addSubview(ProductViews::filled(kit::Rect(0, bandTop, width, bandHeight), kit::Color::whiteColor()));
  const double dividerTop = bandTop + scaled(8);
  // Half a point wide and centred: its left edge is width / 2 − 0.25.
  auto divider = ProductViews::filled(kit::Rect(width / 2 - 0.25, dividerTop, 0.5, scaled(40)), blue);
  headView_->addSubview(divider);
  const double lineHeight = scaled(20);
  totalLab_ = ProductViews::label(kit::Rect(0, dividerTop, width / 2, lineHeight), QStringLiteral("0M"),
                                  kit::Font::systemFont(17), blue, kit::TextAlignment::Center);
  headView_->addSubview(totalLab_);
  usedLab_ = ProductViews::label(kit::Rect(divider->frame().maxX(), dividerTop, width / 2, lineHeight),
                                 QStringLiteral("0M"), kit::Font::systemFont(17), blue, kit::TextAlignment::Center);
  headView_->addSubview(usedLab_);
  headView_->addSubview(
      ProductViews::label(kit::Rect(divider->frame().maxX(), usedLab_->frame().maxY(), width / 2, lineHeight),
                          QStringLiteral("已用"), kit::Font::systemFont(17), blue, kit::TextAlignment::Center));
  headView_->addSubview(ProductViews::label(kit::Rect(0, totalLab_->frame().maxY(), width / 2, lineHeight),
                                            QStringLiteral("总量"), kit::Font::systemFont(17), blue,
                                            kit::TextAlignment::Center));

  // The legend of the product bars: blue is the part used, grey the part left.
  const double legendTop = bandTop + bandHeight + 10;
  auto usedSquare = ProductViews::filled(kit::Rect(15, legendTop, 10, 10), hex("#12B7F5"));
  headView_->addSubview(usedSquare);
  auto usedCaption = ProductViews::label(kit::Rect(usedSquare->frame().maxX() + 5, legendTop, 0, 10),
                                         QStringLiteral("已用流量"), kit::Font::systemFont(12), hex("#939393"));
  usedCaption->sizeToFit();
  usedCaption->setFrame(kit::Rect(usedSquare->frame().maxX() + 5, legendTop, usedCaption->frame().width(), 10));
  // The grey square sits 20 past the end of the used caption, so the legend follows the captions'
  // measured widths.
  auto leftSquare =
      ProductViews::filled(kit::Rect(usedCaption->frame().maxX() + 20, legendTop, 10, 10), hex("#EEEEEE"));
  headView_->addSubview(leftSquare);
  headView_->addSubview(usedCaption);
  auto leftCaption = ProductViews::label(kit::Rect(leftSquare->frame().maxX() + 5, legendTop, 0, 10),
                                         QStringLiteral("剩余流量"), kit::Font::systemFont(12), hex("#939393"));
  leftCaption->sizeToFit();
  leftCaption->setFrame(kit::Rect(leftSquare->frame().maxX() + 5, legendTop, leftCaption->frame().width(), 10));
  headView_->addSubview(leftCaption);

  // Right-aligned 15 from the edge, with its top at the band's bottom, level with the legend row.
  plusFlowButton_ = ProductViews::titledButton(kit::Rect(width - 15 - 80, bandTop + bandHeight, 80, 30),
                                               QStringLiteral("加流量>>"), hex("#F89800"), kit::Font::systemFont(14));
  std::weak_ptr<FlowDetail_ViewController> weak =
      std::static_pointer_cast<FlowDetail_ViewController>(sharedController());
  plusFlowButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->plusFlowBtnCkick();
  });
  headView_->addSubview(plusFlowButton_);

  // Set only after all subviews are in place.
  myTableView_->setTableHeaderView(headView_);
}

// Centres the number horizontally with its bottom at the header height minus scaled(100), and puts
// the unit 10 to its right. On a 320-wide screen with a header 215 high, the bottom is at 115; an
// 80-wide number sits at x 120 and the unit at x 210. It must run again after every text change,
// since the width follows the text.
void FlowDetail_ViewController::placeBigNum() {
  const double width = ProductViews::screenWidth();
  const double headHeight = headView_->frame().height();
  bigNum_->sizeToFit();
  const double numWidth = bigNum_->frame().width();
  const double bottom = headHeight - scaled(100);
  bigNum_->setFrame(kit::Rect((width - numWidth) / 2, bottom - 60, numWidth, 60));
  unitLabel_->setFrame(kit::Rect(bigNum_->frame().maxX() + 10, bottom - 60, 25, 60));
}

// --- Loading ---

void FlowDetail_ViewController::request() {
  Tip::tipProgress(QString(), view());
  std::weak_ptr<FlowDetail_ViewController> weak =
      std::static_pointer_cast<FlowDetail_ViewController>(sharedController());
  WebService::sharedInstance().asyncFlowDetailPagesuccess(
      MainThread::bind(weak,
                       [](FlowDetail_ViewController& self, const FlowQueryNewModel& model) {
                         // Counts every reply, success or failure.
                         ++self.repliesHandled_;
                         Tip::tipHideOnView(self.view());
                         self.handleReply(model);
                       }),
      MainThread::bind(weak, [](FlowDetail_ViewController& self, const kit::Error& error) {
        ++self.repliesHandled_;
        // A failure leaves the header and the tree as they were.
        Tip::tipError(error.description, self.view());
      }));
}

void FlowDetail_ViewController::handleReply(const FlowQueryNewModel& model) {
  // The amount left is shown as it arrives, with no unit; the unit label supplies the "M".
  bigNum_->setText(model.leave);
  placeBigNum();
  totalLab_->setText(kit::text::format(QStringLiteral("%@M"), model.total));
  usedLab_->setText(kit::text::format(QStringLiteral("%@M"), model.used));
  // Cleared first so a refresh does not add to the previous types.
  typeListArray_.clear();
  for (const typeListModel& type : model.typeList.value_or(std::vector<typeListModel>{})) {
    // A type without products has no row.
    if (type.proList && !type.proList->empty()) typeListArray_.push_back(type);
  }
  // The tree must be rebuilt before it is flattened into the rows shown.
  addTestData();
  reloadDataForDisplayArray();
}

// Parses both amounts as integers and gives the filled part of a bar of the given width; for
// example, width 200, used "30" and total "120" give 50.
double FlowDetail_ViewController::progressValueFor(double width, const QString& proUsed, const QString& proTotal) {
  const double used = double(kit::text::integerValue(proUsed));
  const double total = double(kit::text::integerValue(proTotal));
  return width * used / total;
}

// Only the exact text "0" drops the carried-over part; any other text, an empty one included,
// gives the long form, for example 总量500M (含100M结转).
QString FlowDetail_ViewController::totalLine(const QString& proTotal, const QString& transfer) {
  if (transfer == QStringLiteral("0")) return kit::text::format(QStringLiteral("总量%@M"), proTotal);
  return kit::text::format(QStringLiteral("总量%@M (含%@M结转)"), proTotal, transfer);
}

// Builds two depths only: type nodes with type 0 and product nodes with type 2 directly under
// them. No type-1 node is made here. A node's type picks its cell class and row height.
void FlowDetail_ViewController::addTestData() {
  // Every reply starts with all types collapsed.
  dataArray_.clear();
  // The fill is the used share of the bar's own width.
  const double width = CLTreeView_LEVEL2_Cell::barWidth(ProductViews::screenWidth());
  for (const typeListModel& type : typeListArray_) {
    auto typeNode = std::make_shared<CLTreeViewNode>();
    typeNode->nodeLevel = 0;
    typeNode->type = 0;
    CLTreeView_LEVEL0_Model model0;
    model0.name = type.typeName;
    model0.zongShengyu = kit::text::format(QStringLiteral("剩余%@M"), type.typeLeave);
    typeNode->nodeData = model0;
    for (const proListModel& product : type.proList.value_or(std::vector<proListModel>{})) {
      auto productNode = std::make_shared<CLTreeViewNode>();
      productNode->nodeLevel = 2;
      productNode->type = 2;
      CLTreeView_LEVEL2_Model model2;
      model2.name = product.proName;
      model2.signture = totalLine(product.proTotal, product.transfer);
      model2.shengYu = kit::text::format(QStringLiteral("剩余%@M"), product.proLeave);
      model2.progressValue = progressValueFor(width, product.proUsed, product.proTotal);
      productNode->nodeData = model2;
      typeNode->sonNodes.push_back(productNode);
    }
    dataArray_.push_back(typeNode);
  }
  myTableView_->reloadData();
}

void FlowDetail_ViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

// --- Tree ---

void FlowDetail_ViewController::reloadDataForDisplayArray() {
  std::vector<std::shared_ptr<CLTreeViewNode>> shown;
  for (const auto& node : dataArray_) {
    shown.push_back(node);
    if (!node->isExpanded) continue;
    for (const auto& child : node->sonNodes) {
      shown.push_back(child);
      if (!child->isExpanded) continue;
      for (const auto& grandchild : child->sonNodes) shown.push_back(grandchild);
    }
  }
  displayArray_ = std::move(shown);
  myTableView_->reloadData();
}

// Walks the tree like reloadDataForDisplayArray while counting rows shown, and flips the node at
// the given row before deciding whether to descend. A node expanded here therefore has its
// children listed in this same pass: with collapsed rows A and B, row 1 gives A, B, b1, b2.
void FlowDetail_ViewController::reloadDataForDisplayArrayChangeAt(long row) {
  std::vector<std::shared_ptr<CLTreeViewNode>> shown;
  long index = 0;
  for (const auto& node : dataArray_) {
    shown.push_back(node);
    if (index == row) node->isExpanded = !node->isExpanded;
    ++index;
    if (!node->isExpanded) continue;
    for (const auto& child : node->sonNodes) {
      shown.push_back(child);
      if (index == row) child->isExpanded = !child->isExpanded;
      ++index;
      if (!child->isExpanded) continue;
      // The third depth is never toggled; it only moves the index on.
      for (const auto& grandchild : child->sonNodes) shown.push_back(grandchild);
      // Jumps past the listed grandchildren so the index keeps matching the display positions of
      // later rows.
      index += long(child->sonNodes.size());
    }
  }
  displayArray_ = std::move(shown);
  myTableView_->reloadData();
}

// Animates the arrow to the given angle over kArrowSeconds; cells without an arrow are left alone.
void FlowDetail_ViewController::rotateArrow(kit::TableViewCell& cell, double angle) {
  auto arrow = arrowOf(cell);
  if (!arrow) return;
  kit::ViewAnimation::animate(kArrowSeconds, 0, 0,
                              [&] { arrow->setTransform(kit::AffineTransform::makeRotation(angle)); });
}

// Nothing happens outside a navigation controller.
void FlowDetail_ViewController::plusFlowBtnCkick() {
  auto navigation = navigationController();
  if (!navigation) return;
  navigation->pushViewController(std::make_shared<AddFlowOneViewController>(), true);
}

// --- Table ---

long FlowDetail_ViewController::numberOfSections(kit::TableView&) { return 1; }

long FlowDetail_ViewController::numberOfRows(kit::TableView&, long) { return long(displayArray_.size()); }

std::shared_ptr<kit::TableViewCell> FlowDetail_ViewController::cellForRow(kit::TableView& tableView,
                                                                          const kit::IndexPath& indexPath) {
  // The node's type picks the cell class: 0 and 1 have their own, and any other value uses the
  // product cell.
  const auto& node = displayArray_.at(size_t(indexPath.row));
  const QString identifier = node->type == 0   ? CLTreeView_LEVEL0_Cell::kReuseIdentifier
                             : node->type == 1 ? CLTreeView_LEVEL1_Cell::kReuseIdentifier
                                               : CLTreeView_LEVEL2_Cell::kReuseIdentifier;
  auto cell = tableView.dequeueReusableCell(identifier, indexPath);
  loadDataForTreeViewCell(*cell, node);
  // Marks the cell for layout so it is arranged for the content just loaded.
  cell->setNeedsLayout();
  return cell;
}

// The cell class and the node's data kind must both match the node's type; on any mismatch the
// cell is left unchanged.
void FlowDetail_ViewController::loadDataForTreeViewCell(kit::TableViewCell& cell,
                                                        const std::shared_ptr<CLTreeViewNode>& node) {
  if (node->type == 0) {
    auto* level0 = dynamic_cast<CLTreeView_LEVEL0_Cell*>(&cell);
    const auto* model = std::get_if<CLTreeView_LEVEL0_Model>(&node->nodeData);
    if (!level0 || !model) return;
    // Stores the node in the cell so nodeOf can read it after a tap.
    level0->node = node;
    level0->name()->setText(model->name);
    level0->zongShengyu()->setText(model->zongShengyu);
    // The icon is touched only when one of its sources is given, so a reused cell keeps its
    // earlier picture otherwise.
    if (model->headImgPath || model->headImgUrl) fillIcon(level0->imageView(), model->headImgPath, model->headImgUrl);
    // A reused cell never shows another row's angle.
    level0->arrowView()->setTransform(kit::AffineTransform::makeRotation(arrowAngle(node->isExpanded)));
  } else if (node->type == 1) {
    auto* level1 = dynamic_cast<CLTreeView_LEVEL1_Cell*>(&cell);
    const auto* model = std::get_if<CLTreeView_LEVEL1_Model>(&node->nodeData);
    if (!level1 || !model) return;
    level1->node = node;
    level1->name()->setText(model->name);
    level1->sonCount()->setText(model->sonCnt);
    level1->arrowView()->setTransform(kit::AffineTransform::makeRotation(arrowAngle(node->isExpanded)));
  } else {
    auto* level2 = dynamic_cast<CLTreeView_LEVEL2_Cell*>(&cell);
    const auto* model = std::get_if<CLTreeView_LEVEL2_Model>(&node->nodeData);
    if (!level2 || !model) return;
    level2->node = node;
    level2->name()->setText(model->name);
    level2->signture()->setText(model->signture);
    level2->shengYu()->setText(model->shengYu);
    level2->setProgressValue(model->progressValue);
    // Product rows always go through fillIcon, which itself skips empty sources.
    fillIcon(level2->headImg(), model->headImgPath, model->headImgUrl);
  }
}

std::optional<double> FlowDetail_ViewController::heightForRow(kit::TableView&, const kit::IndexPath& indexPath) {
  const int type = displayArray_.at(size_t(indexPath.row))->type;
  // Type and middle-level rows are 50 high; product rows and any other type are 80.
  return type == 0 || type == 1 ? 50.0 : 80.0;
}

void FlowDetail_ViewController::didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
  // Rows outside displayArray_, including negative ones, are ignored.
  if (indexPath.row < 0 || size_t(indexPath.row) >= displayArray_.size()) return;
  // The node is copied out before the rebuild, which replaces displayArray_.
  const auto tapped = displayArray_.at(size_t(indexPath.row));
  // Product rows also pass through the rebuild, but only type and middle-level rows get an arrow
  // turn.
  reloadDataForDisplayArrayChangeAt(indexPath.row);
  if (tapped->type == 2) return;
  // Lays out the reloaded table so the row's cell can be fetched with its new content.
  tableView.layoutIfNeeded();
  auto cell = tableView.cellForRow(indexPath);
  if (!cell) return;
  const auto shown = nodeOf(*cell);
  if (!shown) return;
  // The filled cell already stands at the new angle; the turn starts from the old one.
  if (auto arrow = arrowOf(*cell)) {
    kit::ViewAnimation::performWithoutAnimation(
        [&] { arrow->setTransform(kit::AffineTransform::makeRotation(arrowAngle(!shown->isExpanded))); });
  }
  // Turns the arrow to the angle that matches the new state.
  rotateArrow(*cell, arrowAngle(shown->isExpanded));
}
