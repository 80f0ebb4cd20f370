#pragma once

#include <memory>
#include <vector>

#include "base/BaseViewController.h"
#include "platform/ui/TitledPageView.h"

// The two-page centre container: a screen whose root view is a paged view with a title bar,
// made on first use from the pages a subclass gives (each a screen with its bar name), with bar
// buttons half the screen wide and a bar 40 points high. The pages are children of the
// container, so they reach its navigation controller; the selected page appears and disappears
// with the container. The container holds the paged view weakly: the view hierarchy keeps it.
class PagedCenterViewController : public BaseViewController {
public:
  static constexpr double kBarHeight = 40;

  // The paged view (loading the container's view on first use).
  [[nodiscard]] std::shared_ptr<kit::TitledPageView> pagesView();

  void loadView() override;

protected:
  // The pages in bar order, asked once, when the root view is made.
  [[nodiscard]] virtual std::vector<kit::TitledPageView::Page> makePages() = 0;
  [[nodiscard]] std::vector<std::shared_ptr<kit::ViewController>> childrenForAppearance() const override;

private:
  std::weak_ptr<kit::TitledPageView> pagesView_;
};
