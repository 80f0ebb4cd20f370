/*
 * Shows and hides a loading cover. Show builds a cover on the main queue and adds it as the host's
 * top subview; hide later finds a view tagged kTag and removes it. Both blocks hold the host
 * weakly, so a host that has gone before the block runs is skipped.
 */
#include "Categories/UIView_Loading.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/View.h"

namespace UIView_Loading {

std::shared_ptr<kit::View> createLoadingView(const kit::View& host) {
  auto cover = std::make_shared<kit::View>(host.bounds());
  cover->setBackgroundColor(host.backgroundColor());
  cover->setTag(kTag);
  auto spinner = std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorView::Style::Gray);
  spinner->sizeToFit();
  // The spinner is centred in the cover's own bounds, so it sits in the middle whatever the host's
  // origin.
  spinner->setCenter(cover->bounds().center());
  spinner->setHidden(false);
  spinner->startAnimating();
  cover->addSubview(spinner);
  return cover;
}

void showLoading(const std::shared_ptr<kit::View>& view) {
  std::weak_ptr<kit::View> weak = view;
  kit::mainQueue().async([weak] {
    if (auto host = weak.lock()) host->addSubview(createLoadingView(*host));
  });
}

void hideLoading(const std::shared_ptr<kit::View>& view) {
  std::weak_ptr<kit::View> weak = view;
  kit::mainQueue().async([weak] {
    auto host = weak.lock();
    if (!host) return;
    if (auto cover = host->viewWithTag(kTag)) cover->removeFromSuperview();
  });
}

}  // namespace UIView_Loading
