// The script bridge's text work on any text (the bytes as UTF-8, and as raw UTF-16 units):
//   - parse() takes exactly the addresses that begin "jscall:", and reads the text after the two
//     characters that follow as an independent percent-decoding and split on "#p#" would;
//   - formatJs() pasted between single or between double quotes is exactly one JavaScript string
//     literal, which reads back as the text.
#include <QStringList>

#include "fuzz/FuzzCheck.h"
#include "shell/WebViewBridge.h"

namespace {

int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// RFC 3629 UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF, nothing cut short.
std::optional<QString> strictUtf8(const QByteArray& bytes) {
  QString out;
  for (qsizetype i = 0; i < bytes.size();) {
    const auto b0 = static_cast<uint8_t>(bytes[i]);
    int length = 0;
    char32_t code = 0;
    if (b0 < 0x80) {
      length = 1;
      code = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      length = 2;
      code = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
      length = 3;
      code = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
      length = 4;
      code = b0 & 0x07;
    } else {
      return std::nullopt;
    }
    if (i + length > bytes.size()) return std::nullopt;
    for (int k = 1; k < length; ++k) {
      const auto b = static_cast<uint8_t>(bytes[i + k]);
      if ((b & 0xC0) != 0x80) return std::nullopt;
      code = code << 6 | (b & 0x3F);
    }
    static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    if (code < 0x10000) {
      out += QChar(static_cast<char16_t>(code));
    } else {
      out += QChar(QChar::highSurrogate(code));
      out += QChar(QChar::lowSurrogate(code));
    }
    i += length;
  }
  return out;
}

// Percent-decoding as RFC 3986 describes it: "%" and two hex digits is a byte, every other
// character stands for its own UTF-8; the bytes must then be UTF-8.
std::optional<QString> percentDecoded(const QString& text) {
  QByteArray bytes;
  qsizetype literal = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'%') continue;
    bytes += text.mid(literal, i - literal).toUtf8();
    if (i + 2 >= text.size() || hexDigit(text[i + 1].unicode()) < 0 || hexDigit(text[i + 2].unicode()) < 0) {
      return std::nullopt;
    }
    bytes += static_cast<char>(hexDigit(text[i + 1].unicode()) * 16 + hexDigit(text[i + 2].unicode()));
    i += 2;
    literal = i + 1;
  }
  bytes += text.mid(literal).toUtf8();
  return strictUtf8(bytes);
}

QStringList splitOn(const QString& text, const QString& separator) {
  QStringList parts;
  qsizetype from = 0;
  for (;;) {
    qsizetype at = -1;
    for (qsizetype i = from; i + separator.size() <= text.size(); ++i) {
      if (QStringView(text).sliced(i, separator.size()) == separator) {
        at = i;
        break;
      }
    }
    if (at < 0) {
      parts << text.mid(from);
      return parts;
    }
    parts << text.mid(from, at - from);
    from = at + separator.size();
  }
}

void checkAddress(const QString& text) {
  const std::optional<WebViewBridge::Call> plain = WebViewBridge::parse(text);
  FUZZ_CHECK(plain.has_value() == text.startsWith(QLatin1String("jscall:")), fuzz::describe(text));

  const std::optional<WebViewBridge::Call> call = WebViewBridge::parse(QStringLiteral("jscall:") + text);
  FUZZ_CHECK(call.has_value(), fuzz::describe(text));
  // Half a surrogate pair (the two characters dropped may split one) has no UTF-8 to compare
  // against; such an address is only read without a crash.
  const QString specifier = text.mid(2);
  if (QString::fromUtf8(specifier.toUtf8()) != specifier) return;
  const std::optional<QString> decoded = percentDecoded(specifier);
  FUZZ_CHECK(call->decoded == decoded.has_value(), fuzz::describe(text));
  if (!decoded) {
    FUZZ_CHECK(call->name.isEmpty() && call->arguments.isEmpty(), fuzz::describe(call->name));
    return;
  }
  const QStringList parts = splitOn(*decoded, QStringLiteral("#p#"));
  FUZZ_CHECK(call->name == parts.first(),
             fuzz::describe(call->name) + QStringLiteral(" against ") + fuzz::describe(parts.first()));
  FUZZ_CHECK(call->arguments == parts.mid(1), fuzz::describe(call->arguments.join(QStringLiteral("|"))));
  FUZZ_CHECK(call->nameArgArray() == parts, fuzz::describe(text));
}

bool isLineTerminator(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }

// Reads one JavaScript string literal (ECMAScript, strict mode) that must fill the whole text.
std::optional<QString> readStringLiteral(const QString& source, QString* why) {
  auto refuse = [why](const QString& reason) {
    *why = reason;
    return std::nullopt;
  };
  if (source.size() < 2) return refuse(QStringLiteral("too short"));
  const QChar quote = source[0];
  QString out;
  for (qsizetype i = 1; i < source.size(); ++i) {
    const char16_t c = source[i].unicode();
    if (c == quote) {
      if (i != source.size() - 1)
        return refuse(QStringLiteral("the literal closes at %1 of %2").arg(i).arg(source.size()));
      return out;
    }
    if (isLineTerminator(c)) return refuse(QStringLiteral("a raw line terminator at %1").arg(i));
    if (c != u'\\') {
      out += source[i];
      continue;
    }
    if (++i >= source.size()) return refuse(QStringLiteral("a backslash at the end"));
    const char16_t e = source[i].unicode();
    switch (e) {
      case u'b': out += u'\b'; break;
      case u'f': out += u'\f'; break;
      case u'n': out += u'\n'; break;
      case u'r': out += u'\r'; break;
      case u't': out += u'\t'; break;
      case u'v': out += u'\v'; break;
      case u'0':
        if (i + 1 < source.size() && source[i + 1] >= u'0' && source[i + 1] <= u'9') {
          return refuse(QStringLiteral("an octal escape"));
        }
        out += QChar(u'\0');
        break;
      case u'x': {
        if (i + 2 >= source.size()) return refuse(QStringLiteral("a cut \\x escape"));
        const int high = hexDigit(source[i + 1].unicode());
        const int low = hexDigit(source[i + 2].unicode());
        if (high < 0 || low < 0) return refuse(QStringLiteral("a bad \\x escape"));
        out += QChar(char16_t(high * 16 + low));
        i += 2;
        break;
      }
      case u'u': {
        if (i + 4 >= source.size()) return refuse(QStringLiteral("a cut \\u escape"));
        int unit = 0;
        for (int k = 1; k <= 4; ++k) {
          const int digit = hexDigit(source[i + k].unicode());
          if (digit < 0) return refuse(QStringLiteral("a bad \\u escape"));
          unit = unit * 16 + digit;
        }
        out += QChar(char16_t(unit));
        i += 4;
        break;
      }
      default:
        if (e >= u'1' && e <= u'9') return refuse(QStringLiteral("an octal escape"));
        if (isLineTerminator(e)) {
          // A line continuation: the backslash and the line end stand for nothing.
          if (e == u'\r' && i + 1 < source.size() && source[i + 1] == u'\n') ++i;
          break;
        }
        out += source[i];
    }
  }
  return refuse(QStringLiteral("the literal never closes"));
}

void checkScriptText(const QString& text) {
  const QString escaped = WebViewBridge::formatJs(text);
  for (const QChar quote : {QChar(u'\''), QChar(u'"')}) {
    QString why;
    const std::optional<QString> read = readStringLiteral(quote + escaped + quote, &why);
    FUZZ_CHECK(read.has_value(), why + QStringLiteral(" for ") + fuzz::describe(text));
    FUZZ_CHECK(*read == text, fuzz::describe(*read) + QStringLiteral(" against ") + fuzz::describe(text));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString utf8 = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QString units(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
  for (size_t i = 0; i < size / 2; ++i)
    units[static_cast<qsizetype>(i)] = QChar(char16_t(data[2 * i] | data[2 * i + 1] << 8));
  for (const QString& text : {utf8, units}) {
    checkAddress(text);
    checkScriptText(text);
  }
  return 0;
}
