#include "core/util/BeeEmoji.h"

#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Regex.h"

namespace BeeEmoji {

namespace {

std::map<QString, char32_t>& table() {
  static kit::NoDestructor<std::map<QString, char32_t>> codes;  // read and written by any thread until the process ends
  return *codes;
}

std::set<char32_t>& charset() {
  static kit::NoDestructor<std::set<char32_t>> emoji;  // read and written by any thread until the process ends
  return *emoji;
}

// Emoji to their first code in table order.
std::map<char32_t, QString>& firstCodes() {
  static kit::NoDestructor<std::map<char32_t, QString>> codes;  // read and written by any thread until the process ends
  return *codes;
}

// Lines "code<TAB>hex code point"; "#" starts a comment line.
void readTable(const QByteArray& data) {
  for (const QByteArray& raw : data.split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() != 2) continue;
    bool ok = false;
    const uint codePoint = fields[1].toUInt(&ok, 16);
    if (!ok || codePoint == 0 || codePoint > 0x10FFFF) continue;
    table().emplace(QString::fromLatin1(fields[0]), char32_t(codePoint));
  }
}

QString textOf(char32_t codePoint) {
  const char32_t units[] = {codePoint};
  return QString::fromUcs4(units, 1);
}

}  // namespace

void setupEmojiUnicode() {
  static std::once_flag once;
  std::call_once(once, [] {
    const auto data = kit::Bundle::dataForResource(QStringLiteral("emoji_codes"), QStringLiteral("tsv"));
    if (!data) {
      kit::log(QStringLiteral("emoji codes: the bundle has no emoji_codes.tsv; texts stay as they are"));
      return;
    }
    readTable(*data);
  });
}

void setupEmojiCharset() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const auto& [code, emoji] : table()) {
      charset().insert(emoji);
      firstCodes().emplace(emoji, code);  // the map is ordered: the first code stays
    }
  });
}

const std::map<QString, char32_t>& codeTable() {
  setupEmojiUnicode();
  return table();
}

const std::set<char32_t>& emojiCharset() {
  setupEmojiUnicode();
  setupEmojiCharset();
  return charset();
}

QString encodeEmoji(const QString& text) {
  setupEmojiUnicode();
  setupEmojiCharset();
  // One pass from the left gives what searching again from the start after each replacement
  // would: codes are ASCII, never emoji themselves.
  QString encoded;
  encoded.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    char32_t codePoint = text[i].unicode();
    qsizetype units = 1;
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
      units = 2;
    }
    const auto code = firstCodes().find(codePoint);
    if (code != firstCodes().end()) {
      encoded += code->second;
    } else {
      encoded += QStringView(text).mid(i, units);
    }
    i += units;
  }
  return encoded;
}

QString decodeEmoji(const QString& text) {
  setupEmojiUnicode();
  setupEmojiCharset();
  static kit::NoDestructor<const kit::Regex> codePattern(QStringLiteral(":[A-Za-z0-9]+:"), kit::Regex::CaseInsensitive);
  const auto matches = codePattern->allMatches(text);
  if (matches.isEmpty()) return text;
  std::set<QString> distinct;
  for (const auto& match : matches) distinct.insert(match.group(0));
  QString decoded = text;
  for (const QString& code : distinct) {
    const auto found = table().find(code);
    if (found != table().end()) decoded.replace(code, textOf(found->second), Qt::CaseSensitive);
  }
  return decoded;
}

std::optional<QByteArray> dataFromHexString(const QString& hex) {
  if (hex.isEmpty()) return std::nullopt;
  const QByteArray digits = hex.toUtf8();
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  QByteArray bytes;
  bytes.reserve(digits.size() / 2);
  for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
    const int high = value(digits[i]);
    const int low = value(digits[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.append(char(high * 16 + low));
  }
  return bytes;
}

}  // namespace BeeEmoji
