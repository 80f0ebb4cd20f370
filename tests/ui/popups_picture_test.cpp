// The picture advertisement (shown only once its picture is there, fitted, closed by the shade,
// the close button or the picture) and the timed tip (its countdown on the virtual clock, the
// first tick at once, its growing picture).

#include <QStringList>

#include <future>
#include <gtest/gtest.h>
#include <thread>

#include "platform/foundation/Timer.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/ui/ComponentTestSupport.h"
#include "ui/PopViewTip.h"
#include "ui/PopupAdView.h"

namespace {

kit::Image picture(kit::Size size) {
  kit::ImageContext context(size, true, 1);
  context.context().fillRect(kit::Rect(kit::Point(), size), kit::Color::fromRGBA(0.07, 0.72, 0.96));
  return context.image();
}

class PopupAdTest : public ::testing::Test {
public:
  void SetUp() override {
    PopupAdView::setPictureLoaderForTesting(
        [this](const QString& address, std::function<void(const kit::Image&)> done) {
          requested << address;
          pending.push_back(std::move(done));
        });
  }
  void TearDown() override {
    PopupAdView::sharedInstance().close();
    PopupAdView::setPictureLoaderForTesting(nullptr);
  }
  // Answers the oldest request from a worker thread, as a download would.
  void answer(const kit::Image& image) {
    auto done = pending.front();
    pending.erase(pending.begin());
    std::thread([done, image] { done(image); }).join();
    stage.driver.idle();
  }
  std::shared_ptr<kit::View> showAd(PopupAdView::Callback onTap = {}) {
    PopupAdView::sharedInstance().popupInView(
        stage.view(), QStringLiteral("http://127.0.0.1/ad.png"),
        [this](PopupAdView&) { events << QStringLiteral("display"); },
        onTap ? onTap
              : [this](
                    PopupAdView&
                        p) { events << (p.superview() ? QStringLiteral("tap shown") : QStringLiteral("tap closed")); });
    return stage.view();
  }

  componenttest::Stage stage;
  QStringList requested;
  QStringList events;
  std::vector<std::function<void(const kit::Image&)>> pending;
};

TEST_F(PopupAdTest, ShowsOnlyOnceThePictureIsThere) {
  PopupAdView& ad = PopupAdView::sharedInstance();
  showAd();
  EXPECT_EQ(requested, QStringList{QStringLiteral("http://127.0.0.1/ad.png")});
  EXPECT_EQ(ad.superview(), nullptr);
  EXPECT_TRUE(events.isEmpty());

  answer(picture(kit::Size(200, 100)));
  EXPECT_EQ(ad.superview(), stage.view());
  EXPECT_EQ(events, QStringList{QStringLiteral("display")});
  EXPECT_EQ(ad.frame(), stage.view()->bounds());
  // 375 - 40 wide, the picture's proportions, in the middle of the host.
  EXPECT_EQ(ad.imageView()->frame(), kit::Rect(20, 333.5 - 84, 335, 168));
  EXPECT_EQ(ad.imageView()->layer()->cornerRadius(), 7);
  const kit::Rect shown = ad.imageView()->frame();
  const kit::Rect button = ad.closeButton()->frame();
  EXPECT_EQ(button.maxX(), shown.maxX() - 5);
  EXPECT_EQ(button.y(), shown.y() + 5);
  EXPECT_EQ(ad.subviews().back(), ad.closeButton());

  // What the screen shows: the shade over the white screen, the picture's colour inside it.
  const QImage image = stage.render();
  EXPECT_TRUE(componenttest::near(componenttest::colorAt(image, kit::Point(10, 100)), QColor(191, 191, 191)));
  EXPECT_TRUE(
      componenttest::near(componenttest::colorAt(image, kit::Point(40, shown.midY())), QColor(18, 184, 245), 10));
}

TEST_F(PopupAdTest, AFailedPictureShowsNothingAndALateOneIsIgnored) {
  PopupAdView& ad = PopupAdView::sharedInstance();
  showAd();
  answer(kit::Image());
  EXPECT_EQ(ad.superview(), nullptr);
  EXPECT_TRUE(events.isEmpty());

  // Two shows: the first picture comes after the second show replaced its view.
  showAd();
  showAd();
  answer(picture(kit::Size(100, 100)));
  EXPECT_EQ(ad.superview(), nullptr);
  answer(picture(kit::Size(300, 150)));
  EXPECT_EQ(ad.superview(), stage.view());
  EXPECT_EQ(ad.imageView()->bounds().size, kit::Size(335, 168));
  EXPECT_EQ(events, QStringList{QStringLiteral("display")});
  // Only the newest picture view is in the popup.
  int pictures = 0;
  for (const auto& v : ad.subviews()) pictures += std::dynamic_pointer_cast<kit::ImageView>(v) != nullptr;
  EXPECT_EQ(pictures, 1);
}

TEST_F(PopupAdTest, ClosingByShadeButtonOrPicture) {
  struct Case {
    const char* name;
    std::function<void(PopupAdTest&)> act;
    QStringList events;
  };
  const Case cases[] = {
      {"shade", [](PopupAdTest& t) { t.stage.driver.tapAt(kit::Point(8, 8)); }, {QStringLiteral("display")}},
      {"close button",
       [](PopupAdTest& t) { ASSERT_TRUE(t.stage.driver.tap(*PopupAdView::sharedInstance().closeButton())); },
       {QStringLiteral("display")}},
      {"picture: closed first, then told",
       [](PopupAdTest& t) {
         const kit::Rect shown = PopupAdView::sharedInstance().imageView()->frame();
         t.stage.driver.tapAt(kit::Point(shown.x() + 30, shown.maxY() - 20));
       },
       {QStringLiteral("display"), QStringLiteral("tap closed")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    showAd();
    answer(picture(kit::Size(300, 300)));
    ASSERT_EQ(PopupAdView::sharedInstance().superview(), stage.view());
    c.act(*this);
    EXPECT_EQ(PopupAdView::sharedInstance().superview(), nullptr);
    EXPECT_EQ(events, c.events);
  }
}

TEST_F(PopupAdTest, ThePictureTakesTheWidthLessTheMarginKeepingItsProportions) {
  struct Case {
    kit::Size picture, shown;
  };
  const Case cases[] = {
      {{335, 627}, {335, 627}},  // exactly the maximum: kept
      {{200, 100}, {335, 168}},  // 167.5 rounds away from zero
      {{1000, 500}, {335, 168}},
      {{100, 400}, {335, 1340}},  // only the width counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture.width);
    showAd();
    answer(picture(c.picture));
    EXPECT_EQ(PopupAdView::sharedInstance().imageView()->bounds().size, c.shown);
    EXPECT_EQ(PopupAdView::sharedInstance().imageView()->center(), kit::Point(187.5, 333.5));
  }
}

TEST(PopupAdLoader, AnAddressThePlatformCannotLoadShowsNothing) {
  // The platform's loader refuses what is not http(s) and answers on the main queue.
  componenttest::Stage stage;
  PopupAdView::setPictureLoaderForTesting(nullptr);
  bool displayed = false;
  for (const QString& address : {QStringLiteral("file:///etc/hostname"), QString()}) {
    PopupAdView::sharedInstance().popupInView(
        stage.view(), address, [&](PopupAdView&) { displayed = true; }, nullptr);
    stage.driver.idle();
    stage.driver.idle();
  }
  EXPECT_FALSE(displayed);
  EXPECT_EQ(PopupAdView::sharedInstance().superview(), nullptr);
}

class PopViewTipTest : public ::testing::Test {
protected:
  void TearDown() override { PopViewTip::shareInstance().close(); }
  void showTip(std::int64_t seconds) {
    PopViewTip::shareInstance().initPopViewTipInView(stage.view(), seconds, QStringLiteral("签到成功"),
                                                     QStringLiteral("unused"), nullptr,
                                                     [this](PopViewTip&) { ++taps; });
  }
  componenttest::Stage stage;
  int taps = 0;
};

TEST_F(PopViewTipTest, CountsDownFromTheMomentItShows) {
  struct Case {
    std::int64_t seconds;
    double gone;  // seconds after showing; 0: at once
  };
  const Case cases[] = {{-2, 0}, {0, 0}, {1, 0}, {2, 1}, {4, 3}};
  PopViewTip& tip = PopViewTip::shareInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    showTip(c.seconds);
    EXPECT_EQ(tip.totalTime(), c.seconds);
    EXPECT_EQ(tip.currentTime(), 1);  // the first tick counted on showing
    if (c.gone == 0) {
      EXPECT_EQ(tip.superview(), nullptr);
      EXPECT_FALSE(tip.timer());
      continue;
    }
    EXPECT_EQ(tip.superview(), stage.view());
    stage.driver.advance(c.gone - 0.01);
    EXPECT_EQ(tip.superview(), stage.view());
    stage.driver.advance(0.02);
    EXPECT_EQ(tip.superview(), nullptr);
    EXPECT_EQ(tip.currentTime(), c.seconds);
    // No timer left behind to count on.
    EXPECT_FALSE(tip.timer());
    stage.driver.advance(3);
    EXPECT_EQ(tip.currentTime(), c.seconds);
  }
}

TEST_F(PopViewTipTest, GrowsInThreeStagesAndClosesOnAnyTap) {
  showTip(10);
  PopViewTip& tip = PopViewTip::shareInstance();
  EXPECT_EQ(tip.frame(), stage.view()->bounds());
  EXPECT_EQ(tip.picture()->frame().size, kit::Size(295, 260));
  EXPECT_EQ(tip.picture()->center(), kit::Point(40 + 147.5, 150 + 130));
  EXPECT_EQ(tip.titleLabel()->frame(), kit::Rect(47.5, 30, 200, 50));
  EXPECT_EQ(tip.titleLabel()->textColor(), kit::Color::redColor());
  EXPECT_EQ(tip.titleLabel()->font().pointSize(), 25);
  auto shownScale = [&] { return tip.picture()->layer()->presentation().transform.decompose().scaleX; };
  EXPECT_NEAR(shownScale(), 0, 1e-9);
  struct Stage {
    double after;
    double scale;
  };
  const Stage stages[] = {{1.0, 1.0}, {0.5, 0.8}, {0.5, 1.0}};
  for (const Stage& s : stages) {
    stage.driver.advance(s.after);
    stage.driver.idle();
    EXPECT_NEAR(shownScale(), s.scale, 0.02);
  }
  // A second show starts again: count, picture and timer anew.
  showTip(10);
  EXPECT_EQ(tip.currentTime(), 1);
  int pictures = 0;
  for (const auto& v : tip.subviews()) pictures += std::dynamic_pointer_cast<kit::ImageView>(v) != nullptr;
  EXPECT_EQ(pictures, 1);
  stage.driver.advance(2.5);
  // A tap on the picture closes the tip like one on the shade, without the tap callback.
  stage.driver.tapAt(tip.picture()->frame().center());
  EXPECT_EQ(tip.superview(), nullptr);
  EXPECT_EQ(taps, 0);
}

}  // namespace
