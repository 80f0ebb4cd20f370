// Image categories: colour images, rounded fills, scaled images and the scale-dependent context,
// circular crops, shadows, the watermark, gradients, the random pastel and the screenshot.

#include <QColor>

#include <cmath>
#include <gtest/gtest.h>
#include <set>

#include "Categories/ImageCacheAdapter.h"
#include "Categories/UIColor_RandomColor.h"
#include "Categories/UIImage_Circle.h"
#include "Categories/UIImage_FillColor.h"
#include "Categories/UIImage_Gradient.h"
#include "Categories/UIImage_Scale.h"
#include "Categories/UIImage_WaterMark.h"
#include "Categories/UIImage_colorful.h"
#include "Categories/UINavigationController_BackImg.h"
#include "Categories/UIView_Shadow.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/ImageCache.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayerRenderer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "tests/support/TestHome.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Tip.h"
#include "ui/UIView_Graphic.h"

namespace {

// Reads one pixel as a QColor with its alpha, so the checks can compare exact 8-bit channels such
// as 18, 183, 245.
QColor at(const kit::Image& image, int x, int y) { return QColor::fromRgba(image.pixelAt(x, y)); }

// Builds an image in which every point of the given size is filled with one colour, at the given
// scale, as a source whose pixels are all known.
kit::Image solid(kit::Size size, const kit::Color& color, double scale) {
  kit::ImageContext context(size, false, scale);
  context.context().fillRect(kit::Rect(0, 0, size.width, size.height), color);
  return context.image();
}

// Restores the screen's scale after a test changes it.
struct ScreenScale {
  // Initialised before the constructor body runs, so it holds the scale from before setScale. The
  // destructor puts it back even when an ASSERT ends the test early.
  double previous = kit::Screen::main().scale();
  explicit ScreenScale(double scale) { kit::Screen::main().setScale(scale); }
  ~ScreenScale() { kit::Screen::main().setScale(previous); }
};

}  // namespace

// The 1×1 colour image, the plain filled block and the rounded block all keep the colour's
// channels exactly, since 18/255, 183/255 and 245/255 each map back to their own 8-bit value.
TEST(ImageCategories, ColourImagesHoldExactlyTheColour) {
  const kit::Color teal = kit::Color::fromRGBA(18 / 255.0, 183 / 255.0, 245 / 255.0);
  const kit::Image dot = UIImage_colorful::imageWithColor(teal);
  EXPECT_EQ(dot.size(), kit::Size(1, 1));
  EXPECT_EQ(dot.scale(), 1.0);
  EXPECT_EQ(at(dot, 0, 0), QColor(18, 183, 245));

  const kit::Image block = UIImage_FillColor::getImgWithFillColorSize(teal, kit::Size(20, 10));
  EXPECT_EQ(block.pixelWidth(), 20);
  EXPECT_EQ(block.pixelHeight(), 10);
  EXPECT_EQ(at(block, 19, 9), QColor(18, 183, 245));

  const kit::Image rounded = UIImage_FillColor::imageWithColorCornerRadiusSize(teal, 8, kit::Size(40, 30));
  // These are the four outermost pixels of the 40×30 block; with a radius of 8, each corner is cut
  // away.
  for (const auto& [x, y] : {std::pair{0, 0}, {39, 0}, {0, 29}, {39, 29}}) {
    EXPECT_EQ(at(rounded, x, y).alpha(), 0) << x << "," << y << " lies outside the rounded rectangle";
  }
  EXPECT_EQ(at(rounded, 20, 15), QColor(18, 183, 245));
  // x 20 is halfway along the top edge, between the two corner arcs that end 8 points in from each
  // side, so the top row is filled there.
  EXPECT_EQ(at(rounded, 20, 0), QColor(18, 183, 245)) << "the straight edge is filled";
}

TEST(ImageCategories, ScaledImagesKeepTheirScaleAndTheContextFollowsTheScreen) {
  const kit::Image big = solid(kit::Size(30, 30), kit::Color::redColor(), 3.0);
  const kit::Image scaled = UIImage_Scale::imageScaledToSize(big, kit::Size(10, 20));
  EXPECT_EQ(scaled.scale(), 3.0);
  EXPECT_EQ(scaled.size(), kit::Size(10, 20));
  // Scaling changes the point size but keeps the scale, so 10 points at scale 3 give 30 pixels.
  EXPECT_EQ(scaled.pixelWidth(), 30);

  struct Case {
    double screenScale;
    int pixelWidth;
    bool opaque;
  };
  // The table pins what the shared context does at each screen scale. At 2, the 10-point context
  // is 20 pixels wide and opaque. At 3 and at 1, it is 10 pixels wide and transparent, so it does
  // not simply copy the screen's scale.
  for (const Case c : {Case{2.0, 20, true}, Case{3.0, 10, false}, Case{1.0, 10, false}}) {
    // Scoped to one loop pass, so each case ends by restoring the scale from before the test.
    ScreenScale screen(c.screenScale);
    UIImage_Scale::beginImageContextWithSize(kit::Size(10, 10));
    // A current context exists only between begin and end, so the image is taken before end closes
    // it.
    ASSERT_NE(UIImage_Scale::currentImageContext(), nullptr);
    const kit::Image drawn = UIImage_Scale::imageFromCurrentImageContext();
    UIImage_Scale::endImageContext();
    EXPECT_EQ(drawn.pixelWidth(), c.pixelWidth) << c.screenScale;
    // An opaque context starts black, a transparent one clear.
    EXPECT_EQ(at(drawn, 1, 1).alpha(), c.opaque ? 255 : 0) << c.screenScale;
  }
  // Every begin in the loop was matched by an end, so no context is left current.
  EXPECT_EQ(UIImage_Scale::currentImageContext(), nullptr);
  UIImage_Scale::endImageContext();  // nothing open: nothing happens
}

// With an inset of 0, the circle image has the source's size, and its corner pixel, which lies
// outside the ellipse, is clear.
TEST(ImageCategories, CircleCropsToTheEllipseOfTheImage) {
  const kit::Image image =
      UIImage_Circle::CircleImageWithNameBorderColorInset(QStringLiteral("tipError"), kit::Color::redColor(), 0);
  const kit::Image source = kit::Image::named(QStringLiteral("tipError"));
  // Stops here if the asset is missing, so the size check never compares against a null image.
  ASSERT_FALSE(source.isNull());
  EXPECT_EQ(image.size(), source.size());
  EXPECT_EQ(at(image, 0, 0).alpha(), 0) << "the corner lies outside the ellipse";
  // An unknown name gives an image with no pixels rather than an error.
  EXPECT_EQ(UIImage_Circle::CircleImageWithName(QStringLiteral("no-such-picture")).pixelWidth(), 0);
}

// The result is drawn at scale 1 whatever the inputs' scale, so the 100-point base gives 100
// pixels. The mark's frame starts at x 90 and runs past the right edge. Pixel 95 lies inside it
// and turns blue; pixel 85 lies outside and stays white.
TEST(ImageCategories, WatermarkIsDrawnIntoItsFrameAtOnePixelPerPoint) {
  const kit::Image base = solid(kit::Size(100, 100), kit::Color::whiteColor(), 2.0);
  const kit::Image mark = solid(kit::Size(10, 10), kit::Color::blueColor(), 2.0);
  const kit::Image marked = UIImage_WaterMark::getImgWithWaterMarkWitFrame(base, mark, kit::Rect(90, 40, 20, 20));
  EXPECT_EQ(marked.scale(), 1.0);
  EXPECT_EQ(marked.pixelWidth(), 100);
  EXPECT_EQ(marked.pixelHeight(), 100);
  EXPECT_EQ(at(marked, 95, 50), QColor(0, 0, 255));
  EXPECT_EQ(at(marked, 85, 50), QColor(255, 255, 255));
}

// Pins the screen scale for the whole test, so the images made by the gradient helpers do not
// depend on the machine's screen.
TEST(ImageCategories, GradientsRunTopToBottomAndKeepAlpha) {
  ScreenScale screen(1.0);
  const kit::Color from = kit::Color::fromRGBA(1, 0, 0, 1);
  // The end colour is blue at half alpha, so the bottom rows hold about 128 alpha, below the 140
  // limit checked.
  const kit::Color to = kit::Color::fromRGBA(0, 0, 1, 0.5);
  const kit::Image vertical =
      UIImage_Gradient::imageWithVerticalGradientFromColorToColorSize(from, to, kit::Size(4, 100));
  EXPECT_GT(at(vertical, 2, 1).red(), 240);
  EXPECT_GT(at(vertical, 2, 98).blue(), 240);
  EXPECT_LT(at(vertical, 2, 98).alpha(), 140) << "the end colour's alpha stays";

  // The bottom-half variant keeps the start colour solid over rows 0 to 49 of 100 and blends only
  // below them.
  const kit::Image half =
      UIImage_Gradient::imageWithBottomHalfGradientFromColorToColorSize(from, to, kit::Size(4, 100));
  for (int y : {0, 20, 49}) EXPECT_EQ(at(half, 2, y), QColor(255, 0, 0)) << y;
  EXPECT_GT(at(half, 2, 98).blue(), 240);

  // Equal start and end colours give a flat fill, with no blend at any row.
  const kit::Image flat = UIImage_Gradient::imageWithVerticalGradientFromColorToColorSize(from, from, kit::Size(4, 50));
  for (int y : {0, 25, 49}) EXPECT_EQ(at(flat, 1, y), QColor(255, 0, 0)) << y;
}

// Every random colour must be one of the list's entries. The numbered mapping gives the pink entry
// three times among numbers 0 to 13, so pink comes up more often than a colour listed once.
TEST(ImageCategories, RandomColourIsAlwaysAnEntryOfTheListWeightedByItsRepeats) {
  std::set<QRgb> list;
  for (const auto& c : UIColor_RandomColor::kColors) {
    // Each entry goes through kit::Color and QColor the same way as the random results, so both
    // sides round alike.
    list.insert(kit::Color::fromRGBA(c.red, c.green, c.blue).toQColor().rgba());
  }
  for (int i = 0; i < 500; ++i) EXPECT_TRUE(list.count(UIColor_RandomColor::randomColor().toQColor().rgba()));
  int pinks = 0;
  for (quint32 n = 0; n < 14; ++n) {
    const kit::Color c = UIColor_RandomColor::colorForRandomNumber(n);
    pinks += c.toQColor().rgba() == kit::Color::fromRGBA(1.0, 0.6, 0.8).toQColor().rgba() ? 1 : 0;
  }
  EXPECT_EQ(pinks, 3);
  // Number 14 lands on the same colour as number 0.
  EXPECT_EQ(UIColor_RandomColor::colorForRandomNumber(14).toQColor().rgba(),
            UIColor_RandomColor::colorForRandomNumber(0).toQColor().rgba());
}

// Removing the shadow clears its path and colour and zeroes the offset. It leaves the opacity of
// 0.4 and the radius of 8 that addShadow set.
TEST(ViewCategories, ShadowComesOffButKeepsItsShape) {
  kit::View view(kit::Rect(0, 0, 100, 50));
  UIView_Shadow::addShadow(view);
  EXPECT_TRUE(view.layer()->shadowPath().has_value());
  EXPECT_EQ(view.layer()->shadowOpacity(), 0.4);
  EXPECT_EQ(view.layer()->shadowRadius(), 8.0);
  UIView_Shadow::removeShadow(view);
  EXPECT_FALSE(view.layer()->shadowPath().has_value());
  EXPECT_FALSE(view.layer()->shadowColor().has_value());
  EXPECT_EQ(view.layer()->shadowOpacity(), 0.4);
  EXPECT_EQ(view.layer()->shadowOffset(), kit::Size(0, 0));
  EXPECT_EQ(view.layer()->shadowRadius(), 8.0);
}

// An empty picture changes nothing: the layer keeps no contents and the bar stays translucent.
TEST(ViewCategories, NavigationBarBackgroundPictureFillsTheBarOverItsTint) {
  auto navigation = kit::NavigationController::make(std::make_shared<kit::ViewController>());
  navigation->view()->setFrame(kit::Rect(0, 0, 320, 480));
  const auto& bar = navigation->navigationBar();
  bar->setBarTintColor(kit::Color::fromRGBA(0, 0, 1));

  UINavigationController_BackImg::setNavigationBarBackgroundImage(*navigation, kit::Image());
  EXPECT_TRUE(bar->layer()->contents().isNull()) << "no picture, no change";
  EXPECT_TRUE(bar->isTranslucent());

  // A two-colour picture shows the bar takes all of it, stretched: red above, green below.
  kit::ImageContext context(kit::Size(2, 2), false, 1.0);
  context.context().fillRect(kit::Rect(0, 0, 2, 1), kit::Color::fromRGBA(1, 0, 0));
  context.context().fillRect(kit::Rect(0, 1, 2, 1), kit::Color::fromRGBA(0, 1, 0));
  // The 2×2 picture is stretched over the whole 320×64 bar, so each colour covers 32 rows. The
  // samples near all four corners check the stretch in both directions.
  UINavigationController_BackImg::setNavigationBarBackgroundImage(*navigation, context.image());

  kit::LayerRenderer::prepare(*bar);
  const kit::Image drawn = kit::LayerRenderer::renderLayerToImage(*bar->layer(), 1.0);
  ASSERT_EQ(drawn.pixelWidth(), 320);
  ASSERT_EQ(drawn.pixelHeight(), 64);
  EXPECT_EQ(at(drawn, 4, 4), QColor(255, 0, 0));
  EXPECT_EQ(at(drawn, 315, 2), QColor(255, 0, 0));
  EXPECT_EQ(at(drawn, 4, 60), QColor(0, 255, 0));
  EXPECT_EQ(at(drawn, 315, 62), QColor(0, 255, 0));
  // And the bar is opaque: nothing under it shows through, and screens are laid out below it.
  EXPECT_FALSE(bar->isTranslucent());
  ASSERT_TRUE(bar->backgroundColor());
  EXPECT_EQ(bar->backgroundColor()->alpha(), 1);
}

// Uses the virtual clock, so idle and advance run the overlay's timed work without real waiting.
class ScreenshotTest : public flowtest::VirtualClockTest {};

TEST_F(ScreenshotTest, ScreenshotLeavesTheProgressOverlayOutAndHidden) {
  auto view = std::make_shared<kit::View>(kit::Rect(10, 20, 200, 120));
  view->setBackgroundColor(kit::Color::fromRGBA(0, 1, 0));
  Tip::tipProgress(QString(), view);
  // idle runs pending work and advance moves the clock half a second, so the progress overlay
  // exists before the screenshot is taken.
  idle();
  advance(0.5);
  ASSERT_TRUE(ProgressOverlay::overlayForView(*view));
  // The screenshot is taken at scale 1 and has the view's size, 200×120, with its origin ignored.
  // Its centre shows the green background because the overlay is left out.
  const kit::Image shot = UIView_Graphic::screenshot(view);
  EXPECT_EQ(shot.scale(), 1.0);
  EXPECT_EQ(shot.pixelWidth(), 200);
  EXPECT_EQ(shot.pixelHeight(), 120);
  EXPECT_EQ(at(shot, 100, 60), QColor(0, 255, 0)) << "no overlay box in the middle";
  auto overlay = ProgressOverlay::overlayForView(*view);
  // After the shot, the overlay is either gone, hidden or fully transparent.
  EXPECT_TRUE(!overlay || overlay->isHidden() || overlay->alpha() == 0);
}

// Storing needs both an image and a request. A lookup finds the stored image except under the
// policies that skip local data.
TEST(ImageCacheAdapterTest, LookupHonoursPoliciesThatIgnoreLocalDataAndStoreNeedsBoth) {
  flowtest::TestHome home;
  kit::ImageCache cache(home.path() + QStringLiteral("/pictures"));
  ImageCacheAdapter adapter(cache);
  const QString url = QStringLiteral("http://127.0.0.1:9/ad.png");
  const kit::Image red = solid(kit::Size(4, 4), kit::Color::redColor(), 1);

  // Each of these two calls lacks one half, so neither stores anything.
  adapter.storeCachedImage(red, std::nullopt);
  adapter.storeCachedImage(std::nullopt, ImageCacheAdapter::Request{url});
  EXPECT_FALSE(cache.contains(url)) << "nothing stored without both";
  adapter.storeCachedImage(red, ImageCacheAdapter::Request{url});
  EXPECT_TRUE(cache.contains(url));

  struct Case {
    int policy;
    bool found;
  };
  // Policies 1 and 4 miss even though the image is stored, while the others find it. Any image
  // found must be the stored red one.
  for (const Case c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, true}, Case{4, false}, Case{5, true}}) {
    const auto found = adapter.cachedImageForRequest(ImageCacheAdapter::Request{url, c.policy});
    EXPECT_EQ(found.has_value(), c.found) << "policy " << c.policy;
    if (found) {
      EXPECT_EQ(at(*found, 1, 1), QColor(255, 0, 0));
    }
  }
  // A URL that was never stored is not found under the default policy.
  EXPECT_FALSE(
      adapter.cachedImageForRequest(ImageCacheAdapter::Request{QStringLiteral("http://127.0.0.1:9/none.png")}));
}
