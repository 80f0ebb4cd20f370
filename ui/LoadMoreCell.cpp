/*
 * Builds a load-more row in code, with a label and a hidden-until-needed spinner. It registers an
 * interface-file entry whose factory builds a cell and runs awakeFromNib. getInstance goes through
 * that entry. awakeFromNib sets the idle look and the tap, and showLoading and stopLoading switch
 * between the label and the spinner. Taps reach the delegate, which is held weakly.
 */
#include "ui/LoadMoreCell.h"

#include "Categories/UIColor_Common.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

const QString kNib = QStringLiteral("LoadMoreCell");

void registerInterfaceFile() {
  // The entry is registered on the first call only.
  if (kit::Nib::exists(kNib)) return;
  kit::Nib::registerNib(kNib, [] {
    auto cell = std::make_shared<LoadMoreCell>();
    cell->awakeFromNib();
    return std::vector<std::shared_ptr<kit::View>>{cell};
  });
}

}  // namespace

LoadMoreCell::LoadMoreCell() : kit::TableViewCell(kit::TableViewCell::Style::Default, QStringLiteral("LoadMoreCell")) {
  // The label follows the cell's size, while the spinner keeps its frame with flexible side
  // margins.
  setFrame(kit::Rect(0, 0, 320, 44));
  labelLoadMore_ = std::make_shared<kit::Label>(kit::Rect(0, 0, 320, 44));
  labelLoadMore_->setText(QStringLiteral("点击加载更多"));
  labelLoadMore_->setTextAlignment(kit::TextAlignment::Center);
  labelLoadMore_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  contentView()->addSubview(labelLoadMore_);
  indiView_ = std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorView::Style::Gray);
  indiView_->setFrame(kit::Rect(150, 12, 20, 20));
  indiView_->setAutoresizingMask(kit::FlexibleLeftMargin | kit::FlexibleRightMargin);
  contentView()->addSubview(indiView_);
}

std::shared_ptr<LoadMoreCell> LoadMoreCell::getInstance() {
  registerInterfaceFile();
  const auto views = kit::Nib::instantiate(kNib);
  // If the entry yields no LoadMoreCell, a cell built directly is returned, without awakeFromNib's
  // set-up.
  auto cell = views.empty() ? nullptr : std::dynamic_pointer_cast<LoadMoreCell>(views.back());
  return cell ? cell : std::make_shared<LoadMoreCell>();
}

void LoadMoreCell::awakeFromNib() {
  indiView_->setHidden(true);
  indiView_->stopAnimating();
  // The tap recogniser needs the label to take touches.
  labelLoadMore_->setUserInteractionEnabled(true);
  // The closure holds the cell weakly, because the cell owns the label, which owns the recogniser
  // that holds the closure.
  std::weak_ptr<LoadMoreCell> weak = std::static_pointer_cast<LoadMoreCell>(sharedView());
  labelLoadMore_->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer&) {
    if (auto self = weak.lock()) self->loadMoreBtnClick();
  }));
  labelLoadMore_->setFont(kit::Font::systemFont(14));
  labelLoadMore_->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#989898")));
}

void LoadMoreCell::loadMoreBtnClick() {
  // With no delegate set, or the delegate gone, the tap does nothing.
  if (auto delegate = delegate_.lock()) delegate->loadMoreClick(*this);
}

void LoadMoreCell::showLoading() {
  // Hiding the label also takes away its tap while loading.
  labelLoadMore_->setHidden(true);
  indiView_->setHidden(false);
  indiView_->startAnimating();
}

void LoadMoreCell::stopLoading() {
  labelLoadMore_->setHidden(false);
  indiView_->setHidden(true);
  indiView_->stopAnimating();
}
