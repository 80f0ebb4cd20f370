#include "platform/foundation/Regex.h"

namespace kit {
namespace {

bool isHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Reads exactly count hex digits at i; -1 when they are not there.
long hexAt(const QString& s, qsizetype i, int count) {
  if (i + count > s.size()) {
    return -1;
  }
  long value = 0;
  for (int k = 0; k < count; ++k) {
    if (!isHex(s[i + k])) {
      return -1;
    }
    // Digits accumulate from the most significant one: "00e9" gives 0, 0, 14, then 14*16+9 = 233.
    value = value * 16 + QString(s[i + k]).toInt(nullptr, 16);
  }
  return value;
}

// Hex is written in lower case with no padding: 233 becomes "\x{e9}".
QString codePoint(long code) { return QStringLiteral("\\x{%1}").arg(code, 0, 16); }

QRegularExpression::PatternOptions patternOptions(unsigned options) {
  // Unicode properties are always on, which makes \w, \d and \s cover all of Unicode as ICU does.
  QRegularExpression::PatternOptions result = QRegularExpression::UseUnicodePropertiesOption;
  if (options & Regex::CaseInsensitive) result |= QRegularExpression::CaseInsensitiveOption;
  if (options & Regex::AllowCommentsAndWhitespace) result |= QRegularExpression::ExtendedPatternSyntaxOption;
  if (options & Regex::DotMatchesLineSeparators) result |= QRegularExpression::DotMatchesEverythingOption;
  if (options & Regex::AnchorsMatchLines) result |= QRegularExpression::MultilineOption;
  return result;
}

Regex::Match toMatch(const QRegularExpressionMatch& m) {
  Regex::Match match;
  match.start = m.capturedStart(0);
  match.length = m.capturedLength(0);
  for (int i = 0; i <= m.lastCapturedIndex(); ++i) {
    match.captured.append(m.captured(i));
    // An unmatched group reports start -1; its length is forced to 0 so the pair reads (-1, 0).
    match.groups.append({m.capturedStart(i), m.capturedStart(i) < 0 ? 0 : m.capturedLength(i)});
  }
  return match;
}

}  // namespace

QString Regex::translate(const QString& icu) {
  QString out;
  out.reserve(icu.size() + 8);
  for (qsizetype i = 0; i < icu.size(); ++i) {
    const QChar c = icu[i];
    // A lone backslash at the very end has nothing to escape and is copied as it is.
    if (c != u'\\' || i + 1 >= icu.size()) {
      out += c;
      continue;
    }
    const QChar e = icu[i + 1];
    if (e == u'Q') {
      // Quoted text is literal up to \E: nothing in it is an escape.
      const qsizetype close = icu.indexOf(QStringLiteral("\\E"), i + 2);
      // Without a closing \E the quote runs to the end of the pattern; the \Q and \E themselves
      // are kept, since QRegularExpression reads them the same way.
      const qsizetype stop = close < 0 ? icu.size() : close + 2;
      out += icu.mid(i, stop - i);
      // Set one short of the stop because the loop's ++i steps past the last copied character.
      i = stop - 1;
      continue;
    }
    if (e == u'u') {
      const long code = hexAt(icu, i + 2, 4);
      if (code >= 0) {
        // A surrogate pair written as two escapes is one code point.
        if (code >= 0xD800 && code <= 0xDBFF && i + 7 < icu.size() && icu[i + 6] == u'\\' && icu[i + 7] == u'u') {
          const long low = hexAt(icu, i + 8, 4);
          if (low >= 0xDC00 && low <= 0xDFFF) {
            out += codePoint(0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
            // The pair spans 12 characters; adding 11 plus the loop's ++i moves past both escapes.
            i += 11;
            continue;
          }
        }
        // A lone surrogate, or a high one whose follower is not a low surrogate, is written as its
        // own code point.
        out += codePoint(code);
        i += 5;
        continue;
      }
    }
    if (e == u'U') {
      const long code = hexAt(icu, i + 2, 8);
      if (code >= 0) {
        out += codePoint(code);
        i += 9;
        continue;
      }
    }
    if (e == u'0') {
      // ICU: \0 followed by up to three octal digits.
      qsizetype j = i + 2;
      QString digits;
      while (j < icu.size() && digits.size() < 3 && icu[j] >= u'0' && icu[j] <= u'7') {
        digits += icu[j++];
      }
      // "\012" becomes "\o{12}", and a bare "\0" becomes "\o{0}"; at most three digits are taken,
      // so in "\01234" the "4" stays literal.
      out += QStringLiteral("\\o{%1}").arg(digits.isEmpty() ? QStringLiteral("0") : digits);
      i = j - 1;
      continue;
    }
    // Anything else (including an escaped backslash) passes through as the pair.
    out += c;
    out += e;
    ++i;
  }
  return out;
}

Regex::Regex(const QString& pattern, unsigned options) : pattern_(pattern), options_(options) {
  const QString translated = translate(pattern);
  // (*ANY): every Unicode line terminator ends a line, as in ICU.
  search_ = QRegularExpression(QStringLiteral("(*ANY)") + translated, patternOptions(options));
  // With comments allowed, a "#" comment would swallow the closing anchor unless a line ends first.
  const QString close = (options & AllowCommentsAndWhitespace) ? QStringLiteral("\n)\\z") : QStringLiteral(")\\z");
  // The extra (?:...) group keeps an alternation such as "a|b" inside both anchors.
  whole_ = QRegularExpression(QStringLiteral("(*ANY)\\A(?:") + translated + close, patternOptions(options));
  // Both compilations must succeed; the error text reports only the search expression's message
  // and offset.
  valid_ = search_.isValid() && whole_.isValid();
  if (!valid_) {
    error_ = Error(kErrorDomain, 2048,
                   QStringLiteral("invalid regular expression \"%1\": %2 at offset %3")
                       .arg(pattern, search_.errorString(), QString::number(search_.patternErrorOffset())));
  }
}

bool Regex::fullMatch(const QString& text) const { return valid_ && whole_.match(text).hasMatch(); }

bool Regex::search(const QString& text) const { return valid_ && search_.match(text).hasMatch(); }

std::optional<Regex::Match> Regex::firstMatch(const QString& text, qsizetype from) const {
  // from may equal the text's length, which still allows an empty match at the very end.
  if (!valid_ || from < 0 || from > text.size()) {
    return std::nullopt;
  }
  const QRegularExpressionMatch m = search_.match(text, from);
  if (!m.hasMatch()) {
    return std::nullopt;
  }
  return toMatch(m);
}

QList<Regex::Match> Regex::allMatches(const QString& text) const {
  QList<Match> matches;
  if (!valid_) {
    return matches;
  }
  auto it = search_.globalMatch(text);
  while (it.hasNext()) {
    matches.append(toMatch(it.next()));
  }
  return matches;
}

qsizetype Regex::numberOfMatches(const QString& text) const {
  if (!valid_) {
    return 0;
  }
  qsizetype count = 0;
  auto it = search_.globalMatch(text);
  while (it.hasNext()) {
    it.next();
    ++count;
  }
  return count;
}

QString Regex::replace(const QString& text, const QString& replacementTemplate) const {
  if (!valid_) {
    return text;
  }
  QString out;
  qsizetype last = 0;
  auto it = search_.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    // Text between the previous match and this one is copied unchanged.
    out += QStringView(text).mid(last, m.capturedStart(0) - last);
    for (qsizetype i = 0; i < replacementTemplate.size(); ++i) {
      const QChar c = replacementTemplate[i];
      // A backslash inserts the next character literally; a backslash or "$" at the very end of
      // the template is copied as it is.
      if (c == u'\\' && i + 1 < replacementTemplate.size()) {
        out += replacementTemplate[++i];
      } else if (c == u'$' && i + 1 < replacementTemplate.size() && replacementTemplate[i + 1].isDigit()) {
        // Only one digit is read: "$12" inserts group 1 followed by a literal "2", and a group the
        // pattern lacks inserts nothing.
        const int group = replacementTemplate[++i].digitValue();
        if (group <= m.lastCapturedIndex()) {
          out += m.captured(group);
        }
      } else {
        out += c;
      }
    }
    last = m.capturedEnd(0);
  }
  // The tail after the last match, or the whole text when nothing matched.
  out += QStringView(text).mid(last);
  return out;
}

}  // namespace kit
