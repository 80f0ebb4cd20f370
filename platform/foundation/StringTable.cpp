/*
 * Looks up localized text in the bundle's ".strings" tables. Each table is loaded on its first
 * lookup, parsed into a key-to-value hash, and cached for the rest of the process. One mutex
 * guards the cache, so any thread may look up text or clear the cache. Parsing reads quoted key =
 * value pairs between comments and stops at the first malformed entry, keeping the entries read
 * before it.
 */
#include "platform/foundation/StringTable.h"

#include <QHash>

#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NoDestructor.h"

namespace kit {

namespace {

std::mutex& tablesMutex() {
  static std::mutex mutex;
  return mutex;
}

QHash<QString, QHash<QString, QString>>& tables() {
  static NoDestructor<QHash<QString, QHash<QString, QString>>>
      loaded;  // read and written by any thread until the process ends
  return *loaded;
}

// Reads one quoted text starting at text[pos] == '"'; pos ends after the closing quote.
bool readQuoted(const QString& text, qsizetype& pos, QString* out) {
  // Precondition: pos is at an opening quote. Otherwise nothing is consumed and the result is
  // false.
  if (pos >= text.size() || text[pos] != u'"') return false;
  ++pos;
  QString value;
  while (pos < text.size()) {
    const QChar c = text[pos++];
    if (c == u'"') {
      *out = value;
      return true;
    }
    if (c == u'\\' && pos < text.size()) {
      const QChar next = text[pos++];
      value += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
    } else {
      value += c;
    }
  }
  // The text ended with no closing quote; parse() stops here.
  return false;
}

void skipSpaceAndComments(const QString& text, qsizetype& pos) {
  while (pos < text.size()) {
    if (text[pos].isSpace()) {
      ++pos;
    } else if (text.mid(pos, 2) == QLatin1String("//")) {
      while (pos < text.size() && text[pos] != u'\n') ++pos;
    } else if (text.mid(pos, 2) == QLatin1String("/*")) {
      const qsizetype end = text.indexOf(QLatin1String("*/"), pos + 2);
      // A block comment with no end consumes the rest of the text.
      pos = end < 0 ? text.size() : end + 2;
    } else {
      return;
    }
  }
}

// Entries up to the first malformed one (the rest of a broken file is ignored).
QHash<QString, QString> parse(const QString& text) {
  QHash<QString, QString> entries;
  qsizetype pos = 0;
  while (true) {
    skipSpaceAndComments(text, pos);
    QString key;
    QString value;
    if (!readQuoted(text, pos, &key)) break;
    skipSpaceAndComments(text, pos);
    if (pos >= text.size() || text[pos] != u'=') break;
    ++pos;
    skipSpaceAndComments(text, pos);
    if (!readQuoted(text, pos, &value)) break;
    skipSpaceAndComments(text, pos);
    // The semicolon is optional between entries.
    if (pos < text.size() && text[pos] == u';') ++pos;
    // When a key appears twice, the later entry replaces the earlier one.
    entries.insert(key, value);
  }
  return entries;
}

}  // namespace

QString StringTable::localizedString(const QString& key, const QString& value, const QString& table) {
  // An empty table name means "Localizable".
  const QString name = table.isEmpty() ? QStringLiteral("Localizable") : table;
  std::lock_guard lock(tablesMutex());
  auto found = tables().find(name);
  if (found == tables().end()) {
    const auto data = Bundle::dataForResource(name, QStringLiteral("strings"));
    // A table with no resource is cached as empty, so the bundle is not asked again before
    // clearCache(); lookups in it fall back to value or key.
    found = tables().insert(name, data ? parse(QString::fromUtf8(*data)) : QHash<QString, QString>());
  }
  const auto entry = found->find(key);
  if (entry != found->end()) return *entry;
  // Key "OK" missing: value "Okay" gives "Okay", and an empty value gives "OK".
  return value.isEmpty() ? key : value;
}

void StringTable::clearCache() {
  std::lock_guard lock(tablesMutex());
  // The next lookup of each table reads it from the bundle again.
  tables().clear();
}

}  // namespace kit
