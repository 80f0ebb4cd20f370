/*
 * Maps a platform font name onto installed families, a weight and a slant. lookup lowercases the
 * name and splits it at the first dash into family and style. It finds the family in a hash built
 * once from kTable and reads weight and slant words from the style. A family missing from the
 * table still yields a sans substitute, with known left false.
 */
#include "platform/graphics/FontSubstitution.h"

#include <QHash>

namespace kit {

namespace {

// The installed faces every substitute is built from; the Chinese face always comes last in a
// list.
const QString kSansFamily = QStringLiteral("DejaVu Sans");
const QString kMonoFamily = QStringLiteral("DejaVu Sans Mono");
const QString kSerifFamily = QStringLiteral("DejaVu Serif");
const QString kCjkFamily = QStringLiteral("WenQuanYi Micro Hei");

struct Row {
  const char* family;  // lower case, no spaces
  FontSubstitution::Kind kind;
  FontSubstitution::Weight weight;  // when the name has no style part
};

using K = FontSubstitution::Kind;
using W = FontSubstitution::Weight;

// The platform's families the app and its pages name, and our own faces under their names.
constexpr Row kTable[] = {
    {"system", K::Sans, W::Regular},
    {".sfui", K::Sans, W::Regular},
    {".sfuitext", K::Sans, W::Regular},
    {".sfuidisplay", K::Sans, W::Regular},
    {"helvetica", K::Sans, W::Regular},
    {"helveticaneue", K::Sans, W::Regular},
    {"arial", K::Sans, W::Regular},
    {"arialmt", K::Sans, W::Regular},
    {"avenir", K::Sans, W::Regular},
    {"avenirnext", K::Sans, W::Regular},
    {"verdana", K::Sans, W::Regular},
    {"trebuchetms", K::Sans, W::Regular},
    {"pingfangsc", K::Sans, W::Regular},
    {"pingfangtc", K::Sans, W::Regular},
    {"stheitisc", K::Sans, W::Regular},
    {"stheititc", K::Sans, W::Regular},
    {"heitisc", K::Sans, W::Regular},
    {"heititc", K::Sans, W::Regular},
    {"hiraginosansgb", K::Sans, W::Regular},
    {"dejavusans", K::Sans, W::Regular},
    {"wenquanyimicrohei", K::Sans, W::Regular},
    {"times", K::Serif, W::Regular},
    {"timesnewroman", K::Serif, W::Regular},
    {"timesnewromanpsmt", K::Serif, W::Regular},
    {"georgia", K::Serif, W::Regular},
    {"dejavuserif", K::Serif, W::Regular},
    {"courier", K::Monospace, W::Regular},
    {"couriernew", K::Monospace, W::Regular},
    {"couriernewpsmt", K::Monospace, W::Regular},
    {"menlo", K::Monospace, W::Regular},
    {"dejavusansmono", K::Monospace, W::Regular},
    {"dblcdtempblack", K::SegmentDisplay, W::Bold},
};

// Built on first call; the pointers stay valid because they point into the static kTable.
const QHash<QString, const Row*>& rowsByFamily() {
  static const QHash<QString, const Row*> rows = [] {
    QHash<QString, const Row*> map;
    for (const Row& row : kTable) map.insert(QString::fromLatin1(row.family), &row);
    return map;
  }();
  return rows;
}

// The style part's weight words, heaviest checks first where one word contains another.
W weightOfStyle(const QString& style, W fallback) {
  struct Word {
    const char* text;
    W weight;
  };
  // Earlier words win, which is why "ultralight" precedes "light" and "semibold" precedes "bold".
  // For example, "semibolditalic" yields Semibold, and "extrabold" yields Bold.
  static const Word words[] = {{"ultralight", W::UltraLight}, {"thin", W::Thin},         {"light", W::Light},
                               {"medium", W::Medium},         {"demibold", W::Semibold}, {"semibold", W::Semibold},
                               {"heavy", W::Heavy},           {"black", W::Black},       {"bold", W::Bold}};
  // Matching is by substring, so the style may carry other words, as in "thinitalic", which gives
  // Thin.
  for (const Word& word : words) {
    if (style.contains(QLatin1String(word.text))) return word.weight;
  }
  // A style without weight words keeps the row's weight. "DBLCDTempBlack" has no dash, so its
  // style is empty and it takes Bold from its row.
  return fallback;
}

}  // namespace

QStringList FontSubstitution::familiesFor(Kind kind) {
  switch (kind) {
    // The sans face after the others covers the symbols they lack ("℃", arrows), which the
    // Chinese face does not stand in for.
    case Kind::Serif: return {kSerifFamily, kSansFamily, kCjkFamily};
    case Kind::Monospace:
    case Kind::SegmentDisplay: return {kMonoFamily, kSansFamily, kCjkFamily};
    // Sans leaves the switch and shares the final return with any value outside the enum.
    case Kind::Sans: break;
  }
  return {kSansFamily, kCjkFamily};
}

FontSubstitution::Substitute FontSubstitution::lookup(const QString& name) {
  // For example, "Avenir-Medium" gives family "avenir" and style "medium", so lookup returns
  // known, Sans, Medium, not italic.
  const QString lower = name.toLower();
  const int dash = lower.indexOf(QLatin1Char('-'));
  // Only the first dash splits, and spaces are removed from the family only, so "Helvetica
  // Neue-Bold" finds "helveticaneue".
  QString family = dash < 0 ? lower : lower.left(dash);
  family.remove(QLatin1Char(' '));
  const QString style = dash < 0 ? QString() : lower.mid(dash + 1);

  Substitute s;
  // QHash::value returns nullptr for a family not in the table.
  const Row* row = rowsByFamily().value(family);
  s.known = row != nullptr;
  s.kind = row ? row->kind : Kind::Sans;
  s.families = familiesFor(s.kind);
  // The style applies even to unknown families: "Foo-BoldItalic" gives Sans, Bold and italic, with
  // known false.
  s.weight = weightOfStyle(style, row ? row->weight : W::Regular);
  s.italic = style.contains(QLatin1String("italic")) || style.contains(QLatin1String("oblique"));
  return s;
}

}  // namespace kit
