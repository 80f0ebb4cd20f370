/*
 * Shows a loading cover over a host view and takes it away again. showLoadingOnView gets a cover
 * through the registered interface file, adds it to the host and pins it to all four edges.
 * hideLoadingonView finds the cover again by its tag and removes it. The tag is set at
 * construction and does two jobs: it stops a second cover and it is the handle for removal. Each
 * layout pass runs shimmer, which wraps the label in a shimmer view the first time and afterwards
 * only resizes both to the cover.
 */
#include "ui/LoadingShrimmerView.h"

#include "Categories/UIColor_Common.h"
#include "Categories/UIView_LytConstraint.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ShimmerView.h"

namespace {

const QString kNib = QStringLiteral("LoadingShrimmerView");

void registerInterfaceFile() {
  // Registration happens once; later calls find the interface file already there and return at
  // once.
  if (kit::Nib::exists(kNib)) return;
  kit::Nib::registerNib(kNib, [] {
    auto cover = std::make_shared<LoadingShrimmerView>(kit::Rect(0, 0, 320, 480));
    cover->setBackgroundColor(kit::Color::whiteColor());
    return std::vector<std::shared_ptr<kit::View>>{cover};
  });
}

}  // namespace

LoadingShrimmerView::LoadingShrimmerView(const kit::Rect& frame) : kit::View(frame) {
  loadingLB_ = std::make_shared<kit::Label>(bounds());
  loadingLB_->setText(QStringLiteral("正在加载..."));
  loadingLB_->setTextAlignment(kit::TextAlignment::Center);
  loadingLB_->setFont(kit::Font::systemFont(16));
  loadingLB_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  addSubview(loadingLB_);
  initlize();
}

void LoadingShrimmerView::initlize() { setTag(kTag); }

void LoadingShrimmerView::shimmer() {
  loadingLB_->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#929292")));
  if (!shimmerView_) {
    shimmerView_ = std::make_shared<kit::ShimmerView>(bounds());
    addSubview(shimmerView_);
    shimmerView_->setContentView(loadingLB_);
    shimmerView_->setShimmering(true);
  }
  // Set up once; later layout passes only follow the cover's size.
  shimmerView_->setFrame(bounds());
  loadingLB_->setFrame(shimmerView_->bounds());
}

void LoadingShrimmerView::layoutSubviews() {
  kit::View::layoutSubviews();
  shimmer();
}

std::shared_ptr<LoadingShrimmerView> LoadingShrimmerView::loadingView() {
  registerInterfaceFile();
  const auto views = kit::Nib::instantiate(kNib);
  // The last top-level object is taken. When the file yields nothing, or an object of another
  // type, a plain cover with a default frame is made instead.
  auto cover = views.empty() ? nullptr : std::dynamic_pointer_cast<LoadingShrimmerView>(views.back());
  return cover ? cover : std::make_shared<LoadingShrimmerView>();
}

void LoadingShrimmerView::showLoadingOnView(const std::shared_ptr<kit::View>& host) {
  // A null host does nothing. A view already carrying the cover's tag makes the call do nothing,
  // so repeated calls still leave a single cover.
  if (!host || host->viewWithTag(kTag)) return;
  auto cover = loadingView();
  host->addSubview(cover);
  // Autoresizing is turned off so that only the four edge constraints decide the cover's size.
  cover->setTranslatesAutoresizingMaskIntoConstraints(false);
  UIView_LytConstraint::lyt_alignLeftToParent(cover);
  UIView_LytConstraint::lyt_alignRightToParent(cover);
  UIView_LytConstraint::lyt_alignTopToParent(cover);
  UIView_LytConstraint::lyt_alignBottomToParent(cover);
  // Laying out now gives the cover its size, so its layoutSubviews, and with it shimmer, can run
  // before the call returns.
  host->layoutIfNeeded();
}

void LoadingShrimmerView::hideLoadingonView(const std::shared_ptr<kit::View>& host) {
  if (!host) return;
  if (auto cover = host->viewWithTag(kTag)) cover->removeFromSuperview();
}
