// Emoji codes: the table's shape and fixed rows, encoding, decoding and hex text.
#include <gtest/gtest.h>
#include <map>
#include <vector>

#include "core/util/BeeEmoji.h"
#include "platform/foundation/Regex.h"

namespace {

// Builds a one-character string from a code point. Points above 0xFFFF become a surrogate pair of
// two UTF-16 units.
QString emoji(char32_t codePoint) { return QString::fromUcs4(&codePoint, 1); }

// The table maps 845 codes to 821 distinct points. The 24 extra rows come from the points with
// several codes checked below: 22 with two codes and one with three. 117 points fit in one UTF-16
// unit, and the rest need surrogate pairs. The set is ordered, so its first element is the lowest
// point.
TEST(EmojiTable, ShapeOfTheTable) {
  const auto& table = BeeEmoji::codeTable();
  EXPECT_EQ(table.size(), 845u);
  const auto& set = BeeEmoji::emojiCharset();
  EXPECT_EQ(set.size(), 821u);
  int basicPlane = 0;
  for (char32_t c : set) basicPlane += c <= 0xFFFF ? 1 : 0;
  EXPECT_EQ(basicPlane, 117);
  EXPECT_EQ(*set.begin(), char32_t(0x00A9));
  const kit::Regex codeForm(QStringLiteral("^:[a-z0-9_+\\-]+:$"));
  // Every code is lowercase letters, digits, "_", "+" or "-" between two colons.
  for (const auto& [code, point] : table) EXPECT_TRUE(codeForm.fullMatch(code)) << code.toStdString();
}

TEST(EmojiTable, FixedRowsAndEmojiWithSeveralCodes) {
  // The complete list of points with more than one code, with every code each one has.
  const std::map<char32_t, std::vector<const char*>> several = {
      {0x1F44D, {":+1:", ":thumbsup:"}},
      {0x1F44E, {":-1:", ":thumbsdown:"}},
      {0x1F41D, {":bee:", ":honeybee:"}},
      {0x26F5, {":boat:", ":sailboat:"}},
      {0x1F4D6, {":book:", ":open_book:"}},
      {0x1F4A5, {":boom:", ":collision:"}},
      {0x1F697, {":car:", ":red_car:"}},
      {0x1F42C, {":dolphin:", ":flipper:"}},
      {0x2709, {":email:", ":envelope:"}},
      {0x2757, {":exclamation:", ":heavy_exclamation_mark:"}},
      {0x1F44A, {":facepunch:", ":punch:"}},
      {0x1F43E, {":feet:", ":paw_prints:"}},
      {0x270B, {":hand:", ":raised_hand:"}},
      {0x1F4A9, {":hankey:", ":poop:", ":shit:"}},
      {0x1F3EE, {":izakaya_lantern:", ":lantern:"}},
      {0x1F606, {":laughing:", ":satisfied:"}},
      {0x1F45E, {":mans_shoe:", ":shoe:"}},
      {0x1F4DD, {":memo:", ":pencil:"}},
      {0x1F314, {":moon:", ":waxing_gibbous_moon:"}},
      {0x260E, {":phone:", ":telephone:"}},
      {0x1F683, {":railway_car:", ":train:"}},
      {0x1F3C3, {":runner:", ":running:"}},
      {0x1F455, {":shirt:", ":tshirt:"}},
  };
  const auto& table = BeeEmoji::codeTable();
  std::map<char32_t, int> codesPerEmoji;
  // Inverts the table to count the codes that point to each emoji.
  for (const auto& [code, point] : table) ++codesPerEmoji[point];
  int withSeveral = 0;
  for (const auto& [point, count] : codesPerEmoji) {
    if (count == 1) continue;
    ++withSeveral;
    const auto expected = several.find(point);
    // Any point with several codes that the list lacks fails the test, so the list must stay
    // complete.
    ASSERT_NE(expected, several.end()) << std::hex << unsigned(point) << " has several codes";
    EXPECT_EQ(size_t(count), expected->second.size()) << std::hex << unsigned(point);
    for (const char* code : expected->second) {
      EXPECT_EQ(table.at(QString::fromLatin1(code)), point) << code;
    }
  }
  // 23 points with several codes, matching the list's size.
  EXPECT_EQ(withSeveral, 23);

  // Spot checks across both planes, including the Latin-1 symbols © and ®.
  const std::pair<const char*, char32_t> telling[] = {
      {":smile:", 0x1F604}, {":heart:", 0x2764},   {":heart_eyes:", 0x1F60D}, {":e-mail:", 0x1F4E7},
      {":tm:", 0x2122},     {":copyright:", 0xA9}, {":registered:", 0xAE},
  };
  for (const auto& [code, point] : telling) EXPECT_EQ(table.at(QString::fromLatin1(code)), point) << code;
}

// encodeEmoji replaces each listed point with a code and leaves everything else. A trailing FE0F
// selector stays after the code, unlisted emoji stay, and a high surrogate with no low surrogate
// after it is kept as is.
TEST(EmojiCodes, Encoding) {
  struct Case {
    const char* name;
    QString in;
    QString out;
  };
  const Case cases[] = {
      {"no emoji", QStringLiteral("流量 ok :)"), QStringLiteral("流量 ok :)")},
      {"variation selector stays", emoji(0x1F604) + QChar(0xFE0F), QStringLiteral(":smile:") + QChar(0xFE0F)},
      {"basic plane", QStringLiteral("a") + emoji(0x2764) + QStringLiteral("b"), QStringLiteral("a:heart:b")},
      {"several in a row", emoji(0x1F604) + emoji(0x1F604) + emoji(0xA9), QStringLiteral(":smile::smile::copyright:")},
      {"emoji outside the table stay", emoji(0x1F917), emoji(0x1F917)},
      {"a lone surrogate stays", QString(QChar(0xD83D)) + QStringLiteral("x"),
       QString(QChar(0xD83D)) + QStringLiteral("x")},
  };
  for (const Case& c : cases) EXPECT_EQ(BeeEmoji::encodeEmoji(c.in), c.out) << c.name;

  // For a point with several codes, which code is chosen is not fixed, so any of its three codes
  // is accepted.
  const QString poo = BeeEmoji::encodeEmoji(emoji(0x1F4A9));
  EXPECT_TRUE(poo == QLatin1String(":hankey:") || poo == QLatin1String(":poop:") || poo == QLatin1String(":shit:"))
      << poo.toStdString();
}

// decodeEmoji replaces known codes wherever they occur. Codes containing "_", "+" or "-" are left
// as text even though the table lists them. Capitals, unknown codes and plain text stay, while
// digits decode.
TEST(EmojiCodes, Decoding) {
  struct Case {
    const char* name;
    QString in;
    QString out;
  };
  const Case cases[] = {
      {"both occurrences", QStringLiteral("a:smile:b:smile:"),
       QStringLiteral("a") + emoji(0x1F604) + QStringLiteral("b") + emoji(0x1F604)},
      {"codes with _ + - stay", QStringLiteral(":heart_eyes: :+1: :e-mail:"),
       QStringLiteral(":heart_eyes: :+1: :e-mail:")},
      {"capitals are no code", QStringLiteral(":SMILE:"), QStringLiteral(":SMILE:")},
      {"unknown code", QStringLiteral(":nosuchcode:"), QStringLiteral(":nosuchcode:")},
      {"digits", QStringLiteral(":100::clock1030:"), emoji(0x1F4AF) + emoji(0x1F565)},
      {"no code at all", QStringLiteral("plain"), QStringLiteral("plain")},
  };
  for (const Case& c : cases) EXPECT_EQ(BeeEmoji::decodeEmoji(c.in), c.out) << c.name;

  // Every code without "_", "+" or "-" decodes to its emoji, and encoding gives a code of it back.
  for (const auto& [code, point] : BeeEmoji::codeTable()) {
    // Skips the codes that decoding leaves as text.
    if (code.contains(u'_') || code.contains(u'+') || code.contains(u'-')) continue;
    const QString decoded = BeeEmoji::decodeEmoji(code);
    EXPECT_EQ(decoded, emoji(point)) << code.toStdString();
    // The result is compared through the table rather than as text, because encoding may pick
    // another code of the same point.
    EXPECT_EQ(BeeEmoji::codeTable().at(BeeEmoji::encodeEmoji(decoded)), point) << code.toStdString();
  }
}

// Characters are read in pairs of hex digits of either case. A pair with any non-hex character
// makes the whole result nullopt ("0g", "zz00"), and an empty text gives nullopt. A lone last
// character is skipped unread, even a non-hex one like the "z" in "abz".
TEST(EmojiCodes, HexText) {
  struct Case {
    const char* in;
    std::optional<QByteArray> out;
  };
  const Case cases[] = {
      {"0aFF", QByteArray("\x0a\xff", 2)},
      {"0g", std::nullopt},
      {"abc", QByteArray("\xab", 1)},
      {"abz", QByteArray("\xab", 1)},  // an odd last character is not read
      {"", std::nullopt},
      {"0A0b0C", QByteArray("\x0a\x0b\x0c", 3)},
      {"zz00", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(BeeEmoji::dataFromHexString(QString::fromLatin1(c.in)), c.out) << c.in;
  const QString longHex = QString(200, u'f');
  // 200 characters give 100 bytes, with no length limit reached.
  EXPECT_EQ(BeeEmoji::dataFromHexString(longHex)->size(), 100) << "longer texts are read whole";
}

}  // namespace
