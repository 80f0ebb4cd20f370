/*
 * Splits URL text by hand into offsets of scheme, authority, path, query and fragment without
 * normalising it, and reads each part straight from those offsets. Query edits take the items
 * between "?" and "#", change the list, and rebuild the text around it, so the rest of the URL
 * keeps its exact spelling. Names and values are percent-encoded from UTF-8 bytes and decoded with
 * strict UTF-8 checks. origin alone uses QUrl, and it gives a result only when QUrl's host and
 * this file's host agree.
 */
#include "platform/foundation/Url.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

namespace kit::url {
namespace {

bool isAsciiAlpha(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The byte is one byte of the text's UTF-8 form. Unreserved ASCII always passes, and each Allowed
// value adds its own set of delimiters. Bytes of 0x80 and above match nothing here, so they are
// always escaped.
bool isAllowed(char c, Allowed allowed) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
      c == '~') {
    return true;
  }
  switch (allowed) {
    case Allowed::Unreserved: return false;
    case Allowed::QueryValue: return QByteArrayView("!$'()*,;:@/?").contains(c);
    case Allowed::Path: return QByteArrayView("!$&'()*+,;=:@/").contains(c);
  }
  return false;
}

// -1 marks a non-hex character, which percentDecode treats as a broken escape.
int hexValue(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  return -1;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF, nothing truncated.
bool appendUtf8(const QByteArray& bytes, QString& out) {
  for (qsizetype i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out += QChar(lead);
      ++i;
      continue;
    }
    int extra = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // C0 and C1 are left out because they could only encode values below 0x80. Leads above F4
    // would pass U+10FFFF.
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
      return false;
    }
    // The last continuation byte sits at i + extra, so it must be below size. With two bytes and
    // an E-lead, 0 + 2 >= 2 rejects the sequence.
    if (i + extra >= bytes.size()) {
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = (code << 6) | (c & 0x3F);
    }
    // The minimum rejects overlong three- and four-byte forms. E0 80 80, for example, yields 0,
    // which is below 0x800.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    // Appended unit by unit: QString::fromUcs4 would drop a U+FEFF as if it were a byte-order mark.
    if (code < 0x10000) {
      out += QChar(static_cast<char16_t>(code));
    } else {
      out += QChar(QChar::highSurrogate(code));
      out += QChar(QChar::lowSurrogate(code));
    }
    i += extra + 1;
  }
  return true;
}

// Where the parts of a URL text lie, as offsets into it.
struct Layout {
  // Offsets are half-open: pathBegin..pathEnd, and authorityBegin..authorityEnd, which stays -1
  // without a "//".
  qsizetype schemeEnd = -1;  // index of the scheme's colon, -1 without a scheme
  qsizetype authorityBegin = -1;
  qsizetype authorityEnd = -1;
  qsizetype pathBegin = 0;
  qsizetype pathEnd = 0;
  qsizetype queryMark = -1;     // index of "?"
  qsizetype fragmentMark = -1;  // index of "#"
};

Layout layoutOf(const QString& url) {
  Layout l;
  if (!url.isEmpty() && isAsciiAlpha(url[0])) {
    qsizetype i = 1;
    while (i < url.size() &&
           (isAsciiAlpha(url[i]) || isAsciiDigit(url[i]) || url[i] == u'+' || url[i] == u'-' || url[i] == u'.')) {
      ++i;
    }
    if (i < url.size() && url[i] == u':') {
      l.schemeEnd = i;
    }
  }
  // The fragment is located first so that a "?" or "//" after "#" is never read as a query or an
  // authority.
  l.fragmentMark = url.indexOf(u'#', l.schemeEnd + 1);
  const qsizetype end = l.fragmentMark < 0 ? url.size() : l.fragmentMark;
  qsizetype i = l.schemeEnd + 1;
  if (i + 1 < end && url[i] == u'/' && url[i + 1] == u'/') {
    l.authorityBegin = i + 2;
    qsizetype j = l.authorityBegin;
    while (j < end && url[j] != u'/' && url[j] != u'?') {
      ++j;
    }
    l.authorityEnd = j;
    i = j;
  }
  l.queryMark = url.indexOf(u'?', i);
  // A "?" found after the "#" belongs to the fragment, so there is no query.
  if (l.queryMark >= end) {
    l.queryMark = -1;
  }
  l.pathBegin = i;
  l.pathEnd = l.queryMark >= 0 ? l.queryMark : end;
  return l;
}

// Host and port inside the authority: user info before the last "@" is skipped.
std::pair<QString, QString> hostAndPort(const QString& url, const Layout& l) {
  if (l.authorityBegin < 0) {
    return {};
  }
  QString authority = url.mid(l.authorityBegin, l.authorityEnd - l.authorityBegin);
  const qsizetype at = authority.lastIndexOf(u'@');
  if (at >= 0) {
    authority = authority.mid(at + 1);
  }
  if (authority.startsWith(u'[')) {
    const qsizetype close = authority.indexOf(u']');
    if (close < 0) {
      return {authority, {}};
    }
    const QString rest = authority.mid(close + 1);
    return {authority.left(close + 1), rest.startsWith(u':') ? rest.mid(1) : QString()};
  }
  const qsizetype colon = authority.lastIndexOf(u':');
  if (colon < 0) {
    return {authority, {}};
  }
  return {authority.left(colon), authority.mid(colon + 1)};
}

// If the name does not decode, the raw name is what gets compared.
QString itemName(const QString& item) {
  const qsizetype eq = item.indexOf(u'=');
  const QString raw = eq < 0 ? item : item.left(eq);
  return percentDecode(raw).value_or(raw);
}

// Everything before "?" and the whole fragment are kept; an empty item list drops the "?" as well.
QString rebuild(const QString& url, const Layout& l, const QStringList& items) {
  const qsizetype queryEnd = l.fragmentMark < 0 ? url.size() : l.fragmentMark;
  const QString before = url.left(l.queryMark >= 0 ? l.queryMark : queryEnd);
  const QString fragmentPart = l.fragmentMark < 0 ? QString() : url.mid(l.fragmentMark);
  if (items.isEmpty()) {
    return before + fragmentPart;
  }
  return before + u'?' + items.join(u'&') + fragmentPart;
}

QStringList itemsOf(const QString& url, const Layout& l) {
  if (l.queryMark < 0) {
    return {};
  }
  const qsizetype queryEnd = l.fragmentMark < 0 ? url.size() : l.fragmentMark;
  const QString q = url.mid(l.queryMark + 1, queryEnd - l.queryMark - 1);
  // Empty items from "a&&b" stay in the list, so rebuilding keeps them.
  return q.isEmpty() ? QStringList() : q.split(u'&');
}

}  // namespace

// Upper-case hex on each UTF-8 byte: "é" becomes "%C3%A9" and a space becomes "%20".
QString percentEncode(const QString& text, Allowed allowed) {
  static const char kHex[] = "0123456789ABCDEF";
  const QByteArray bytes = text.toUtf8();
  QString out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    if (isAllowed(c, allowed)) {
      out += QLatin1Char(c);
    } else {
      const auto u = static_cast<unsigned char>(c);
      out += u'%';
      out += QLatin1Char(kHex[u >> 4]);
      out += QLatin1Char(kHex[u & 0xF]);
    }
  }
  return out;
}

// Adjacent escapes are gathered into one byte run, so a character split over several escapes
// decodes. "%C3x%A9" fails because each run is checked alone. "+" stays "+".
std::optional<QString> percentDecode(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    if (text[i] != u'%') {
      out += text[i++];
      continue;
    }
    QByteArray run;
    while (i < text.size() && text[i] == u'%') {
      // A "%" needs two more characters after it, or the whole decode fails.
      if (i + 2 >= text.size()) {
        return std::nullopt;
      }
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) {
        return std::nullopt;
      }
      run += static_cast<char>(high * 16 + low);
      i += 3;
    }
    if (!appendUtf8(run, out)) {
      return std::nullopt;
    }
  }
  return out;
}

QString scheme(const QString& url) {
  const Layout l = layoutOf(url);
  return l.schemeEnd < 0 ? QString() : url.left(l.schemeEnd);
}

// With no scheme, schemeEnd is -1, so the whole text is returned.
QString resourceSpecifier(const QString& url) {
  const Layout l = layoutOf(url);
  return url.mid(l.schemeEnd + 1);
}

QString host(const QString& url) { return hostAndPort(url, layoutOf(url)).first; }

// toInt accepts a leading "+", so that sign is refused here. An empty port text fails toInt and
// gives nullopt.
std::optional<int> port(const QString& url) {
  const QString text = hostAndPort(url, layoutOf(url)).second;
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok || value < 0 || value > 65535 || text.startsWith(u'+')) {
    return std::nullopt;
  }
  return value;
}

QString path(const QString& url) {
  const Layout l = layoutOf(url);
  return url.mid(l.pathBegin, l.pathEnd - l.pathBegin);
}

std::optional<QString> query(const QString& url) {
  const Layout l = layoutOf(url);
  if (l.queryMark < 0) {
    return std::nullopt;
  }
  const qsizetype end = l.fragmentMark < 0 ? url.size() : l.fragmentMark;
  return url.mid(l.queryMark + 1, end - l.queryMark - 1);
}

std::optional<QString> fragment(const QString& url) {
  const Layout l = layoutOf(url);
  if (l.fragmentMark < 0) {
    return std::nullopt;
  }
  return url.mid(l.fragmentMark + 1);
}

// The first item whose decoded name matches wins. An item without "=" gives an empty text, not
// nullopt.
std::optional<QString> queryValue(const QString& url, const QString& name) {
  const Layout l = layoutOf(url);
  for (const QString& item : itemsOf(url, l)) {
    if (itemName(item) != name) {
      continue;
    }
    const qsizetype eq = item.indexOf(u'=');
    if (eq < 0) {
      return QString();
    }
    const QString raw = item.mid(eq + 1);
    return percentDecode(raw).value_or(raw);
  }
  return std::nullopt;
}

// The first matching item is replaced in place and later duplicates are dropped; without a match
// the pair is appended at the end.
QString setQueryValue(const QString& url, const QString& name, const QString& value) {
  const Layout l = layoutOf(url);
  const QString pair = percentEncode(name, Allowed::QueryValue) + u'=' + percentEncode(value, Allowed::QueryValue);
  QStringList items;
  bool replaced = false;
  for (const QString& item : itemsOf(url, l)) {
    if (itemName(item) == name) {
      if (!replaced) {
        items.append(pair);
        replaced = true;
      }
      continue;
    }
    items.append(item);
  }
  if (!replaced) {
    items.append(pair);
  }
  return rebuild(url, l, items);
}

QString origin(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid()) {
    return {};
  }
  const QString scheme = parsed.scheme().toLower();
  const int defaultPort = scheme == u"http" ? 80 : scheme == u"https" ? 443 : -1;
  QString hostText = parsed.host(QUrl::FullyEncoded).toLower();
  QString writtenHost = host(url);
  // QUrl reports an IPv6 host without brackets, and other hosts in ASCII-compatible form, so the
  // written host is brought into the same form before the comparison.
  if (writtenHost.startsWith(u'[') && writtenHost.endsWith(u']')) {
    writtenHost = writtenHost.mid(1, writtenHost.size() - 2);
  } else {
    writtenHost = QString::fromLatin1(QUrl::toAce(writtenHost));
  }
  // Our reading of the host and the parser's must agree, so that an address written to fool one
  // of them counts for neither.
  if (defaultPort < 0 || hostText.isEmpty() || writtenHost.compare(hostText, Qt::CaseInsensitive) != 0) {
    return {};
  }
  if (hostText.contains(u':')) {
    hostText = u'[' + hostText + u']';
  }
  return scheme + QStringLiteral("://") + hostText + u':' + QString::number(parsed.port(defaultPort));
}

// Every item whose decoded name matches is dropped; if none are left, the "?" goes too.
QString removeQueryItem(const QString& url, const QString& name) {
  const Layout l = layoutOf(url);
  QStringList items;
  for (const QString& item : itemsOf(url, l)) {
    if (itemName(item) != name) {
      items.append(item);
    }
  }
  return rebuild(url, l, items);
}

}  // namespace kit::url
