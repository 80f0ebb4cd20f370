#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <set>

// Emoji in texts as colon codes (":smile:") and back, from the table of 845 codes in the bundle's
// "emoji_codes.tsv" (821 emoji, each one code point; 23 of them have several codes). The table and
// the emoji set are read once, on first use; afterwards the conversions run on any thread.
namespace BeeEmoji {

// Reads the code table (once; later calls do nothing).
void setupEmojiUnicode();
// Builds the set of emoji code points from the table (once; after setupEmojiUnicode).
void setupEmojiCharset();

// Every emoji of the table replaced by one of its codes (for an emoji with several codes, the
// first in alphabetical order); everything else, variation selectors included, stays.
[[nodiscard]] QString encodeEmoji(const QString& text);
// Every ":letters-or-digits:" that is a code of the table (exact case) replaced by its emoji.
// Codes holding "_", "+" or "-" never match that form and stay as they are.
[[nodiscard]] QString decodeEmoji(const QString& text);
// Hex text to bytes, two digits a byte (either case); an odd last digit is ignored. None for an
// empty text or a pair holding anything but hex digits.
[[nodiscard]] std::optional<QByteArray> dataFromHexString(const QString& hex);

// The table: code to code point, and the set of emoji code points.
[[nodiscard]] const std::map<QString, char32_t>& codeTable();
[[nodiscard]] const std::set<char32_t>& emojiCharset();

}  // namespace BeeEmoji
