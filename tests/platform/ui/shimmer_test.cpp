// The shimmer view: a band of other opacity sweeps across its content again and again while it
// shimmers; off, the content shows plainly.

#include <QColor>

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/LayerRenderer.h"
#include "platform/ui/ShimmerView.h"

using namespace kit;

namespace {

int alphaAt(View& root, int x) {
  const QImage image = LayerRenderer::renderToImage(root, 1);
  return QColor::fromRgba(image.pixel(x, 10)).alpha();
}

}  // namespace

TEST(Shimmer, ABandSweepsAcrossTheContentWhileShimmering) {
  RunLoop::main().setVirtualClockForTesting(true);
  RunLoop::main().discardPending();
  auto root = std::make_shared<View>(Rect(0, 0, 200, 20));
  auto shimmer = std::make_shared<ShimmerView>(root->bounds());
  root->addSubview(shimmer);
  auto content = std::make_shared<View>();
  content->setBackgroundColor(Color::redColor());
  shimmer->setContentView(content);
  EXPECT_EQ(content->frame(), shimmer->bounds());
  EXPECT_EQ(alphaAt(*root, 100), 255) << "not shimmering: plain";

  shimmer->setShimmeringOpacity(0.5);
  shimmer->setShimmeringAnimationOpacity(1.0);
  shimmer->setShimmeringHighlightLength(0.5);
  shimmer->setShimmering(true);
  ASSERT_TRUE(shimmer->maskLayer());
  // At the start the band is left of the content: everything at the outside opacity.
  EXPECT_NEAR(alphaAt(*root, 100), 128, 3);
  // Half way through the sweep the band's middle lies on the content's middle.
  const double sweep = 2 * 200 / shimmer->shimmeringSpeed();
  RunLoop::main().advance(sweep / 2);
  EXPECT_GT(alphaAt(*root, 100), 240);
  EXPECT_NEAR(alphaAt(*root, 5), 128, 3);
  // It goes round again.
  RunLoop::main().advance(sweep);
  EXPECT_GT(alphaAt(*root, 100), 240);

  shimmer->setShimmering(false);
  EXPECT_FALSE(shimmer->maskLayer());
  EXPECT_EQ(alphaAt(*root, 100), 255);
  RunLoop::main().discardPending();
}
