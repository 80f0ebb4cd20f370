#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace kit {

class Button;
class ScrollView;
class ViewController;

// Pages side by side under a title bar: a bar button per page with the page's name and a line
// under the selected one, and a horizontally paged area below that follows a swipe or a tap on
// the bar. Each page is a screen (a view controller) that becomes a child of the owner; its view
// is loaded when the page is first shown. While the owner is on screen the pages hear that they
// appear and disappear as the selection moves; the owner passes its own appearance on to the
// selected page only (its childrenForAppearance answers selectedController()). Main thread.
class TitledPageView : public View {
public:
  struct Page {
    std::shared_ptr<ViewController> controller;
    QString barName;
  };
  struct Configuration {
    // On: every bar button is barButtonWidth wide (from the left); off: the buttons share the width.
    bool customBarButtonWidth = false;
    double barButtonWidth = 0;
    double barHeight = 40;
    Color barColor = Color::whiteColor();
    Color titleColor = Color::fromRGBA(70 / 255.0, 70 / 255.0, 70 / 255.0);
    Color selectedTitleColor = Color::fromRGBA(18 / 255.0, 183 / 255.0, 245 / 255.0);
    Color lineColor = Color::fromRGBA(238 / 255.0, 238 / 255.0, 238 / 255.0);
    double titleFontSize = 15;
    double indicatorHeight = 2;
  };
  using PageChanged = std::function<void(long index)>;

  // The pages become children of the owner (held weakly); the first page is selected.
  TitledPageView(const Rect& frame, std::vector<Page> pages, const Configuration& configuration,
                 const std::shared_ptr<ViewController>& owner);
  ~TitledPageView() override;

  [[nodiscard]] const Configuration& configuration() const { return configuration_; }
  [[nodiscard]] long numberOfPages() const { return long(pages_.size()); }
  [[nodiscard]] const Page& page(long index) const { return pages_.at(size_t(index)); }
  [[nodiscard]] long selectedIndex() const { return selected_; }
  [[nodiscard]] std::shared_ptr<ViewController> selectedController() const;
  // Moves to the page (clamped to the pages there are), as a tap on its bar button does.
  void selectPage(long index, bool animated);
  // Told after the selection moved.
  void setPageChanged(PageChanged changed) { pageChanged_ = std::move(changed); }

  // --- Parts ---
  [[nodiscard]] const std::vector<std::shared_ptr<Button>>& barButtons() const { return buttons_; }
  [[nodiscard]] const std::shared_ptr<View>& bar() const { return bar_; }
  [[nodiscard]] const std::shared_ptr<View>& indicator() const { return indicator_; }
  [[nodiscard]] const std::shared_ptr<ScrollView>& pagesArea() const { return scroll_; }

  void layoutSubviews() override;

private:
  class ScrollWatcher;
  friend class ScrollWatcher;

  [[nodiscard]] Rect barButtonFrame(long index) const;
  void showPage(long index);
  void settleOnScrolledPage();
  void moveIndicator();
  void updateButtonColors();
  void changeSelection(long index);
  [[nodiscard]] bool ownerVisible() const;

  std::vector<Page> pages_;
  Configuration configuration_;
  std::weak_ptr<ViewController> owner_;
  std::shared_ptr<View> bar_;
  std::shared_ptr<View> barLine_;
  std::shared_ptr<View> indicator_;
  std::vector<std::shared_ptr<Button>> buttons_;
  std::shared_ptr<ScrollView> scroll_;
  std::shared_ptr<ScrollWatcher> watcher_;
  PageChanged pageChanged_;
  long selected_ = 0;
};

}  // namespace kit
