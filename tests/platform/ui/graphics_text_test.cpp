/*
 * Tests the kit text stack against the installed fonts: platform font names and metrics, measuring
 * text on one line or within a size, wrapping and truncation in TextLayout, and attribute runs in
 * AttributedString. Most expected numbers rest on the CJK face giving each ideograph one em, so a
 * 16-point ideograph is about 16 points wide and a width converts straight into characters per
 * line. The layoutOf helper builds each layout from the system font, so the cases differ only in
 * size, width, line limit and break mode.
 */
#include <QFontInfo>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/TextMeasure.h"

using kit::AttributedString;
using kit::Font;
using kit::LineBreakMode;
using kit::Size;
using kit::TextLayout;

namespace {

// Builds a layout in the system font at the given size and break mode. A maxLines of 0 sets no
// limit: nine ideographs at width 50 still give three lines below.
TextLayout layoutOf(const QString& text, double size, double width, int maxLines,
                    LineBreakMode mode = LineBreakMode::WordWrap) {
  kit::TextStyle style;
  style.font = Font::systemFont(size);
  style.lineBreakMode = mode;
  TextLayout::Constraints c;
  c.width = width;
  c.maxLines = maxLines;
  return TextLayout(text, style, c);
}

}  // namespace

// Each name must give the expected family, weight and slant, and must keep the point size and the
// name as given. A face that is not installed fails the final check, because Qt reports the family
// it really resolved.
TEST(GraphicsFont, PlatformNamesMapToInstalledFamilies) {
  struct Case {
    QString name;
    QString family;
    Font::Weight weight;
    bool italic;
  };
  // The expected weight and slant follow each name's suffix, while both the Courier name and
  // DBLCDTempBlack expect the monospaced family.
  const Case cases[] = {
      {QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans"), Font::Weight::Regular, false},
      {QStringLiteral("HelveticaNeue-Thin"), QStringLiteral("DejaVu Sans"), Font::Weight::Thin, false},
      {QStringLiteral("Avenir-Medium"), QStringLiteral("DejaVu Sans"), Font::Weight::Medium, false},
      {QStringLiteral("Helvetica-BoldOblique"), QStringLiteral("DejaVu Sans"), Font::Weight::Bold, true},
      {QStringLiteral("Courier-Bold"), QStringLiteral("DejaVu Sans Mono"), Font::Weight::Bold, false},
      {QStringLiteral("DBLCDTempBlack"), QStringLiteral("DejaVu Sans Mono"), Font::Weight::Bold, false},
      {QStringLiteral("TimesNewRomanPSMT"), QStringLiteral("DejaVu Serif"), Font::Weight::Regular, false},
      {QStringLiteral("PingFangSC-Regular"), QStringLiteral("DejaVu Sans"), Font::Weight::Regular, false},
  };
  for (const Case& c : cases) {
    const Font f = Font::named(c.name, 20);
    EXPECT_EQ(f.familyName(), c.family) << c.name.toStdString();
    EXPECT_EQ(f.weight(), c.weight) << c.name.toStdString();
    EXPECT_EQ(f.isItalic(), c.italic) << c.name.toStdString();
    EXPECT_EQ(f.pointSize(), 20);
    EXPECT_EQ(f.fontName(), c.name);
    EXPECT_TRUE(Font::isKnownName(c.name));
    // The family really is installed: Qt resolves it without substitution.
    EXPECT_EQ(QFontInfo(f.qfont()).family(), c.family) << c.name.toStdString();
  }
}

TEST(GraphicsFont, UnknownNameFallsBackToTheSystemFontAndIsLoggedOnce) {
  // The process remembers which names it has reported: a name of this run's own, so that a repeated
  // run does not find it reported already.
  static int run = 0;
  // The pre-increment gives a new name on each pass through this body, for example
  // NoSuchFace1-Bold and then NoSuchFace2-Bold when gtest repeats the test.
  const QString name = QStringLiteral("NoSuchFace%1-Bold").arg(++run);
  QStringList lines;
  // The sink is swapped in only around the two lookups and the previous one is put back, so lines
  // holds only what these calls logged.
  const auto previous = kit::setLogSinkForTesting([&](const QString& line) { lines << line; });
  const Font a = Font::named(name, 12);
  const Font b = Font::named(name, 14);
  kit::setLogSinkForTesting(previous);
  EXPECT_FALSE(Font::isKnownName(name));
  EXPECT_EQ(a.familyName(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(b.pointSize(), 14);
  // Two lookups at different sizes log one line that names the face, so the report is made per
  // name, not per call or per size.
  EXPECT_EQ(lines.filter(name).size(), 1);
}

TEST(GraphicsFont, MetricsAreInPoints) {
  const Font f = Font::systemFont(20);
  EXPECT_GT(f.ascender(), 14);
  EXPECT_LT(f.ascender(), 22);
  EXPECT_LT(f.descender(), 0);
  // lineHeight adds the ascender, the negated negative descender and the leading; an ascender of
  // 19, a descender of -4 and a leading of 0 give 23.
  EXPECT_NEAR(f.lineHeight(), f.ascender() - f.descender() + f.leading(), 1e-9);
  EXPECT_GT(f.capHeight(), f.xHeight());
  EXPECT_GT(f.xHeight(), 5);
  // Twice the size, twice the metrics: layout does not depend on the screen's dots per inch.
  EXPECT_NEAR(Font::systemFont(40).lineHeight(), 2 * f.lineHeight(), 0.05);
  // A default Font equals the 17-point system font, and bold differs from regular at the same
  // size, so equality also compares weight.
  EXPECT_EQ(Font(), Font::systemFont(17));
  EXPECT_NE(Font::systemFont(17), Font::boldSystemFont(17));
}

TEST(GraphicsText, ChineseUsesTheCjkFamilyAtOneEmPerCharacter) {
  // Each ideograph of the Chinese face is one em wide; a missing-glyph box would not be.
  const Size one = kit::text::sizeWithFont(QStringLiteral("智"), Font::systemFont(16));
  EXPECT_NEAR(one.width, 16, 0.5);
  const Size three = kit::text::sizeWithFont(QStringLiteral("智慧豆"), Font::systemFont(16));
  // Three ideographs at 16 points give 48, with twice the tolerance of the single glyph.
  EXPECT_NEAR(three.width, 48, 1);
  EXPECT_GT(three.height, 16);

  // The glyphs of the Chinese come from the Chinese face, the digits from the Latin one.
  QTextLayout layout(QStringLiteral("豆12"), Font::systemFont(16).qfont(), Font::layoutDevice());
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  QStringList families;
  for (const QGlyphRun& run : layout.glyphRuns()) families << run.rawFont().familyName();
  EXPECT_TRUE(families.contains(QStringLiteral("WenQuanYi Micro Hei"))) << families.join(",").toStdString();
  EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Sans"))) << families.join(",").toStdString();
}

TEST(GraphicsText, WrappingAndLineLimits) {
  // line is the height of one line of the 16-point ideograph, so multi-line heights can be checked
  // as whole multiples of it.
  const double line = layoutOf(QStringLiteral("智"), 16, 1000, 0).size().height;
  struct Case {
    QString text;
    double width;
    int maxLines;
    int lines;
  };
  // At 16 points a width of 50 holds three ideographs (48) but not four (64), so nine ideographs
  // make three lines.
  const Case cases[] = {
      {QStringLiteral("智慧豆智慧豆智慧豆"), 50, 0, 3},    // three characters per line
      {QStringLiteral("智慧豆智慧豆智慧豆"), 50, 2, 2},    // stopped by the line limit
      {QStringLiteral("智慧豆智慧豆智慧豆"), 1000, 0, 1},  // fits one line
      {QStringLiteral("流量\n校准"), 1000, 0, 2},          // a hard break
      {QStringLiteral("abc def ghi"), 1, 0, 9},            // narrower than a letter: one per line (spaces hang)
  };
  for (const Case& c : cases) {
    const TextLayout l = layoutOf(c.text, 16, c.width, c.maxLines);
    EXPECT_EQ(l.lineCount(), c.lines) << c.text.toStdString();
    // Height is compared only for the cases that contain the same ideograph line was measured
    // with.
    if (c.text.contains(QStringLiteral("智"))) EXPECT_NEAR(l.size().height, c.lines * line, 0.01);
  }
  // A word wraps whole when it can.
  const TextLayout words = layoutOf(QStringLiteral("hello world"), 16, 60, 0);
  // At width 60, hello stays on the first line with its trailing space, and world moves down whole
  // rather than being split.
  EXPECT_EQ(words.lineTexts(), (QStringList{QStringLiteral("hello "), QStringLiteral("world")}));
}

TEST(GraphicsText, TruncationPutsTheEllipsisWhereTextWasLeftOut) {
  const QString text = QStringLiteral("一二三四五六七八九十");
  const QChar ellipsis(0x2026);
  // The ten ideographs need 160 points. Within 70 the tail mode keeps a prefix and then the
  // ellipsis, at least four characters in all.
  const TextLayout tail = layoutOf(text, 16, 70, 1, LineBreakMode::TruncatingTail);
  ASSERT_EQ(tail.lineCount(), 1);
  const QString shown = tail.lineTexts().front();
  EXPECT_TRUE(shown.endsWith(ellipsis)) << shown.toStdString();
  // chopped(1) drops the ellipsis, and what is left must be an unaltered prefix of the text.
  EXPECT_TRUE(text.startsWith(shown.chopped(1)));
  EXPECT_GE(shown.size(), 4);  // as much as fits, not less
  EXPECT_LE(tail.size().width, 70);
  EXPECT_TRUE(tail.isTruncated());

  const QString head = layoutOf(text, 16, 70, 1, LineBreakMode::TruncatingHead).lineTexts().front();
  EXPECT_TRUE(head.startsWith(ellipsis));
  // mid(1) skips the leading ellipsis, and what is left must be an unaltered suffix of the text.
  EXPECT_TRUE(text.endsWith(head.mid(1)));

  const QString middle = layoutOf(text, 16, 70, 1, LineBreakMode::TruncatingMiddle).lineTexts().front();
  // The ellipsis must sit strictly inside the line, with kept text on each side: a prefix to its
  // left and a suffix to its right.
  const int at = int(middle.indexOf(ellipsis));
  EXPECT_GT(at, 0);
  EXPECT_LT(at, middle.size() - 1);
  EXPECT_TRUE(text.startsWith(middle.left(at)));
  EXPECT_TRUE(text.endsWith(middle.mid(at + 1)));

  // Two lines: the second one ends in the ellipsis.
  const TextLayout two = layoutOf(text, 16, 70, 2, LineBreakMode::TruncatingTail);
  // With two lines allowed, the first line wraps normally and only the last line carries the
  // ellipsis.
  ASSERT_EQ(two.lineCount(), 2);
  EXPECT_FALSE(two.lineTexts().front().contains(ellipsis));
  EXPECT_TRUE(two.lineTexts().back().endsWith(ellipsis));

  // Clip and word wrap cut without an ellipsis; text that fits is left alone.
  EXPECT_FALSE(layoutOf(text, 16, 70, 1, LineBreakMode::Clip).lineTexts().front().contains(ellipsis));
  // Two ideographs (32 points) fit within 70, so nothing is cut and isTruncated stays false.
  const TextLayout fits = layoutOf(QStringLiteral("一二"), 16, 70, 1, LineBreakMode::TruncatingTail);
  EXPECT_EQ(fits.lineTexts(), QStringList{QStringLiteral("一二")});
  EXPECT_FALSE(fits.isTruncated());
}

TEST(GraphicsText, BoundingRectMeasuresOneLineUnlessToldToWrap) {
  kit::TextAttributes attrs;
  attrs.font = Font::systemFont(14);
  const QString text = QStringLiteral("这是一段需要换行的比较长的文字内容");
  const kit::Rect single = kit::text::boundingRect(text, Size(100, 1000), 0, attrs);
  // With options of 0 the text is measured as one line whatever the width. UsesLineFragmentOrigin
  // wraps it at the width of 100.
  const kit::Rect wrapped = kit::text::boundingRect(text, Size(100, 1000), kit::UsesLineFragmentOrigin, attrs);
  EXPECT_GT(single.width(), 200);
  EXPECT_LE(wrapped.width(), 100);
  EXPECT_NEAR(wrapped.height() / single.height(), 3, 0.01);  // 17 characters of 14 points: 7 a line
  // The height limit keeps whole lines only.
  const kit::Rect limited =
      kit::text::boundingRect(text, Size(100, single.height() * 2.5), kit::UsesLineFragmentOrigin, attrs);
  // A height of 2.5 lines keeps two whole lines, never part of a third.
  EXPECT_NEAR(limited.height(), 2 * single.height(), 0.01);
  // Empty text measures to an empty Rect, not to the height of one line.
  EXPECT_EQ(kit::text::boundingRect(QString(), Size(100, 100), kit::UsesLineFragmentOrigin, attrs), kit::Rect());
  // The constrained measure gives the same answer, and again from the cache.
  const Size measured = kit::text::sizeWithFont(text, Font::systemFont(14), Size(100, 1000), LineBreakMode::WordWrap);
  EXPECT_EQ(measured, wrapped.size);
  EXPECT_EQ(kit::text::sizeWithFont(text, Font::systemFont(14), Size(100, 1000), LineBreakMode::WordWrap), measured);
}

TEST(GraphicsText, ParagraphAndCharacterAttributesChangeTheMeasure) {
  kit::TextAttributes plain;
  plain.font = Font::systemFont(16);
  const AttributedString two(QStringLiteral("第一行\n第二行"), plain);
  // base is the height of two lines with no paragraph style, since the hard break forces a second
  // line even at width 500.
  const double base = kit::text::boundingRect(two, Size(500, 1000), kit::UsesLineFragmentOrigin).height();

  kit::TextAttributes spaced = plain;
  kit::ParagraphStyle paragraph;
  paragraph.lineSpacing = 10;
  spaced.paragraphStyle = paragraph;
  const AttributedString airy(QStringLiteral("第一行\n第二行"), spaced);
  // A lineSpacing of 10 is added once, for the single gap between the two lines, so the height
  // grows by 10, not 20.
  EXPECT_NEAR(kit::text::boundingRect(airy, Size(500, 1000), kit::UsesLineFragmentOrigin).height(), base + 10, 0.01);

  // A bigger font on a run makes its line taller.
  AttributedString mixed(QStringLiteral("小大"), plain);
  kit::TextAttributes big;
  big.font = Font::systemFont(32);
  // The range {1, 1} covers only the second character. The one-line measure then follows the
  // tallest run and comes out more than 1.5 times the plain height.
  mixed.addAttributes(big, {1, 1});
  EXPECT_GT(kit::text::boundingRect(mixed, Size(), 0).height(),
            kit::text::boundingRect(AttributedString(QStringLiteral("小大"), plain), Size(), 0).height() * 1.5);
}

TEST(GraphicsAttributedString, RunsSplitMergeAndFollowEdits) {
  kit::TextAttributes red;
  red.foregroundColor = kit::Color::redColor();
  kit::TextAttributes bold;
  bold.font = Font::boldSystemFont(12);
  AttributedString s(QStringLiteral("hello world"), red);
  ASSERT_EQ(s.runs().size(), 1u);
  // Ranges are a location and a length, so {6, 5} is world, after the space.
  s.addAttributes(bold, {6, 5});
  ASSERT_EQ(s.runs().size(), 2u);
  AttributedString::Range range;
  // attributesAt also fills range with the whole run that holds index 8, here 6 to 10.
  const kit::TextAttributes at = s.attributesAt(8, &range);
  EXPECT_EQ(range, (AttributedString::Range{6, 5}));
  EXPECT_EQ(at.foregroundColor, kit::Color::redColor());  // kept by addAttributes
  EXPECT_EQ(at.font, Font::boldSystemFont(12));
  // setAttributes replaces; equal neighbours merge again.
  s.setAttributes(red, {6, 5});
  EXPECT_EQ(s.runs().size(), 1u);
  // Out-of-range edits are cut to the text, not crashes.
  s.addAttributes(bold, {9, 100});
  EXPECT_EQ(s.runs().back().range, (AttributedString::Range{9, 2}));
  s.addAttributes(bold, {-5, 2});
  // A position outside 0 to 10 reads as attributes with no font.
  EXPECT_EQ(s.attributesAt(-1).font, std::nullopt);
  EXPECT_EQ(s.attributesAt(99).font, std::nullopt);

  // {8, 3} spans r, l and d. The r is plain red and ld is red and bold from index 9, so the
  // substring has two runs, rebased to start at 0.
  const AttributedString sub = s.substring({8, 3});
  EXPECT_EQ(sub.string(), QStringLiteral("rld"));
  EXPECT_EQ(sub.runs().size(), 2u);
  EXPECT_EQ(sub.runs().front().range, (AttributedString::Range{0, 1}));

  AttributedString edited = s;
  edited.replaceCharacters({0, 5}, QStringLiteral("你好"));
  EXPECT_EQ(edited.string(), QStringLiteral("你好 world"));
  EXPECT_EQ(edited.attributesAt(0).foregroundColor, kit::Color::redColor());
  AttributedString joined(QStringLiteral("a"), red);
  // Appending with equal attributes extends the last run instead of adding one, so the result
  // equals the string built whole.
  joined.append(QStringLiteral("b"), red);
  EXPECT_EQ(joined.runs().size(), 1u);
  EXPECT_EQ(joined, AttributedString(QStringLiteral("ab"), red));
}
