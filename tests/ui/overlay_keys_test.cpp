// Return and Escape in the app's own overlays, as a computer's keyboard meets them: Escape closes
// what is in front as its cancel or close does; Return presses its one confirming button.
#include <QDateTime>
#include <QImage>
#include <QStringList>

#include <functional>
#include <gtest/gtest.h>
#include <optional>

#include "platform/host/Driver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "ui/ImageViewer.h"
#include "ui/MHDatePicker.h"
#include "ui/MyPopupView.h"

namespace {

class OverlayKeysTest : public ::testing::Test {
public:
  void SetUp() override {
    driver.window().setShowsOnScreenKeyboard(false);
    driver.setRootViewController(screen);
    driver.settle();
  }

  kit::testing::Driver driver;
  std::shared_ptr<kit::ViewController> screen = std::make_shared<kit::ViewController>();
  // What the overlay told its owner, in order.
  QStringList reports;
  // The overlay of the case; it is gone from the window once it closed.
  std::shared_ptr<kit::View> overlay;
};

TEST_F(OverlayKeysTest, EscapeClosesAndReturnConfirmsWhereOneButtonConfirms) {
  using Show = std::function<void(OverlayKeysTest&)>;
  const Show birthday = [](OverlayKeysTest& t) {
    auto picker = MHDatePicker::make();
    picker->didFinishSelectedDate([&t](const std::optional<QDateTime>& date) {
      t.reports << (date ? QStringLiteral("date") : QStringLiteral("no date"));
    });
    t.overlay = picker;
  };
  const Show webConfirm = [](OverlayKeysTest& t) {
    t.overlay =
        MyPopupView::popupInView(t.screen->view(), QStringLiteral("兑换确认"), QStringLiteral("确定兑换吗?"),
                                 QStringLiteral("再想想"), QStringLiteral("兑换"), [&t](MyPopupView& popup, int index) {
                                   t.reports << QStringLiteral("pressed %1").arg(index);
                                   popup.dismiss();
                                 });
  };
  const Show picture = [](OverlayKeysTest& t) {
    auto viewer = ImageViewer::make(t.driver.window().bounds());
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    viewer->setImage(kit::Image(image, 1));
    viewer->showFromRect(kit::Rect(20, 200, 60, 40), t.driver.windowPointer(), true);
    t.overlay = viewer;
  };

  struct Case {
    const char* overlay;
    Show show;
    const char* key;
    QStringList reports;
    bool closed;
  };
  const Case cases[] = {
      {"birthday picker", birthday, "Escape", {}, true},
      {"birthday picker", birthday, "Return", {"date"}, true},
      // The page's own buttons: the close mark answers 0, the right (confirming) button 2.
      {"web page's confirm", webConfirm, "Escape", {"pressed 0"}, true},
      {"web page's confirm", webConfirm, "Return", {"pressed 2"}, true},
      {"picture viewer", picture, "Escape", {}, true},
      {"picture viewer", picture, "Return", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1, %2").arg(QString::fromUtf8(c.overlay), QString::fromLatin1(c.key)).toStdString());
    reports.clear();
    c.show(*this);
    driver.settle();
    ASSERT_TRUE(overlay && overlay->window());
    EXPECT_EQ(driver.pressKey(QString::fromLatin1(c.key)), !c.reports.isEmpty() || c.closed);
    driver.settle();
    EXPECT_EQ(reports.join(u',').toStdString(), c.reports.join(u',').toStdString());
    EXPECT_EQ(overlay->window() == nullptr, c.closed);
    overlay->removeFromSuperview();
    overlay.reset();
    for (const auto& view : screen->view()->subviews()) view->removeFromSuperview();
  }
}

}  // namespace
