// The share-tag sheet: its parts, sliding in with the picture holding still on screen, picking a
// tag without closing, and the ways it closes.

#include <QStringList>

#include <gtest/gtest.h>

#include "Categories/UIView_Common.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/ui/ComponentTestSupport.h"
#include "ui/ShareTagPopupView.h"
#include "ui/TagItemView.h"
#include "ui/TagView.h"

namespace {

class Picks : public ShareTagPopupViewDelegate {
public:
  std::vector<long> picked;
  void ShareTagPopupView(::ShareTagPopupView&, long index) override { picked.push_back(index); }
};

// A stand-in for a blurred picture of the whole screen.
kit::Image screenPicture() {
  kit::ImageContext context(kit::Size(375, 667), true, 1);
  context.context().fillRect(kit::Rect(0, 0, 375, 667), kit::Color::fromRGBA(0.8, 0.85, 0.9));
  return context.image();
}

const QStringList kTags = {QStringLiteral("流量"), QStringLiteral("话费"), QStringLiteral("流量"),
                           QStringLiteral("智慧豆"), QStringLiteral("红包")};

class ShareTagTest : public ::testing::Test {
protected:
  std::shared_ptr<ShareTagPopupView> popup(bool animated, const QStringList& tags = kTags) {
    auto p = ShareTagPopupView::make(stage.view()->bounds());
    p->setDelegate(picks);
    p->setupWithTitle(QStringLiteral("选择标签"), tags, screenPicture());
    p->appearFromRightInView(stage.view(), animated);
    return p;
  }
  componenttest::Stage stage;
  std::shared_ptr<Picks> picks = std::make_shared<Picks>();
};

TEST_F(ShareTagTest, BuildsTheSheetAtTheBottom) {
  auto p = popup(false);
  EXPECT_EQ(p->superview(), stage.view());
  EXPECT_EQ(p->frame(), kit::Rect(0, 0, 375, 667));
  EXPECT_EQ(p->backgroundColor(), kit::Color::fromWhite(0, 0.5));
  EXPECT_EQ(p->contentView()->frame(), kit::Rect(0, 385, 375, 282));
  EXPECT_TRUE(p->contentView()->clipsToBounds());
  // The picture's bottom lies on the sheet's: it shows the part of the screen behind the sheet.
  EXPECT_EQ(p->blurView()->frame(), kit::Rect(0, 282 - 667, 375, 667));
  EXPECT_EQ(p->titleLabel()->frame(), kit::Rect(0, 10, 375, 20));
  EXPECT_EQ(p->titleLabel()->font(), kit::Font::boldSystemFont(18));
  EXPECT_EQ(p->tagView()->frame().origin, kit::Point(40, 60));
  EXPECT_EQ(p->tagView()->frame().width(), 295);
  const kit::Size button = p->cancelButton()->bounds().size;
  EXPECT_EQ(p->cancelButton()->frame(), kit::Rect((375 - button.width) / 2, 230, button.width, button.height));
  // The title twice shows once; the schemes go in turn (brown, green, blue, brown).
  EXPECT_EQ(p->tagView()->tagTitles(), (QStringList{QStringLiteral("流量"), QStringLiteral("话费"),
                                                    QStringLiteral("智慧豆"), QStringLiteral("红包")}));
  const auto first = std::dynamic_pointer_cast<TagItemView>(p->tagView()->tagItems()[0]);
  const auto fourth = std::dynamic_pointer_cast<TagItemView>(p->tagView()->tagItems()[3]);
  EXPECT_EQ(first->titleLabel()->textColor(), kit::Color::fromRGBA(126 / 255.0, 87 / 255.0, 48 / 255.0));
  EXPECT_EQ(fourth->backgroundColor(), first->backgroundColor());

  // What shows: the picture's colour in the sheet, the dimmed screen above it.
  const QImage image = stage.render();
  EXPECT_TRUE(componenttest::near(componenttest::colorAt(image, kit::Point(8, 650)), QColor(204, 217, 230), 4));
  EXPECT_TRUE(componenttest::near(componenttest::colorAt(image, kit::Point(8, 200)), QColor(128, 128, 128), 4));
}

TEST_F(ShareTagTest, SlidesInWhileThePictureHoldsStillOnScreen) {
  auto p = popup(true);
  // Starting just right of the screen, the picture its own width left inside the sheet.
  EXPECT_EQ(p->layer()->presentation().frame().origin, kit::Point(375, 0));
  EXPECT_EQ(p->blurView()->layer()->presentation().frame().origin, kit::Point(-375, 282 - 667));
  for (int step = 0; step < 6; ++step) {
    stage.driver.advance(0.05);
    const double popupX = p->layer()->presentation().frame().x();
    const double pictureX = p->blurView()->layer()->presentation().frame().x();
    EXPECT_NEAR(popupX + pictureX, 0, 1e-6) << step;
  }
  stage.driver.advance(0.05);
  EXPECT_EQ(p->frame().origin, kit::Point(0, 0));
  EXPECT_EQ(p->blurView()->frame().origin, kit::Point(0, 282 - 667));
}

TEST_F(ShareTagTest, PickingATagReportsItAndTheSheetStays) {
  auto p = popup(false);
  stage.driver.advance(0.5);  // the tags fade in
  const auto third = p->tagView()->tagItems()[2];
  ASSERT_TRUE(stage.driver.tap(*third));
  EXPECT_EQ(picks->picked, std::vector<long>{2});  // "智慧豆": third shown, fourth given
  stage.driver.advance(0.5);
  EXPECT_EQ(p->superview(), stage.view());
}

TEST_F(ShareTagTest, ClosesByCancelByTheDimAreaOrByTheOwner) {
  struct Case {
    const char* name;
    std::function<void(ShareTagPopupView&, componenttest::Stage&, int&)> close;
    int completions;
  };
  const Case cases[] = {
      {"cancel button",
       [](ShareTagPopupView& p, componenttest::Stage& s, int&) { ASSERT_TRUE(s.driver.tap(*p.cancelButton())); }, 0},
      {"dim area", [](ShareTagPopupView&, componenttest::Stage& s, int&) { s.driver.tapAt(kit::Point(100, 100)); }, 0},
      {"sheet outside the tags",
       [](ShareTagPopupView&, componenttest::Stage& s, int&) { s.driver.tapAt(kit::Point(10, 640)); }, 0},
      {"owner with a callback",
       [](ShareTagPopupView& p, componenttest::Stage&, int& done) {
         p.disappearWithComplete([&done, &p] {
           EXPECT_EQ(p.superview(), nullptr);  // gone before the callback
           ++done;
         });
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = popup(false);
    stage.driver.advance(0.5);
    int done = 0;
    c.close(*p, stage, done);
    stage.driver.advance(0.15);
    EXPECT_EQ(p->superview(), stage.view());  // sliding down
    EXPECT_GT(p->contentView()->layer()->presentation().frame().y(), 385);
    stage.driver.advance(0.2);
    EXPECT_EQ(p->superview(), nullptr);
    EXPECT_EQ(p->contentView()->frame().y(), 667);
    EXPECT_EQ(p->backgroundColor(), kit::Color::clearColor());
    EXPECT_EQ(done, c.completions);
    EXPECT_TRUE(picks->picked.empty());
  }
}

TEST_F(ShareTagTest, ManyTagsSpillBelowTheirAreaAndTheSheetCutsThem) {
  QStringList many;
  for (int i = 0; i < 30; ++i) many << QStringLiteral("标签%1").arg(i);
  auto p = popup(false, many);
  EXPECT_GT(UIView_Common::height(*p->tagView()), 170);
  EXPECT_GT(UIView_Common::bottom(*p->tagView()), 282);
  // The cancel button was added after the tags, so it is drawn over them.
  const auto& sheet = p->contentView()->subviews();
  EXPECT_EQ(sheet.back(), p->cancelButton());
}

}  // namespace
