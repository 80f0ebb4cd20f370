/*
 * Turns UTF-8 JSON text into QVariant values with a recursive-descent reader that moves one cursor
 * over the bytes. run() skips a leading byte-order mark, applies the top-level rule and rejects
 * trailing text. value() picks a parser from the next byte: object(), array(), string(), literal()
 * or number(), and the container parsers call value() again for each nested value. All steps share
 * the cursor, the nesting count, a cache of short member names and the first error message. Each
 * step returns false on failure, and that false goes straight up to run(), which turns the message
 * into an Error.
 */
#include "platform/foundation/Json.h"

#include <QStringDecoder>
#include <QVarLengthArray>
#include <QVariantList>
#include <QVariantMap>

#include <charconv>
#include <cmath>
#include <utility>

#include "platform/foundation/DecimalParse.h"

// The reader. Written by hand rather than over QJsonDocument so that integers keep their kind
// ("1.0" stays a double), top-level fragments can be allowed and every error names its place.
namespace kit::json {
namespace {

// Each reader serves a single call of run(). It keeps raw pointers and views into the caller's
// bytes, so those bytes must outlive it.
class Reader {
public:
  Reader(const QByteArray& text, ReadOptions options)
      : begin_(text.constData()), p_(text.constData()), end_(text.constData() + text.size()), options_(options) {}

  // Returns an invalid QVariant on any failure, and error may be null. Only EF BB BF at the very
  // first byte counts as a byte-order mark; the same bytes inside a string are kept as U+FEFF.
  QVariant run(Error* error) {
    if (end_ - p_ >= 3 && static_cast<unsigned char>(p_[0]) == 0xEF && static_cast<unsigned char>(p_[1]) == 0xBB &&
        static_cast<unsigned char>(p_[2]) == 0xBF) {
      p_ += 3;
    }
    skipSpace();
    QVariant result;
    bool ok = false;
    if (p_ == end_) {
      fail(QStringLiteral("no JSON value"));
    } else if (!options_.allowFragments && *p_ != '{' && *p_ != '[') {
      fail(QStringLiteral("the top-level value is not an object or an array"));
    } else if (value(result)) {
      skipSpace();
      if (p_ != end_) {
        fail(QStringLiteral("unexpected text after the JSON value"));
      } else {
        ok = true;
      }
    }
    if (!ok) {
      if (error != nullptr) {
        *error = Error(kErrorDomain, kReadError, message_);
      }
      return {};
    }
    return result;
  }

private:
  bool fail(const QString& what) {
    if (message_.isEmpty()) {
      int line = 1;
      int column = 1;
      for (const char* q = begin_; q < p_ && q < end_; ++q) {
        if (*q == '\n') {
          ++line;
          column = 1;
        } else {
          ++column;
        }
      }
      message_ = QStringLiteral("JSON text is not valid: %1 at line %2, column %3 (offset %4)")
                     .arg(what)
                     .arg(line)
                     .arg(column)
                     .arg(static_cast<qlonglong>(p_ - begin_));
    }
    return false;
  }

  // Skips only the four whitespace bytes that JSON allows. Any other byte, such as a form feed, is
  // left for the caller to reject.
  void skipSpace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) {
      ++p_;
    }
  }

  // The caller must skip whitespace first. The parser is chosen from the first byte alone, so a
  // word like "nul" reaches literal() and fails there.
  bool value(QVariant& out) {
    if (p_ == end_) {
      return fail(QStringLiteral("unexpected end of text"));
    }
    switch (*p_) {
      case '{': {
        QVariantMap map;
        if (!object(map)) return false;
        out = map;
        return true;
      }
      case '[': {
        QVariantList list;
        if (!array(list)) return false;
        out = list;
        return true;
      }
      case '"': {
        QString text;
        if (!string(text)) return false;
        out = text;
        return true;
      }
      case 't': return literal("true", QVariant(true), out);
      case 'f': return literal("false", QVariant(false), out);
      case 'n': return literal("null", QVariant::fromValue(nullptr), out);
      default:
        if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) {
          return number(out);
        }
        return fail(QStringLiteral("unexpected character '%1'").arg(printable(*p_)));
    }
  }

  // Shows a byte in an error message: printable ASCII as itself, anything else as two hex digits,
  // so byte 7 reads as \x07.
  static QString printable(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      return QString(QChar(u));
    }
    return QStringLiteral("\\x%1").arg(u, 2, 16, QChar(u'0'));
  }

  // Checks only the word itself, byte for byte. So "[trueX]" passes here and then fails at the
  // array's "expected ',' or ']'" check.
  bool literal(const char* word, const QVariant& result, QVariant& out) {
    const size_t n = std::char_traits<char>::length(word);
    if (static_cast<size_t>(end_ - p_) < n || std::char_traits<char>::compare(p_, word, n) != 0) {
      return fail(QStringLiteral("invalid literal"));
    }
    p_ += n;
    out = result;
    return true;
  }

  // Counts containers, not values: with maxDepth 512, 512 nested arrays pass and the 513th fails.
  // Only the success paths of object() and array() lower the count again. A failure ends the whole
  // parse, so the count is not restored then.
  bool enter() {
    if (++depth_ > options_.maxDepth) {
      return fail(QStringLiteral("nesting deeper than %1 levels").arg(options_.maxDepth));
    }
    return true;
  }

  bool object(QVariantMap& out) {
    if (!enter()) return false;
    ++p_;  // '{'
    skipSpace();
    if (p_ < end_ && *p_ == '}') {
      ++p_;
      --depth_;
      return true;
    }
    for (;;) {
      skipSpace();
      // A trailing comma, as in {"a":1,}, fails here, because after each comma the loop wants
      // another name.
      if (p_ == end_ || *p_ != '"') {
        return fail(QStringLiteral("expected a member name in quotes"));
      }
      QString key;
      if (!memberName(key)) return false;
      skipSpace();
      if (p_ == end_ || *p_ != ':') {
        return fail(QStringLiteral("expected ':' after a member name"));
      }
      ++p_;
      skipSpace();
      QVariant member;
      if (!value(member)) return false;
      // Members usually come in order: the end is the right place, found without a search. A
      // repeated name keeps the last value.
      out.insert(out.cend(), key, member);
      skipSpace();
      if (p_ < end_ && *p_ == ',') {
        ++p_;
        continue;
      }
      if (p_ < end_ && *p_ == '}') {
        ++p_;
        --depth_;
        return true;
      }
      return fail(QStringLiteral("expected ',' or '}' in an object"));
    }
  }

  // The empty case is handled before the loop because inside the loop a ']' right after a comma
  // reaches value(). So "[1,]" fails there as an unexpected character.
  bool array(QVariantList& out) {
    if (!enter()) return false;
    ++p_;  // '['
    skipSpace();
    if (p_ < end_ && *p_ == ']') {
      ++p_;
      --depth_;
      return true;
    }
    for (;;) {
      skipSpace();
      QVariant element;
      if (!value(element)) return false;
      out.append(element);
      skipSpace();
      if (p_ < end_ && *p_ == ',') {
        ++p_;
        continue;
      }
      if (p_ < end_ && *p_ == ']') {
        ++p_;
        --depth_;
        return true;
      }
      return fail(QStringLiteral("expected ',' or ']' in an array"));
    }
  }

  // Reads exactly four hex digits of either case. The cursor moves only on success, so an error
  // points at the first digit. Example: "00e9" gives 0xE9.
  bool hex4(char32_t& out) {
    if (end_ - p_ < 4) {
      return fail(QStringLiteral("incomplete \\u escape"));
    }
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = p_[i];
      out <<= 4;
      if (c >= '0' && c <= '9')
        out |= static_cast<char32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        out |= static_cast<char32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        out |= static_cast<char32_t>(c - 'A' + 10);
      else
        return fail(QStringLiteral("invalid \\u escape"));
    }
    p_ += 4;
    return true;
  }

  // Encodes one code point. Its only caller passes hex4() values with lone surrogates rejected, or
  // a joined pair, so the value is at most 0x10FFFF and four bytes are enough. Example: U+00E9
  // gives C3 A9.
  static void appendUtf8(QByteArray& out, char32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Checks one UTF-8 sequence strictly (no overlong forms, no surrogates, nothing past
  // U+10FFFF) and returns its length, or 0.
  int utf8Length() {
    const auto lead = static_cast<unsigned char>(*p_);
    int extra = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF fall to the error branch. Continuation bytes cannot
    // start a sequence, C0 and C1 could only start overlong forms, and F5 onward would pass
    // U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      code = lead & 0x1F;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      code = lead & 0x0F;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      code = lead & 0x07;
      minimum = 0x10000;
    } else {
      fail(QStringLiteral("invalid UTF-8 byte"));
      return 0;
    }
    // The lead byte and all its continuation bytes must fit before end_. For example, lead E2
    // needs three bytes in all.
    if (end_ - p_ <= extra) {
      fail(QStringLiteral("invalid UTF-8 sequence (truncated)"));
      return 0;
    }
    for (int i = 1; i <= extra; ++i) {
      const auto c = static_cast<unsigned char>(p_[i]);
      if ((c & 0xC0) != 0x80) {
        fail(QStringLiteral("invalid UTF-8 sequence"));
        return 0;
      }
      code = (code << 6) | (c & 0x3F);
    }
    // Leads E0 and F0 can still encode overlong values, and ED and F4 can encode surrogates or
    // values past the limit, so the decoded value is checked as well.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      fail(QStringLiteral("invalid UTF-8 sequence"));
      return 0;
    }
    return extra + 1;
  }

  // The text of checked UTF-8 bytes. QString::fromUtf8 drops a U+FEFF at the start as if it were a
  // byte-order mark, but inside the document it is a character of the string.
  static QString text(QByteArrayView bytes) {
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
      return QString::fromUtf8(bytes);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
  }

  // A member name: names repeat from element to element of a list, so the text of a name seen
  // before is shared instead of made again.
  bool memberName(QString& out) {
    // The fast path covers only a name of plain printable ASCII, with no escape, that closes
    // within 64 bytes. Anything else falls back to string(), which starts again from the opening
    // quote because p_ has not moved yet.
    const char* start = p_ + 1;
    const char* q = start;
    while (q < end_ && *q != '"' && *q != '\\' && static_cast<unsigned char>(*q) >= 0x20 &&
           static_cast<unsigned char>(*q) < 0x80) {
      ++q;
    }
    if (q == end_ || *q != '"' || q - start > kMaxSharedName) return string(out);
    const QByteArrayView name(start, q - start);
    // A linear search over at most 64 cached names. Once the cache is full, new names are still
    // read but are not stored.
    for (const auto& [bytes, text] : names_) {
      if (bytes == name) {
        out = text;
        p_ = q + 1;
        return true;
      }
    }
    // Latin-1 decoding is exact here because every byte is below 0x80.
    out = QString::fromLatin1(name);
    if (names_.size() < kMaxSharedNames) names_.emplace_back(name, out);
    p_ = q + 1;
    return true;
  }

  // Collects the string's UTF-8 bytes, already checked, and converts them once at the end. A
  // string without escapes is converted straight from the text.
  bool string(QString& out) {
    // The escaped flag moves the string from the fast path to bytes. Once an escape is seen, each
    // checked run is copied into bytes and the whole is decoded at the closing quote. Example:
    // "a\nb" copies a, appends a newline byte, then copies b.
    ++p_;  // opening quote
    QByteArray bytes;
    bool escaped = false;
    for (;;) {
      const char* run = p_;
      while (p_ < end_) {
        const auto c = static_cast<unsigned char>(*p_);
        // Stops at the closing quote, a backslash or a raw control byte. Bytes from 0x80 up are
        // checked as whole UTF-8 sequences and skipped in one step.
        if (c == '"' || c == '\\' || c < 0x20) {
          break;
        }
        if (c < 0x80) {
          ++p_;
          continue;
        }
        const int length = utf8Length();
        if (length == 0) return false;
        p_ += length;
      }
      if (p_ == end_) {
        return fail(QStringLiteral("unterminated string"));
      }
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"' && !escaped) {
        out = text(QByteArrayView(run, p_ - run));
        ++p_;
        return true;
      }
      bytes.append(run, p_ - run);
      if (c == '"') {
        ++p_;
        out = text(bytes);
        return true;
      }
      escaped = true;
      if (c < 0x20) {
        return fail(QStringLiteral("control character in a string"));
      }
      ++p_;  // the backslash
      if (p_ == end_) {
        return fail(QStringLiteral("unterminated string"));
      }
      const char e = *p_++;
      switch (e) {
        case '"': bytes += '"'; break;
        case '\\': bytes += '\\'; break;
        case '/': bytes += '/'; break;
        case 'b': bytes += '\b'; break;
        case 'f': bytes += '\f'; break;
        case 'n': bytes += '\n'; break;
        case 'r': bytes += '\r'; break;
        case 't': bytes += '\t'; break;
        case 'u': {
          char32_t code = 0;
          if (!hex4(code)) return false;
          if (code >= 0xD800 && code <= 0xDBFF) {
            char32_t low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
              return fail(QStringLiteral("unpaired surrogate in a \\u escape"));
            }
            p_ += 2;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) {
              return fail(QStringLiteral("unpaired surrogate in a \\u escape"));
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return fail(QStringLiteral("unpaired surrogate in a \\u escape"));
          }
          appendUtf8(bytes, code);
          break;
        }
        // Steps back so that the error points at the letter after the backslash.
        default: --p_; return fail(QStringLiteral("invalid escape '\\%1'").arg(printable(e)));
      }
    }
  }

  // Checks the grammar first, then converts the exact span. A leading zero takes one digit only,
  // so in "01" the "1" is left over and the caller rejects it as stray text. A fraction or
  // exponent makes the value a double even when it is whole, so "1.0" and "1e2" are reals.
  bool number(QVariant& out) {
    const char* start = p_;
    if (*p_ == '-') ++p_;
    if (p_ == end_ || *p_ < '0' || *p_ > '9') {
      return fail(QStringLiteral("invalid number"));
    }
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    bool integral = true;
    if (p_ < end_ && *p_ == '.') {
      integral = false;
      ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') {
        return fail(QStringLiteral("invalid number: digits must follow '.'"));
      }
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      integral = false;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') {
        return fail(QStringLiteral("invalid number: digits must follow the exponent"));
      }
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    // An integer that overflows long long, such as 12345678901234567890, fails from_chars and is
    // read as a double instead.
    if (integral) {
      long long integer = 0;
      const auto [ptr, ec] = std::from_chars(start, p_, integer);
      if (ec == std::errc() && ptr == p_) {
        out = QVariant(static_cast<qlonglong>(integer));
        return true;
      }
    }
    const detail::DecimalResult real = detail::parseDecimal(start, p_);
    if (!real.valid || real.overflow) {
      // Moves the cursor back only while the message is built, so the error names the start of the
      // number, then restores it.
      const char* here = p_;
      p_ = start;
      fail(QStringLiteral("number out of range"));
      p_ = here;
      return false;
    }
    out = QVariant(real.value);
    return true;
  }

  // Caps for the name cache. Names longer than 64 bytes, and new names after 64 distinct ones, are
  // not shared.
  static constexpr qsizetype kMaxSharedName = 64;
  static constexpr size_t kMaxSharedNames = 64;

  const char* begin_;
  const char* p_;
  // Member names seen so far (their bytes point into the text) and their texts. Kept in the reader
  // itself: a growing list on the heap asked for a block large enough to make the allocator tidy
  // up every small block freed before, once per reply.
  QVarLengthArray<std::pair<QByteArrayView, QString>, kMaxSharedNames> names_;
  const char* end_;
  ReadOptions options_;
  // The number of containers open right now, compared with options_.maxDepth in enter().
  int depth_ = 0;
  // Stays empty until the first failure, and fail() fills it only once.
  QString message_;
};

}  // namespace

// The bytes live for the whole call, so the reader's pointers into them stay valid.
QVariant parse(const QByteArray& utf8, Error* error, ReadOptions options) { return Reader(utf8, options).run(error); }

// Converts to UTF-8 so that both overloads share one reader. The converted bytes live until the
// call ends.
QVariant parse(const QString& text, Error* error, ReadOptions options) { return parse(text.toUtf8(), error, options); }

}  // namespace kit::json
