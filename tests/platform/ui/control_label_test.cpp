#include <cmath>
#include <gtest/gtest.h>

#include "platform/graphics/TextLayout.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/Label.h"
#include "tests/platform/ui/UiTestSupport.h"

using kit::Color;
using kit::Font;
using kit::Label;
using kit::Rect;
using kit::Size;

namespace {

// The rows of the picture that hold dark ink.
std::pair<int, int> inkRows(const QImage& img) {
  int top = img.height(), bottom = -1;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      if (uitest::pixel(img, x, y).red() < 128) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  return {top, bottom};
}

}  // namespace

TEST(ControlLabel, MeasuresChineseTextLikeTheTextMeasure) {
  auto label = std::make_shared<Label>(Rect(0, 0, 100, 20));
  label->setFont(Font::systemFont(16));
  label->setText(QStringLiteral("智慧豆:0"));
  const Size measured = kit::text::sizeWithFont(QStringLiteral("智慧豆:0"), Font::systemFont(16));
  const Size fit = label->sizeThatFits(Size(100, 20));
  EXPECT_EQ(fit, Size(std::ceil(measured.width), std::ceil(measured.height)));
  EXPECT_GT(fit.width, 48);  // three ideographs of 16 points and more
  EXPECT_LT(fit.width, 70);
  // One line ignores the width it is offered.
  label->setText(QStringLiteral("这是一段很长的文字，一行放不下的时候会怎么样呢"));
  EXPECT_GT(label->sizeThatFits(Size(100, 20)).width, 300);
  // Any number of lines wraps within the width.
  label->setNumberOfLines(0);
  const Size wrapped = label->sizeThatFits(Size(100, 1000));
  EXPECT_LE(wrapped.width, 100);
  EXPECT_NEAR(wrapped.height, 4 * std::ceil(measured.height), 4);  // 24 characters, 6 a line
  label->setNumberOfLines(2);
  EXPECT_LT(label->sizeThatFits(Size(100, 1000)).height, wrapped.height / 1.8);
  label->setText(QString());
  EXPECT_EQ(label->sizeThatFits(Size(100, 100)), Size());
}

TEST(ControlLabel, SizeToFitKeepsTheOriginAndShowsEverything) {
  auto label = std::make_shared<Label>(Rect(10, 20, 5, 5));
  label->setText(QStringLiteral("流量券"));
  label->sizeToFit();
  EXPECT_EQ(label->frame().origin, kit::Point(10, 20));
  EXPECT_EQ(label->displayedLines(), QStringList{QStringLiteral("流量券")});
}

TEST(ControlLabel, ShowsWhatFitsAndTruncatesByItsMode) {
  auto label = std::make_shared<Label>(Rect(0, 0, 80, 20));
  label->setFont(Font::systemFont(16));
  label->setText(QStringLiteral("一二三四五六七八九十"));
  QStringList lines = label->displayedLines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines.front().endsWith(QChar(0x2026)));  // tail truncation by default
  label->setLineBreakMode(kit::LineBreakMode::Clip);
  EXPECT_FALSE(label->displayedLines().front().contains(QChar(0x2026)));
  // Several lines allowed, but only as many as the height holds; the last one truncates.
  label->setLineBreakMode(kit::LineBreakMode::TruncatingTail);
  label->setNumberOfLines(0);
  label->setText(QStringLiteral("一二三四五六七八九十一二三四"));  // three lines' worth
  label->setFrame(Rect(0, 0, 80, 45));                             // two lines of about 19 points
  lines = label->displayedLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines.back().endsWith(QChar(0x2026)));
  // A height below one line still shows one line.
  label->setFrame(Rect(0, 0, 80, 5));
  EXPECT_EQ(label->displayedLines().size(), 1);
}

TEST(ControlLabel, AttributedTextAndTheLabelsOwnProperties) {
  auto label = std::make_shared<Label>(Rect(0, 0, 200, 30));
  kit::TextAttributes red;
  red.foregroundColor = Color::redColor();
  kit::AttributedString text(QStringLiteral("剩余 50M"), red);
  kit::TextAttributes big;
  big.font = Font::systemFont(30);
  text.addAttributes(big, {3, 3});
  label->setAttributedText(text);
  EXPECT_EQ(label->text(), QStringLiteral("剩余 50M"));
  EXPECT_GT(label->sizeThatFits(Size()).height, 30);
  // The label's colour applies to the whole attributed text.
  label->setTextColor(Color::blueColor());
  EXPECT_EQ(label->attributedText()->attributesAt(0).foregroundColor, Color::blueColor());
  EXPECT_EQ(label->attributedText()->attributesAt(4).font, Font::systemFont(30));
  // Plain text replaces it.
  label->setText(QStringLiteral("plain"));
  EXPECT_FALSE(label->attributedText().has_value());
  EXPECT_EQ(label->text(), QStringLiteral("plain"));
}

TEST(ControlLabel, TextIsCentredVerticallyAndAligned) {
  auto root = std::make_shared<kit::View>(Rect(0, 0, 200, 100));
  root->setBackgroundColor(Color::whiteColor());
  auto label = std::make_shared<Label>(Rect(0, 0, 200, 100));
  label->setFont(Font::systemFont(20));
  label->setText(QStringLiteral("中"));
  root->addSubview(label);
  auto [top, bottom] = inkRows(uitest::render(*root, 1));
  EXPECT_NEAR((top + bottom) / 2.0, 50, 4);
  // Alignment moves the text within the width.
  auto inkColumns = [&] {
    const QImage img = uitest::render(*root, 1);
    int left = 200, right = -1;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 200; ++x) {
        if (uitest::pixel(img, x, y).red() < 128) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    return std::pair{left, right};
  };
  EXPECT_LT(inkColumns().first, 5);
  label->setTextAlignment(kit::TextAlignment::Center);
  auto [l, r] = inkColumns();
  EXPECT_NEAR((l + r) / 2.0, 100, 3);
  label->setTextAlignment(kit::TextAlignment::Right);
  EXPECT_GT(inkColumns().second, 194);
  EXPECT_EQ(label->textRect().maxX(), 200);
}

TEST(ControlLabel, ShrinksToFitOnlyWithAMinimumScale) {
  auto label = std::make_shared<Label>(Rect(0, 0, 60, 30));
  label->setFont(Font::systemFont(20));
  label->setText(QStringLiteral("一二三四五六"));  // 120 points at 20
  label->setAdjustsFontSizeToFitWidth(true);
  EXPECT_TRUE(label->displayedLines().front().endsWith(QChar(0x2026)));  // factor 0: no shrinking
  label->setMinimumScaleFactor(0.5);
  EXPECT_EQ(label->displayedLines(), QStringList{QStringLiteral("一二三四五六")});
  label->setMinimumScaleFactor(0.8);  // 16 points is not small enough
  EXPECT_TRUE(label->displayedLines().front().endsWith(QChar(0x2026)));
  // Just over the width: the shrunk line fits whole, however its glyphs round.
  for (const QString& text : {QStringLiteral("十一月"), QStringLiteral("十二月")}) {
    auto tight = std::make_shared<Label>(Rect(0, 0, 50, 20));
    tight->setText(text);  // 51 points at the default 17
    tight->setAdjustsFontSizeToFitWidth(true);
    tight->setMinimumScaleFactor(0.5);
    EXPECT_EQ(tight->displayedLines(), QStringList{text});
  }
}

namespace {

// The width of the text whole on one line in the font.
double wholeWidth(const QString& text, const Font& font) {
  kit::TextStyle style;
  style.font = font;
  style.lineBreakMode = kit::LineBreakMode::Clip;
  return kit::TextLayout(text, style, {}).size().width;
}

}  // namespace

TEST(ControlLabel, AShrunkLineTakesTheLargestCandidateSizeThatFits) {
  struct Case {
    const char* text;
    double size;
  };
  // Latin, CJK and both, with kerning pairs, narrow and wide letters and figures.
  const Case cases[] = {
      {"十一月", 17},
      {"一二三四五六七八九十", 20},
      {"Data plan 1024M/2048M", 14},
      {"AVAWAY Tiffany fjord", 17},
      {"流量包 12 号 Flow 500M", 12},
      {"iiiiiiiiiiiiWWW", 15.5},
  };
  for (const Case& item : cases) {
    const QString text = QString::fromUtf8(item.text);
    const Font font = Font::systemFont(item.size);
    const double natural = wholeWidth(text, font);
    // Widths from just under the whole line down to a little over half of it, in uneven steps
    // so that the just-fitting size falls anywhere between two candidates.
    for (double share = 0.997; share > 0.55; share -= 0.0137) {
      const double width = std::floor(natural * share * 8) / 8;
      auto label = std::make_shared<Label>(Rect(0, 0, width, 40));
      label->setFont(font);
      label->setText(text);
      label->setAdjustsFontSizeToFitWidth(true);
      label->setMinimumScaleFactor(0.5);
      const double shown = label->displayedPointSize();
      const std::string where = std::string(item.text) + " in " + std::to_string(width);
      EXPECT_LT(shown, item.size) << where;
      EXPECT_LE(wholeWidth(text, font.withSize(shown)), width + 0.01) << where;
      EXPECT_EQ(label->displayedLines(), QStringList{text}) << where;
      // The next larger candidate: the next whole size, or the font's own.
      const double next = std::min(item.size, std::floor(shown) + 1);
      EXPECT_GT(wholeWidth(text, font.withSize(next)), width + 0.01) << where << " at " << next;
    }
  }
}

TEST(ControlLabel, ALineThatFitsKeepsItsSizeAndTheSmallestSizeIsTheLimit) {
  struct Case {
    const char* text;
    double width;
    kit::LineBreakMode mode;
    double expectedSize;  // 0: shrunk below the font's 17 points, whole
    bool whole;
  };
  const QString longText = QStringLiteral("本月流量使用提醒：已用 1024M");
  const double natural = wholeWidth(longText, Font::systemFont(17));
  const Case cases[] = {
      // Fits as it is.
      {"本月流量使用提醒：已用 1024M", std::ceil(natural), kit::LineBreakMode::TruncatingTail, 17, true},
      {"本月流量使用提醒：已用 1024M", std::ceil(natural) + 40, kit::LineBreakMode::Clip, 17, true},
      // Shrinks, whatever the mode; a wrapping one line is measured whole.
      {"本月流量使用提醒：已用 1024M", natural * 0.8, kit::LineBreakMode::TruncatingTail, 0, true},
      {"本月流量使用提醒：已用 1024M", natural * 0.8, kit::LineBreakMode::TruncatingHead, 0, true},
      {"本月流量使用提醒：已用 1024M", natural * 0.8, kit::LineBreakMode::Clip, 0, true},
      {"本月流量使用提醒：已用 1024M", natural * 0.8, kit::LineBreakMode::WordWrap, 0, true},
      // Too wide even at half the size: half of 17 rounded up to a whole size, cut.
      {"本月流量使用提醒：已用 1024M", natural * 0.4, kit::LineBreakMode::TruncatingTail, 9, false},
      {"本月流量使用提醒：已用 1024M", natural * 0.4, kit::LineBreakMode::WordWrap, 9, false},
  };
  for (const Case& item : cases) {
    const QString text = QString::fromUtf8(item.text);
    auto label = std::make_shared<Label>(Rect(0, 0, item.width, 30));
    label->setText(text);
    label->setLineBreakMode(item.mode);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    const std::string where = std::to_string(item.width) + " mode " + std::to_string(int(item.mode));
    if (item.expectedSize > 0) {
      EXPECT_EQ(label->displayedPointSize(), item.expectedSize) << where;
    } else {
      EXPECT_LT(label->displayedPointSize(), 17) << where;
      EXPECT_GT(label->displayedPointSize(), 9) << where;
    }
    EXPECT_EQ(label->displayedLines() == QStringList{text}, item.whole) << where;
  }
  // Text after a line break is left out at any size: the label keeps its size.
  auto broken = std::make_shared<Label>(Rect(0, 0, 80, 30));
  broken->setText(QStringLiteral("十一月\n二〇二六年十二月三十一日"));
  broken->setAdjustsFontSizeToFitWidth(true);
  broken->setMinimumScaleFactor(0.5);
  EXPECT_EQ(broken->displayedPointSize(), 17);
  EXPECT_EQ(broken->displayedLines(), QStringList{QStringLiteral("十一月\u2026")});
  // A new width fits the line again.
  auto label = std::make_shared<Label>(Rect(0, 0, natural * 0.7, 30));
  label->setText(longText);
  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumScaleFactor(0.5);
  EXPECT_LT(label->displayedPointSize(), 17);
  label->setFrame(Rect(0, 0, natural + 1, 30));
  EXPECT_EQ(label->displayedPointSize(), 17);
}

TEST(ControlLabel, TakesNoTouchesByDefault) {
  auto root = std::make_shared<kit::View>(Rect(0, 0, 100, 100));
  auto label = std::make_shared<Label>(Rect(0, 0, 100, 100));
  root->addSubview(label);
  EXPECT_EQ(root->hitTest(kit::Point(50, 50)), root);
  label->setUserInteractionEnabled(true);
  EXPECT_EQ(root->hitTest(kit::Point(50, 50)), label);
}
