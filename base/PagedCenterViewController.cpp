#include "base/PagedCenterViewController.h"

#include "platform/graphics/Screen.h"

std::shared_ptr<kit::TitledPageView> PagedCenterViewController::pagesView() {
  view();
  return pagesView_.lock();
}

void PagedCenterViewController::loadView() {
  const kit::Rect screen = kit::Screen::main().bounds();
  kit::TitledPageView::Configuration configuration;
  configuration.customBarButtonWidth = true;
  configuration.barButtonWidth = screen.width() * 0.5;
  configuration.barHeight = kBarHeight;
  auto pages = std::make_shared<kit::TitledPageView>(screen, makePages(), configuration, sharedController());
  pagesView_ = pages;
  setView(pages);
}

std::vector<std::shared_ptr<kit::ViewController>> PagedCenterViewController::childrenForAppearance() const {
  const auto pages = pagesView_.lock();
  const auto selected = pages ? pages->selectedController() : nullptr;
  // The selected page follows the container even before the paged view has placed it (its
  // view loads with its appearance); the other pages stay as they are.
  if (selected) return {selected};
  return {};
}
