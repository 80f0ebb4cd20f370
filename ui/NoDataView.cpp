/*
 * Builds the panel in code and registers a layout under the class's name that yields one such
 * panel. getInstance hands out a fresh, set-up panel on every call, and the two show helpers put a
 * fixed text into one and centre it in a screen's view. Only a weak reference to the panel shown
 * last is kept, so hide reaches that panel alone and leaves ownership to its superview and
 * callers.
 */
#include "ui/NoDataView.h"

#include "Categories/UIView_LytConstraint.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ShimmerView.h"
#include "platform/ui/ViewController.h"

namespace {

const QString kNib = QStringLiteral("NoDataView");

// The panel shown last; hide() takes it off.
std::weak_ptr<NoDataView>& lastShown() {
  static std::weak_ptr<NoDataView> panel;
  return panel;
}

// The interface file: a picture over a two-line label that shimmers, 240 x 200.
void registerInterfaceFile() {
  // Registration happens once; later calls find the layout and leave it as it is.
  if (kit::Nib::exists(kNib)) return;
  kit::Nib::registerNib(kNib, [] {
    // Each instantiation builds a new panel at the designed 240 x 200 size, so the constructor's
    // subviews are already in place.
    auto panel = std::make_shared<NoDataView>(kit::Rect(0, 0, 240, 200));
    return std::vector<std::shared_ptr<kit::View>>{panel};
  });
}

}  // namespace

NoDataView::NoDataView(const kit::Rect& frame) : kit::View(frame) {
  noDataImgView_ = std::make_shared<kit::ImageView>(kit::Rect(70, 10, 100, 100));
  noDataImgView_->setImage(kit::Image::named(QStringLiteral("myshop_nogoods")));
  noDataImgView_->setContentMode(kit::ContentMode::ScaleAspectFit);
  addSubview(noDataImgView_);
  shimmeringView_ = std::make_shared<kit::ShimmerView>(kit::Rect(0, 120, 240, 60));
  // The label fills the shimmer view's bounds (240 x 60 at the origin) and becomes its content, so
  // the shimmer plays over the text.
  nodataTipLB_ = std::make_shared<kit::Label>(shimmeringView_->bounds());
  nodataTipLB_->setNumberOfLines(0);
  nodataTipLB_->setTextAlignment(kit::TextAlignment::Center);
  nodataTipLB_->setFont(kit::Font::systemFont(15));
  shimmeringView_->setContentView(nodataTipLB_);
  addSubview(shimmeringView_);
}

// Shimmer is switched off before the subviews go.
NoDataView::~NoDataView() { stopShimmer(); }

std::shared_ptr<NoDataView> NoDataView::getInstance() {
  registerInterfaceFile();
  const auto views = kit::Nib::instantiate(kNib);
  // A panel built directly stands in when the layout yields nothing or a view of another type, so
  // the result is never null.
  auto panel = views.empty() ? nullptr : std::dynamic_pointer_cast<NoDataView>(views.front());
  if (!panel) panel = std::make_shared<NoDataView>(kit::Rect(0, 0, 240, 200));
  // Colours and the constraint mode are set here on every panel getInstance returns.
  panel->initilize();
  return panel;
}

void NoDataView::awakeFromNib() {
  setBackgroundColor(kit::Color::fromRGBA(1, 0.231, 0.188));
  nodataTipLB_->setTextColor(kit::Color::fromRGBA(222 / 255.0, 222 / 255.0, 222 / 255.0, 1));
}

void NoDataView::initilize() {
  // initilize runs this itself, so the colours are set however the panel was made.
  awakeFromNib();
  setTranslatesAutoresizingMaskIntoConstraints(false);
}

void NoDataView::startShimmer() {
  if (shimmeringView_) shimmeringView_->setShimmering(true);
}

void NoDataView::stopShimmer() {
  if (shimmeringView_) shimmeringView_->setShimmering(false);
}

std::shared_ptr<NoDataView> NoDataView::showNoDataInCtrl(const std::shared_ptr<kit::ViewController>& controller) {
  auto panel = getInstance();
  panel->showInCtrl(controller, QStringLiteral("这里什么都没有\n去别的地方看看吧"));
  return panel;
}

std::shared_ptr<NoDataView> NoDataView::showNetErrorInCtrl(const std::shared_ptr<kit::ViewController>& controller) {
  auto panel = getInstance();
  panel->showInCtrl(controller, QStringLiteral("网络不给力"));
  return panel;
}

void NoDataView::showInCtrl(const std::shared_ptr<kit::ViewController>& controller, const QString& tips) {
  // Without a screen nothing changes, not even the text.
  if (!controller) return;
  nodataTipLB_->setText(tips);
  const auto& host = controller->view();
  // The panel is added before its constraints are made, since centring relates it to its parent.
  host->addSubview(sharedView());
  setTranslatesAutoresizingMaskIntoConstraints(false);
  auto self = sharedView();
  UIView_LytConstraint::lyt_centerInParent(self);
  // The panel keeps its designed size while the constraints centre it.
  const auto size = UIView_LytConstraint::lyt_constraintsBySettingSize(self, frame().size);
  addConstraints(size);
  host->layoutIfNeeded();
  // This replaces the earlier record, so a later hide removes only this panel.
  lastShown() = std::static_pointer_cast<NoDataView>(self);
}

void NoDataView::hide() {
  if (auto panel = lastShown().lock()) {
    panel->stopShimmer();
    panel->removeFromSuperview();
  }
  // The record is cleared even when the panel was already gone, so a second hide does nothing.
  lastShown().reset();
}
