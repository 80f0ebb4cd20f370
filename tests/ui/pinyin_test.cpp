// The pinyin label (where pairs go, the exact-width wrap, the heights it answers) and the
// white-on-black text layer.

#include <gtest/gtest.h>

#include "platform/graphics/Screen.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/host/OffscreenRenderer.h"
#include "tests/ui/ComponentTestSupport.h"
#include "ui/PinYHansLabel.h"
#include "ui/TextLayer.h"

namespace {

kit::TextAttributes attributes() {
  kit::TextAttributes a;
  a.font = kit::Font::systemFont(16);
  a.foregroundColor = kit::Color::blackColor();
  return a;
}

kit::Size measure(const QString& text) {
  return kit::text::boundingRect(text, kit::Size(1e6, 1e6), 0, attributes()).size;
}

const QStringList kPins = {QStringLiteral("liú"), QStringLiteral("liàng"), QStringLiteral("bāo")};
const QStringList kHans = {QStringLiteral("流"), QStringLiteral("量"), QStringLiteral("包")};

// The column widths of the pairs (the wider of the two, plus the 10-point gap).
std::vector<double> cells() {
  std::vector<double> c;
  for (int i = 0; i < kPins.size(); ++i) c.push_back(std::max(measure(kPins[i]).width, measure(kHans[i]).width) + 10);
  return c;
}

TEST(PinYHansLabel, NothingWithoutMatchingPairs) {
  struct Case {
    const char* name;
    QStringList pins, hans;
  };
  const Case cases[] = {
      {"three syllables, two characters", kPins, kHans.mid(0, 2)},
      {"none", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PinYHansLabel::heightForPins(c.pins, c.hans, attributes(), 300), 0.0);
    PinYHansLabel label(kit::Rect(0, 0, 300, 100));
    label.setPins(c.pins);
    label.setHans(c.hans);
    EXPECT_TRUE(label.placesForWidth(300).empty());
  }
  // Filling with an empty list leaves the label as it was.
  PinYHansLabel label(kit::Rect(0, 0, 300, 100), kPins, kHans, attributes());
  EXPECT_EQ(label.baselineAdjustment(), 1);
  label.fillWithPinYins({QStringLiteral("a")}, {}, attributes());
  EXPECT_EQ(label.Pins(), kPins);
  PinYHansLabel fresh(kit::Rect(0, 0, 300, 100));
  fresh.fillWithPinYins(kPins, {}, attributes());
  EXPECT_TRUE(fresh.Pins().isEmpty());
  EXPECT_EQ(fresh.baselineAdjustment(), 0);
}

TEST(PinYHansLabel, PairsThatFitExactlyStayOnTheLineAndOnePointLessWraps) {
  const auto c = cells();
  const double total = c[0] + c[1] + c[2];
  const kit::Size p0 = measure(kPins[0]), h0 = measure(kHans[0]);
  PinYHansLabel label(kit::Rect(0, 0, 300, 200), kPins, kHans, attributes());

  const auto oneLine = label.placesForWidth(total);
  ASSERT_EQ(oneLine.size(), 3u);
  for (const auto& place : oneLine) EXPECT_EQ(place.row, 0);
  // The first syllable 30 points from the top, its character 10 points below it, both centred
  // on the column after the 10-point gap.
  const double m0 = c[0] - 10;
  EXPECT_DOUBLE_EQ(oneLine[0].pinyin.y(), 30);
  EXPECT_DOUBLE_EQ(oneLine[0].han.y(), 30 + p0.height + 10);
  EXPECT_DOUBLE_EQ(oneLine[0].pinyin.midX(), 10 + m0 / 2);
  EXPECT_DOUBLE_EQ(oneLine[0].han.midX(), 10 + m0 / 2);

  const auto wrapped = label.placesForWidth(total - 1);
  ASSERT_EQ(wrapped.size(), 3u);
  EXPECT_EQ(wrapped[1].row, 0);
  EXPECT_EQ(wrapped[2].row, 1);
  // The wrapped pair opens the line; the line starts the pair's height plus 10 lower.
  const double m2 = c[2] - 10;
  EXPECT_DOUBLE_EQ(wrapped[2].pinyin.midX(), 10 + m2 / 2);
  const kit::Size p2 = measure(kPins[2]), h2 = measure(kHans[2]);
  EXPECT_DOUBLE_EQ(wrapped[2].pinyin.y(), (p2.height + h2.height) + 20 + 20);
  (void)h0;
}

TEST(PinYHansLabel, HeightOfOneLineAndOfMore) {
  const auto c = cells();
  const double total = c[0] + c[1] + c[2];
  // All pairs here measure alike in height.
  const double ph = measure(kPins[0]).height, ch = measure(kHans[0]).height;
  ASSERT_EQ(measure(kPins[2]).height, ph);
  struct Case {
    const char* name;
    double width;
    double height;
  };
  const Case cases[] = {
      {"one line: the bottom of the characters", total, ph + ch + 40},
      {"two lines: 10 more than drawn", total - 1, (ph + ch + 20) + (ph + ch + 40)},
      {"three lines", c[0] + 1, (ph + ch + 20) + 2 * (ph + ch + 40)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_DOUBLE_EQ(PinYHansLabel::heightForPins(kPins, kHans, attributes(), k.width), k.height);
  }
  // Two lines as drawn: the second line's characters end 10 points above the answer.
  PinYHansLabel label(kit::Rect(0, 0, total - 1, 200), kPins, kHans, attributes());
  EXPECT_DOUBLE_EQ(label.placesForWidth(total - 1)[2].han.maxY() + 10, cases[1].height);
}

TEST(PinYHansLabel, DrawsThePairsNotItsOwnText) {
  auto label = std::make_shared<PinYHansLabel>(kit::Rect(0, 0, 200, 100), kPins, kHans, attributes());
  label->setText(QStringLiteral("不应显示"));
  label->setBackgroundColor(kit::Color::whiteColor());
  const QImage image = kit::OffscreenRenderer::renderToQImage(*label, 2);
  const auto places = label->placesForWidth(200);
  auto darkIn = [&](const kit::Rect& r) {
    int dark = 0;
    for (int y = int(r.minY() * 2); y < int(r.maxY() * 2); ++y) {
      for (int x = int(r.minX() * 2); x < int(r.maxX() * 2); ++x) dark += qGray(image.pixel(x, y)) < 100;
    }
    return dark;
  };
  for (const auto& place : places) {
    EXPECT_GT(darkIn(place.pinyin), 5);
    EXPECT_GT(darkIn(place.han), 5);
  }
  // Above the first line (where a label would centre its own text there is nothing).
  EXPECT_EQ(darkIn(kit::Rect(0, 0, 200, 28)), 0);
}

TEST(TextLayer, ShowsWhiteJustifiedTextOnBlackOnceGivenOne) {
  auto layer = std::make_shared<TextLayer>();
  layer->setFrame(kit::Rect(0, 0, 160, 60));
  layer->displayIfNeeded();
  EXPECT_TRUE(layer->backingImage().isNull());
  EXPECT_FALSE(layer->backgroundColor());

  layer->fillWithText(QStringLiteral("流量包订购成功,本月有效"));
  EXPECT_TRUE(layer->needsDisplay());
  layer->displayIfNeeded();
  EXPECT_EQ(layer->backgroundColor(), kit::Color::blackColor());
  EXPECT_EQ(layer->foregroundColor(), kit::Color::whiteColor());
  EXPECT_EQ(layer->fontSize(), 14);
  EXPECT_EQ(layer->font().fontName(), kit::Font::systemFont(16).fontName());
  EXPECT_EQ(layer->alignmentMode(), kit::TextAlignment::Justified);
  EXPECT_TRUE(layer->isWrapped());
  EXPECT_EQ(layer->contentsScale(), kit::Screen::main().scale());
  const kit::Image& drawn = layer->backingImage();
  ASSERT_FALSE(drawn.isNull());
  int white = 0;
  for (int y = 0; y < drawn.pixelHeight(); ++y) {
    for (int x = 0; x < drawn.pixelWidth(); ++x)
      white += qAlpha(drawn.pixelAt(x, y)) > 200 && qGray(drawn.pixelAt(x, y)) > 200;
  }
  EXPECT_GT(white, 20);
  // Drawn once: nothing asks for it again.
  EXPECT_FALSE(layer->needsDisplay());

  // And it shows on screen: white text pixels in a window-like host.
  auto host = std::make_shared<kit::View>(kit::Rect(0, 0, 160, 60));
  host->setBackgroundColor(kit::Color::redColor());
  auto shown = std::make_shared<TextLayer>();
  shown->setFrame(host->bounds());
  shown->fillWithText(QStringLiteral("流量包订购成功,本月有效"));
  host->layer()->addSublayer(shown);
  const QImage image = kit::OffscreenRenderer::renderToQImage(*host, 2);
  int onScreen = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) onScreen += qGray(image.pixel(x, y)) > 220;
  }
  EXPECT_GT(onScreen, 20);
  EXPECT_EQ(QColor(image.pixel(image.width() - 2, image.height() - 2)), QColor(Qt::black));
}

}  // namespace
