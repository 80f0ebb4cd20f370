#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextAttributes.h"

struct AdInfoListModel;

namespace kit {
class BannerView;
class BannerViewDelegate;
class Button;
class ImageView;
class Label;
class TableView;
class TableViewCell;
class View;
class ViewController;
}  // namespace kit

// The small view-building steps the data-plan screens repeat: colours from hex text, labels,
// buttons and lines, remote icons with a bundle placeholder, and the heights rows take.
namespace ProductViews {

// The colours the screens use, by their hex text.
[[nodiscard]] kit::Color hex(const char* text);
// The main screen's width in points.
[[nodiscard]] double screenWidth();

[[nodiscard]] std::shared_ptr<kit::Label> label(const kit::Rect& frame, const QString& text, const kit::Font& font,
                                                const kit::Color& color,
                                                kit::TextAlignment alignment = kit::TextAlignment::Left);
// A view of one colour.
[[nodiscard]] std::shared_ptr<kit::View> filled(const kit::Rect& frame, const kit::Color& color);
// A button with a title in one colour and font over a background colour (none: clear).
[[nodiscard]] std::shared_ptr<kit::Button> titledButton(const kit::Rect& frame, const QString& title,
                                                        const kit::Color& titleColor, const kit::Font& font,
                                                        std::optional<kit::Color> background = std::nullopt);

// A package or exchange detail page: its plain table fills the page above a 60-point bar, which
// holds one wide button with the action's title.
[[nodiscard]] std::shared_ptr<kit::TableView> detailTable(const kit::Rect& pageBounds);
[[nodiscard]] std::shared_ptr<kit::Button> detailBarButton(const kit::Rect& pageBounds, const QString& title);

// A remote picture into the image view through the shared loader: the placeholder at once, the
// picture when it arrives, the placeholder again when it fails. Without an address the view is
// left as it is.
void loadIcon(const std::shared_ptr<kit::ImageView>& view, const std::optional<QString>& url,
              const QString& placeholderName);

// The list pages' banner: endless, classic page dots, 5.0 s, pictures stretched to fill, the
// bundle placeholder, the delegate told of taps.
[[nodiscard]] std::shared_ptr<kit::BannerView> banner(const kit::Rect& frame, const QString& placeholderName,
                                                      std::weak_ptr<kit::BannerViewDelegate> delegate);
// The entries' pictures in list order; with a single one the banner stops scrolling by itself.
void showBannerEntries(kit::BannerView& banner, const std::vector<AdInfoListModel>& entries);

// "%@" of an optional text: the text, or "(null)" when there is none.
[[nodiscard]] QString describe(const std::optional<QString>& text);

// After a failed detail: `seconds` later the page's container (the screen the page belongs to)
// leaves its navigation stack, but only while it is still the top screen there; a container
// that has gone, or that another screen now covers, stays as it is.
void leaveContainerLater(kit::ViewController& page, double seconds);

// The height a cell's content needs: from its top-most to its bottom-most visible view, with
// the space above repeated below (the compressed fitting height of a row laid out in code).
[[nodiscard]] double compressedHeight(const kit::TableViewCell& cell);

}  // namespace ProductViews
