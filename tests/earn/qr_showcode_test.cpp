// The "我的二维码" page: the card with the user's nick name and the code, its place on small
// screens, and the fling that springs back.
#include <QPainter>

#include <gtest/gtest.h>

#include "base/BaseViewController.h"
#include "core/profile/UserProfile.h"
#include "earn/QRCodeHelper.h"
#include "earn/ShowQRCodeViewController.h"
#include "platform/host/Driver.h"
#include "platform/services/CodeReader.h"
#include "platform/services/MetadataObject.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "server/InterfaceServer.h"
#include "tests/earn/qr_support.h"

namespace {

// An empty BaseViewController subclass that serves as the navigation root the helper pushes the
// code page from.
class Opener : public BaseViewController {};

// Pads the image with a 40-pixel white margin on every side, giving the code a quiet zone. A 250 x
// 250 image becomes 330 x 330 paper with the code drawn at (40, 40). Only the first QR result
// counts, and it returns an empty string when nothing is found.
QString decode(const kit::Image& image) {
  QImage paper(image.pixelWidth() + 80, image.pixelHeight() + 80, QImage::Format_RGB32);
  paper.fill(Qt::white);
  QPainter painter(&paper);
  painter.drawImage(QPoint(40, 40), image.qimage());
  painter.end();
  const auto found = kit::CodeReader::read(paper, {kit::MetadataObject::TypeQRCode});
  return found.empty() ? QString() : found.front().stringValue;
}

class MyCode : public qrtest::ClockTest {
protected:
  void SetUp() override {
    qrtest::ClockTest::SetUp();
    UserProfile::resetForTesting();
    auto info = std::make_shared<UserInfo>();
    info->mobile = QStringLiteral("13800138000");
    info->nickName = QStringLiteral("豆豆");
    UserProfile::sharedInstance().setUserInfo(info);
  }
  // Resets the profile before the base teardown, so this user is not seen by the next test.
  void TearDown() override {
    UserProfile::resetForTesting();
    qrtest::ClockTest::TearDown();
  }
  // Roots a navigation controller on an Opener, asks the helper to push the code page, and
  // advances the virtual clock half a second so the push can finish. Returns null when the top
  // controller is not a ShowQRCodeViewController, which is why every caller asserts non-null.
  std::shared_ptr<ShowQRCodeViewController> openMine(kit::testing::Driver& driver) {
    auto opener = std::make_shared<Opener>();
    auto navigation = kit::NavigationController::make(opener);
    driver.setRootViewController(navigation);
    QRCodeHelper::pushShowMyQRCodeBaseOnCtrl(opener);
    driver.advance(0.5);
    return std::dynamic_pointer_cast<ShowQRCodeViewController>(navigation->topViewController());
  }
};

TEST_F(MyCode, ShowsTheNickNameAndTheFriendCode) {
  kit::testing::Driver driver;
  auto page = openMine(driver);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->title(), QStringLiteral("我的二维码"));
  EXPECT_EQ(page->codeString(), QStringLiteral("friend://13800138000"));
  EXPECT_TRUE(driver.isShowing(QStringLiteral("豆豆")));
  EXPECT_TRUE(driver.isShowing(QStringLiteral("扫一扫上面的二维码图案，加我为好友")));
  // Each channel is 0x25 / 255, about 0.145, a dark grey.
  EXPECT_EQ(page->tipsLB()->textColor(), kit::Color::fromRGBA(0x25 / 255.0, 0x25 / 255.0, 0x25 / 255.0));
  EXPECT_EQ(page->QRCodeImgView()->frame().size, kit::Size(250, 250));
  // The code on the card, logo and all, reads back.
  EXPECT_EQ(decode(page->QRCodeImgView()->image()), QStringLiteral("friend://13800138000"));
  // No avatar address: the placeholder stays.
  EXPECT_FALSE(page->headerImgView()->image().isNull());
  // On the driver's default screen the card's top constraint is 40 points; the 320 x 480 screen
  // below gives 28.
  EXPECT_EQ(page->topCon(), 40);
  EXPECT_EQ(page->backView()->frame().y(), 40);
}

TEST_F(MyCode, TheAvatarComesThroughTheImageLoaderAndItsCache) {
  InterfaceServer::Options options;
  options.testControl = true;  // it counts the pictures asked for
  InterfaceServer server(options);
  QString error;
  ASSERT_TRUE(server.start(&error)) << error.toStdString();
  const QString path = QStringLiteral("/images/avatar_mine.png");
  // Copies the current user so the mobile and nick name stay, and adds an icon path on the local
  // server.
  auto info = std::make_shared<UserInfo>(*UserProfile::sharedInstance().userInfo());
  info->iconPath = server.baseUrl() + path;
  UserProfile::sharedInstance().setUserInfo(info);

  kit::testing::Driver driver;
  auto page = openMine(driver);
  ASSERT_NE(page, nullptr);
  const kit::Image placeholder = kit::Image::named(QStringLiteral("placeHoldTouX"));
  ASSERT_FALSE(placeholder.isNull());
  // Runs main-queue work until the header no longer shows the placeholder, meaning the loaded
  // avatar has arrived.
  ASSERT_TRUE(waitFor([&] { return !page->headerImgView()->image().isSameAs(placeholder); }));
  // The image loader's memory cache is keyed by the icon URL.
  const kit::Image cached = kit::ImageLoader::shared().cache().imageFromMemory(*info->iconPath);
  ASSERT_FALSE(cached.isNull());
  EXPECT_TRUE(page->headerImgView()->image().isSameAs(cached));

  // Another page shows it at once, from memory, without asking again.
  auto again = openMine(driver);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->headerImgView()->image().isSameAs(cached));
  // The server still counts one request for the avatar, so the second page took it from memory.
  EXPECT_EQ(server.control().mediaRequestCount(path), 1);
  // Lets pending replies finish before the server stops, so none of them reach a later test.
  flowtest::settleReplies();
  server.stop();
}

TEST_F(MyCode, SmallScreensMoveTheCardUp) {
  kit::testing::Driver driver(kit::Size(320, 480));
  auto page = openMine(driver);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->topCon(), 28);
  EXPECT_EQ(page->backView()->frame().y(), 28);
}

TEST_F(MyCode, AFlungCardSpringsBack) {
  kit::testing::Driver driver;
  auto page = openMine(driver);
  ASSERT_NE(page, nullptr);
  const kit::Point home = page->backView()->center();
  EXPECT_EQ(home, page->cardHome());
  // Drags from (187, 300) to (260, 420) over 0.2 seconds in 10 steps.
  driver.swipe(kit::Point(187, 300), kit::Point(260, 420), 0.2, 10);
  // The drag moved it; the fling turned into a spring home.
  EXPECT_NE(page->backView()->center(), home);
  // Four virtual seconds are enough for the spring to settle. The layer then sits within half a
  // point of home, and its animation key has been removed.
  driver.advance(4.0);
  EXPECT_NEAR(page->backView()->layer()->position().x, home.x, 0.5);
  EXPECT_NEAR(page->backView()->layer()->position().y, home.y, 0.5);
  EXPECT_EQ(kit::AnimationEngine::shared().animationForKey(page->backView()->layer().get(),
                                                           ShowQRCodeViewController::kAnimationKey),
            nullptr);
}

TEST_F(MyCode, TouchingTheCardStopsItsMove) {
  kit::testing::Driver driver;
  auto page = openMine(driver);
  ASSERT_NE(page, nullptr);
  // A faster, longer swipe (0.1 seconds, 6 steps), followed by 0.05 seconds so that the spring is
  // under way when the card is touched.
  driver.swipe(kit::Point(187, 300), kit::Point(300, 500), 0.1, 6);
  driver.advance(0.05);
  const auto& layer = page->backView()->layer();
  ASSERT_NE(kit::AnimationEngine::shared().animationForKey(layer.get(), ShowQRCodeViewController::kAnimationKey),
            nullptr);
  // Touching removes the keyed animation. The position recorded right after stays unchanged a
  // second later, so the card stays where it stopped.
  page->touchDown();
  EXPECT_EQ(kit::AnimationEngine::shared().animationForKey(layer.get(), ShowQRCodeViewController::kAnimationKey),
            nullptr);
  const kit::Point stopped = layer->position();
  driver.advance(1.0);
  EXPECT_EQ(layer->position(), stopped);
}

}  // namespace
