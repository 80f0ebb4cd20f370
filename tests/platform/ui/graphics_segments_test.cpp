// The LCD face of the substitution table and segment-display drawing.

#include <QColor>

#include <gtest/gtest.h>

#include "platform/graphics/Font.h"
#include "platform/graphics/FontSubstitution.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/SegmentDisplay.h"
#include "platform/graphics/TextAttributes.h"

using kit::FontSubstitution;
using kit::SegmentDisplay;

namespace {

TEST(FontSubstitution, MarksOnlyTheLcdFaceAsASegmentDisplay) {
  struct Case {
    const char* name;
    FontSubstitution::Kind kind;
  };
  const Case cases[] = {
      {"DBLCDTempBlack", FontSubstitution::Kind::SegmentDisplay},
      {"Helvetica", FontSubstitution::Kind::Sans},
      {"Avenir-Medium", FontSubstitution::Kind::Sans},
      {"Courier", FontSubstitution::Kind::Monospace},
      {"Georgia-Italic", FontSubstitution::Kind::Serif},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto substitute = FontSubstitution::lookup(QString::fromLatin1(c.name));
    EXPECT_EQ(substitute.kind, c.kind);
    EXPECT_TRUE(substitute.known);
    const kit::Font font = kit::Font::named(QString::fromLatin1(c.name), 20);
    EXPECT_EQ(font.isSegmentDisplay(), c.kind == FontSubstitution::Kind::SegmentDisplay);
    // A resized face stays what it was.
    EXPECT_EQ(font.withSize(10).isSegmentDisplay(), font.isSegmentDisplay());
  }
  EXPECT_FALSE(kit::Font::systemFont(20).isSegmentDisplay());
}

TEST(FontSubstitution, SymbolsTheFacesLackStillShow) {
  // "℃" is in neither the monospace nor the Chinese face; the sans face after them draws it.
  for (const char* name : {"DBLCDTempBlack", "Courier-Bold", "Georgia"}) {
    SCOPED_TRACE(name);
    kit::ImageContext image(kit::Size(40, 30), true, 2);
    image.context().fillRect(kit::Rect(0, 0, 40, 30), kit::Color::whiteColor());
    kit::TextAttributes attributes;
    attributes.font = kit::Font::named(QString::fromLatin1(name), 16);
    attributes.foregroundColor = kit::Color::blackColor();
    image.context().drawText(QStringLiteral("℃ 流"), kit::Point(2, 2), attributes);
    const kit::Image drawn = image.image();
    int dark = 0;
    for (int y = 0; y < drawn.pixelHeight(); ++y) {
      for (int x = 0; x < 28; ++x) dark += qGray(drawn.pixelAt(x, y)) < 128;
    }
    EXPECT_GT(dark, 40);
  }
}

TEST(SegmentDisplay, LightsTheSegmentsOfEachCharacter) {
  struct Case {
    QChar character;
    std::optional<unsigned> segments;
  };
  const Case cases[] = {
      {QLatin1Char('0'), 0x3F}, {QLatin1Char('1'), 0x06}, {QLatin1Char('4'), 0x66}, {QLatin1Char('8'), 0x7F},
      {QLatin1Char('-'), 0x40}, {QLatin1Char('C'), 0x39}, {QLatin1Char(' '), 0x00}, {QChar(0x2103), std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SegmentDisplay::segmentsOf(c.character), c.segments) << int(c.character.unicode());
  // Digits take full cells, the point a narrow one.
  EXPECT_NEAR(SegmentDisplay::widthOf(QStringLiteral("23.46"), 10), 4 * 6.2 + 2.2, 1e-9);
}

TEST(SegmentDisplay, DrawsLitSegmentsBrightAndTheOthersFaint) {
  // One digit 40 points high in a 40 x 40 box, white on black; "1" lights b and c only.
  auto draw = [](const QString& text) {
    kit::ImageContext image(kit::Size(40, 40), true, 1);
    image.context().fillRect(kit::Rect(0, 0, 40, 40), kit::Color::blackColor());
    SegmentDisplay::draw(image.context(), text, kit::Rect(0, 0, 40, 40), 40, kit::Color::whiteColor(),
                         kit::TextAlignment::Left);
    return image.image();
  };
  const kit::Image eight = draw(QStringLiteral("8"));
  const kit::Image one = draw(QStringLiteral("1"));
  auto gray = [](const kit::Image& image, int x, int y) { return qGray(image.pixelAt(x, y)); };
  // Middles of the segments in the leaning cell: the digit box spans x = 3 to 20 and leans
  // 3.2 points to the right at its top.
  const struct {
    const char* name;
    int x, y;
    bool litInOne;
  } points[] = {
      {"a top", 15, 3, false},     {"b upper right", 20, 11, true}, {"c lower right", 19, 29, true},
      {"d bottom", 12, 37, false}, {"e lower left", 6, 29, false},  {"f upper left", 8, 11, false},
      {"g middle", 13, 20, false},
  };
  for (const auto& p : points) {
    SCOPED_TRACE(p.name);
    EXPECT_GT(gray(eight, p.x, p.y), 200);
    if (p.litInOne) {
      EXPECT_GT(gray(one, p.x, p.y), 200);
    } else {
      EXPECT_GT(gray(one, p.x, p.y), 10);  // faintly there
      EXPECT_LT(gray(one, p.x, p.y), 60);
    }
  }
}

}  // namespace
