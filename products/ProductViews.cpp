/*
 * Builds the view pieces the data-plan screens share; each call returns a new, styled view that
 * the caller still has to place. detailTable and detailBarButton divide a page by the same
 * 60-point bar, so they are used together. The banner helpers set up a carousel and give it
 * picture addresses. leaveContainerLater schedules a guarded pop, and compressedHeight measures a
 * cell from its content's subview frames. No state is kept between calls.
 */
#include "products/ProductViews.h"

#include <algorithm>
#include <limits>

#include "Categories/UIColor_Common.h"
#include "core/model/ProductModels.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/BannerView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

namespace ProductViews {

// The text goes through Latin-1 into the shared colour helper, so only plain ASCII hex text is
// meaningful here.
kit::Color hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)); }

// Read from the main screen on each call, not from any view, so widths built on it follow the full
// screen even inside a narrower container.
double screenWidth() { return kit::Screen::main().size().width; }

std::shared_ptr<kit::Label> label(const kit::Rect& frame, const QString& text, const kit::Font& font,
                                  const kit::Color& color, kit::TextAlignment alignment) {
  auto made = std::make_shared<kit::Label>(frame);
  made->setText(text);
  made->setFont(font);
  made->setTextColor(color);
  made->setTextAlignment(alignment);
  return made;
}

std::shared_ptr<kit::View> filled(const kit::Rect& frame, const kit::Color& color) {
  auto view = std::make_shared<kit::View>(frame);
  view->setBackgroundColor(color);
  return view;
}

std::shared_ptr<kit::Button> titledButton(const kit::Rect& frame, const QString& title, const kit::Color& titleColor,
                                          const kit::Font& font, std::optional<kit::Color> background) {
  auto button = std::make_shared<kit::Button>(frame, kit::Button::Type::Custom);
  button->setTitle(title, kit::Normal);
  button->setTitleColor(titleColor, kit::Normal);
  button->setFont(font);
  if (background) button->setBackgroundColor(*background);
  return button;
}

namespace {
// Shared by detailTable and detailBarButton: on a page 600 tall the table takes 0 to 540, and the
// 40-point button sits at 550, leaving 10 points above and below it.
constexpr double kDetailBarHeight = 60;
}  // namespace

std::shared_ptr<kit::TableView> detailTable(const kit::Rect& pageBounds) {
  auto table = std::make_shared<kit::TableView>(
      kit::Rect(0, 0, pageBounds.width(), pageBounds.height() - kDetailBarHeight), kit::TableView::Style::Plain);
  table->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  table->setBackgroundColor(hex("#FBFBFB"));
  table->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  table->setTableFooterView(std::make_shared<kit::View>(kit::Rect()));
  return table;
}

std::shared_ptr<kit::Button> detailBarButton(const kit::Rect& pageBounds, const QString& title) {
  auto button = titledButton(kit::Rect(15, pageBounds.height() - kDetailBarHeight + 10, pageBounds.width() - 30, 40),
                             title, kit::Color::whiteColor(), kit::Font::systemFont(17), hex("#12B7F5"));
  button->layer()->setCornerRadius(5);
  button->setAutoresizingMask(kit::FlexibleTopMargin | kit::FlexibleWidth);
  return button;
}

void loadIcon(const std::shared_ptr<kit::ImageView>& view, const std::optional<QString>& url,
              const QString& placeholderName) {
  // An address that is present but empty still reaches the loader; only a missing view or address
  // returns early, without even setting the placeholder.
  if (!view || !url) return;
  // The loader shows the placeholder at once and leaves it when the load fails.
  kit::ImageLoader::shared().setImage(view, *url, placeholderName);
}

std::shared_ptr<kit::BannerView> banner(const kit::Rect& frame, const QString& placeholderName,
                                        std::weak_ptr<kit::BannerViewDelegate> delegate) {
  auto made = std::make_shared<kit::BannerView>(frame);
  made->setInfiniteLoop(true);
  made->setDelegate(std::move(delegate));
  made->setPageControlStyle(kit::BannerView::PageControlStyle::Classic);
  made->setAutoScrollTimeInterval(5.0);
  made->setBannerImageViewContentMode(kit::ContentMode::ScaleToFill);
  made->setPlaceholderImageName(placeholderName);
  return made;
}

void showBannerEntries(kit::BannerView& banner, const std::vector<AdInfoListModel>& entries) {
  QStringList urls;
  // An entry without a picture adds an empty address instead of being skipped, so the nth picture
  // stays the nth entry.
  for (const AdInfoListModel& entry : entries) urls << entry.image.value_or(QString());
  banner.setImageURLStringsGroup(urls);
  // This only ever turns auto scroll off: with zero or several entries it is left as it was, and a
  // later call with more entries does not turn it back on.
  if (urls.size() == 1) banner.setAutoScroll(false);
}

QString describe(const std::optional<QString>& text) {
  return text ? kit::text::describe(QVariant(*text)) : kit::text::describe(QVariant());
}

void leaveContainerLater(kit::ViewController& page, double seconds) {
  std::shared_ptr<kit::ViewController> container = page.parentViewController();
  if (!container) container = page.sharedController();
  const std::shared_ptr<kit::NavigationController> navigation = page.navigationController();
  if (!container || !navigation) return;
  // The weak captures keep the delay from holding the screens alive; if either is gone when it
  // fires, nothing happens.
  std::weak_ptr<kit::ViewController> weakContainer = container;
  std::weak_ptr<kit::NavigationController> weakNavigation = navigation;
  kit::after(seconds, [weakContainer, weakNavigation] {
    const auto container = weakContainer.lock();
    const auto navigation = weakNavigation.lock();
    if (!container || !navigation) return;
    if (navigation->topViewController() == container) navigation->popViewController(true);
  });
}

double compressedHeight(const kit::TableViewCell& cell) {
  double top = std::numeric_limits<double>::max();
  double bottom = 0;
  for (const auto& subview : cell.contentView()->subviews()) {
    if (subview->isHidden()) continue;
    top = std::min(top, subview->frame().minY());
    bottom = std::max(bottom, subview->frame().maxY());
  }
  // With no visible subview, bottom stays at 0, so this returns 0 instead of adding the unchanged
  // maximum.
  if (bottom <= 0) return 0;
  // Example: visible subviews spanning 15 to 65 give 65 + 15 = 80. A subview above the content's
  // top adds no margin, since a negative top is clamped to 0.
  return bottom + std::max(0.0, top);
}

}  // namespace ProductViews
