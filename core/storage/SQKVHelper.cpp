/*
 * Keeps JSON values in SQLite tables of id, json text and createdTime text. A store comes only
 * from the make functions, which open an SQLiteQueue at a path, by default database.sqlite in the
 * documents directory. Each operation copies that queue under the mutex and runs its statements
 * inside inDatabase. Table names are checked for emptiness and spaces, then double-quoted into
 * each statement. Only objects and arrays are written, so strings and numbers are wrapped in
 * one-element lists. When the open failed there is no queue, and each operation returns false,
 * none, empty or 0.
 */
#include "core/storage/SQKVHelper.h"

#include "core/storage/SQLiteQueue.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

namespace {

const QString kDefaultFileName = QStringLiteral("database.sqlite");

// An identifier in double quotes (quotes inside doubled): whatever the name holds, it stays one name.
QString quotedName(const QString& name) {
  QString quoted = name;
  // Each quote is doubled, so a"b becomes "a""b" and stays one identifier.
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QVariant parsedOrNone(const QString& json) {
  kit::json::ReadOptions options;
  // Fragments are allowed so a top-level scalar still parses. Any parse error gives an invalid
  // QVariant, which callers treat as no value.
  options.allowFragments = true;
  kit::Error error;
  const QVariant value = kit::json::parse(json.toUtf8(), &error, options);
  return error.code != 0 ? QVariant() : value;
}

}  // namespace

std::shared_ptr<SQKVHelper> SQKVHelper::make() { return makeWithName(kDefaultFileName); }

std::shared_ptr<SQKVHelper> SQKVHelper::makeWithName(const QString& fileName) {
  auto store = std::make_shared<SQKVHelper>(Key{});
  // The store is returned even when opening failed; its operations then report failure instead of
  // throwing.
  store->initDBWithName(fileName);
  return store;
}

std::shared_ptr<SQKVHelper> SQKVHelper::makeWithPath(const QString& path) {
  auto store = std::make_shared<SQKVHelper>(Key{});
  store->initWithDBWithPath(path);
  return store;
}

SQKVHelper::~SQKVHelper() { close(); }

void SQKVHelper::initDBWithName(const QString& fileName) {
  initWithDBWithPath(kit::Paths::documents() + u'/' + fileName);
}

void SQKVHelper::initWithDBWithPath(const QString& path) {
  // The old queue is closed before the new one is opened. Only the swap-in below happens under the
  // mutex, so the open itself holds no lock.
  close();
  QString error;
  auto queue = SQLiteQueue::open(path, &error);
  if (!queue) kit::log(QStringLiteral("key-value store: cannot open %1: %2").arg(path, error));
  std::lock_guard lock(mutex_);
  queue_ = std::move(queue);
}

std::shared_ptr<SQLiteQueue> SQKVHelper::dbQueue() const {
  std::lock_guard lock(mutex_);
  // A copy of the shared pointer is returned, so a statement already running keeps its queue alive
  // even if close runs meanwhile.
  return queue_;
}

void SQKVHelper::close() {
  std::shared_ptr<SQLiteQueue> queue;
  {
    std::lock_guard lock(mutex_);
    // The queue is taken out under the lock but closed after it is released, so no lock is held
    // while closing.
    queue.swap(queue_);
  }
  if (queue) queue->close();
}

bool SQKVHelper::checkTableName(const QString& tableName) {
  // Only empty names and spaces are rejected; other characters pass, and quotedName keeps them
  // inside one identifier.
  return !tableName.isEmpty() && !tableName.contains(QLatin1Char(' '));
}

QString SQKVHelper::statement(const char* sql, const QString& tableName) {
  // %1 is the only placeholder replaced; values are bound as arguments, never placed into the
  // text.
  return QString::fromUtf8(sql).arg(quotedName(tableName));
}

bool SQKVHelper::run(const QString& sql, const QVariantList& arguments, SQLiteDatabase::Reuse reuse) {
  const auto queue = dbQueue();
  if (!queue) return false;
  bool ok = false;
  // ok stays false when there is no queue or the statement fails.
  queue->inDatabase([&](SQLiteDatabase& db) { ok = db.execute(sql, arguments, reuse); });
  return ok;
}

bool SQKVHelper::createTableWithName(const QString& tableName) {
  if (!checkTableName(tableName)) return false;
  // id is the primary key, so the REPLACE statements below overwrite a row with the same id
  // instead of adding a second one.
  return run(statement("CREATE TABLE IF NOT EXISTS %1 ( id TEXT NOT NULL, json TEXT NOT NULL, createdTime TEXT NOT "
                       "NULL, PRIMARY KEY(id)) ",
                       tableName),
             {});
}

bool SQKVHelper::clearTable(const QString& tableName) {
  if (!checkTableName(tableName)) return false;
  return run(statement("DELETE from %1", tableName), {});
}

namespace {

// The JSON text of a value the store keeps: the top level is an object or an array.
std::optional<QString> storedJson(const QVariant& object) {
  // A QStringList counts as an array; every scalar is refused, which is why strings and numbers
  // are wrapped before storing.
  const int kind = object.typeId();
  if (kind != QMetaType::QVariantMap && kind != QMetaType::QVariantList && kind != QMetaType::QVariantHash &&
      kind != QMetaType::QStringList) {
    return std::nullopt;
  }
  return kit::json::writeText(object);
}

}  // namespace

bool SQKVHelper::putObject(const QVariant& object, const QString& objectId, const QString& timeString,
                           const QString& tableName) {
  if (!checkTableName(tableName)) return false;
  const auto json = storedJson(object);
  if (!json) return false;
  // REPLACE removes any row with this id and inserts a new one, so createdTime is overwritten as
  // well.
  return run(statement("REPLACE INTO %1 (id, json, createdTime) values (?, ?, ?)", tableName),
             {objectId, *json, timeString});
}

int SQKVHelper::putObjects(const std::vector<Put>& puts, const QString& tableName) {
  if (!checkTableName(tableName) || puts.empty()) return 0;
  std::vector<QVariantList> rows;
  rows.reserve(puts.size());
  for (const Put& put : puts) {
    // Puts whose object is not a container are skipped silently. For example, three puts, one
    // holding a string, leave two rows.
    if (const auto json = storedJson(put.object)) rows.push_back({put.objectId, *json, put.timeString});
  }
  const auto queue = dbQueue();
  if (!queue) return 0;
  int written = 0;
  const QString replace = statement("REPLACE INTO %1 (id, json, createdTime) values (?, ?, ?)", tableName);
  queue->inDatabase([&](SQLiteDatabase& db) {
    // If BEGIN fails, each row still runs on its own and counts as it succeeds.
    const bool inTransaction = db.execute(QStringLiteral("BEGIN"));
    for (const QVariantList& row : rows) written += db.execute(replace, row) ? 1 : 0;
    // A failed COMMIT rolls back and reports 0, even though the individual executes had succeeded.
    if (inTransaction && !db.execute(QStringLiteral("COMMIT"))) {
      db.execute(QStringLiteral("ROLLBACK"));
      written = 0;
    }
  });
  return written;
}

std::optional<SQKVItem> SQKVHelper::getVeskKeyValueItemById(const QString& objectId, const QString& tableName) {
  if (!checkTableName(tableName)) return std::nullopt;
  const auto queue = dbQueue();
  if (!queue) return std::nullopt;
  std::optional<std::vector<SQLiteDatabase::Row>> rows;
  queue->inDatabase([&](SQLiteDatabase& db) {
    rows = db.query(statement("SELECT json, createdTime from %1 where id = ? Limit 1", tableName), {objectId});
  });
  // None is returned for a missing row, a failed query, a bad table name or no queue alike.
  if (!rows || rows->empty()) return std::nullopt;
  const SQLiteDatabase::Row& row = rows->front();
  const QVariant value = parsedOrNone(row.at(QStringLiteral("json")).toString());
  // A row whose json does not parse is reported as missing.
  if (!value.isValid()) return std::nullopt;
  return SQKVItem{objectId, value, row.at(QStringLiteral("createdTime")).toString()};
}

QVariant SQKVHelper::getObjectById(const QString& objectId, const QString& tableName) {
  const auto item = getVeskKeyValueItemById(objectId, tableName);
  return item ? item->itemObject : QVariant();
}

void SQKVHelper::putString(const std::optional<QString>& string, const QString& stringId, const QString& timeString,
                           const QString& tableName) {
  if (!string) return;
  // The string is stored as the list ["text"], because storedJson refuses a bare scalar.
  putObject(QVariantList{*string}, stringId, timeString, tableName);
}

QVariant SQKVHelper::getStringById(const QString& stringId, const QString& tableName) {
  const QVariant stored = getObjectById(stringId, tableName);
  // A stored value that is not a list, or an empty list, gives an invalid QVariant.
  if (stored.typeId() != QMetaType::QVariantList) return {};
  const QVariantList list = stored.toList();
  return list.isEmpty() ? QVariant() : list.first();
}

void SQKVHelper::putNumber(const QVariant& number, const QString& numberId, const QString& timeString,
                           const QString& tableName) {
  if (!number.isValid()) return;
  // The number is wrapped the same way as a string, so the same reader returns it.
  putObject(QVariantList{number}, numberId, timeString, tableName);
}

QVariant SQKVHelper::getNumberById(const QString& numberId, const QString& tableName) {
  return getStringById(numberId, tableName);
}

std::optional<QList<SQKVItem>> SQKVHelper::getAllItemsFromTable(const QString& tableName) {
  // Only a bad table name gives none. No queue or a failed query gives an empty list.
  if (!checkTableName(tableName)) return std::nullopt;
  QList<SQKVItem> items;
  const auto queue = dbQueue();
  if (!queue) return items;
  std::optional<std::vector<SQLiteDatabase::Row>> rows;
  queue->inDatabase([&](SQLiteDatabase& db) { rows = db.query(statement("SELECT * from %1", tableName)); });
  if (!rows) return items;
  items.reserve(qsizetype(rows->size()));
  for (const auto& row : *rows) {
    const QString json = row.at(QStringLiteral("json")).toString();
    const QVariant value = parsedOrNone(json);
    // Unlike a single read, a row whose json fails to parse is kept, with its raw text as the
    // value.
    items.append(SQKVItem{row.at(QStringLiteral("id")).toString(), value.isValid() ? value : QVariant(json),
                          row.at(QStringLiteral("createdTime")).toString()});
  }
  return items;
}

bool SQKVHelper::deleteObjectById(const QString& objectId, const QString& tableName) {
  if (!checkTableName(tableName)) return false;
  return run(statement("DELETE from %1 where id = ?", tableName), {objectId});
}

bool SQKVHelper::deleteObjectByTime(const QString& timeString, const QString& tableName) {
  if (!checkTableName(tableName)) return false;
  // createdTime is compared as text, so the cutoff is correct only for time strings that sort as
  // text, such as fixed-width ones.
  return run(statement("DELETE from %1 where createdTime < ?", tableName), {timeString});
}

void SQKVHelper::deleteObjectsByIdArray(const QStringList& objectIds, const QString& tableName) {
  if (!checkTableName(tableName) || objectIds.isEmpty()) return;
  // The ids are bound, one placeholder each, so an id holding a quote is just an id.
  QStringList marks;
  QVariantList arguments;
  // Three ids give the clause "id in ( ?,?,? )" with three bound values.
  for (const QString& id : objectIds) {
    marks << QStringLiteral("?");
    arguments << id;
  }
  // One statement per list length: made for this list only, not kept.
  run(statement("DELETE from %1 where id in ( ", tableName) + marks.join(u',') + QStringLiteral(" )"), arguments,
      SQLiteDatabase::Reuse::Once);
}

void SQKVHelper::deleteObjectsByIdPrefix(const QString& objectIdPrefix, const QString& tableName) {
  if (!checkTableName(tableName)) return;
  // In the prefix, '%' and '_' act as LIKE wildcards. SQLite's LIKE also ignores ASCII case by
  // default, so the prefix "Ab" matches "abc".
  run(statement("DELETE from %1 where id like ? ", tableName), {objectIdPrefix + u'%'});
}

quint64 SQKVHelper::getCountFromTable(const QString& tableName) {
  if (!checkTableName(tableName)) return 0;
  const auto queue = dbQueue();
  if (!queue) return 0;
  std::optional<qint64> count;
  queue->inDatabase(
      [&](SQLiteDatabase& db) { count = db.integerForQuery(statement("SELECT COUNT(*) from %1", tableName)); });
  // A failed query counts as 0. The count keeps its low 32 bits as signed, then widens as
  // unsigned, so 5 stays 5.
  return quint64(quint32(qint32(count.value_or(0))));
}

std::optional<qint64> SQKVHelper::getLargestNumericIdFromTable(const QString& tableName) {
  if (!checkTableName(tableName)) return std::nullopt;
  const auto queue = dbQueue();
  if (!queue) return std::nullopt;
  std::optional<std::vector<SQLiteDatabase::Row>> rows;
  queue->inDatabase([&](SQLiteDatabase& db) {
    // GLOB keeps ids that start with a digit, and CAST keeps the leading digits, so "12ab" counts
    // as 12. Ids "3", "10" and "x" give 10, where text order would give "3".
    rows = db.query(statement("SELECT MAX(CAST(id AS INTEGER)) AS largest from %1 where id GLOB '[0-9]*'", tableName));
  });
  if (!rows || rows->empty()) return std::nullopt;
  const QVariant largest = rows->front().at(QStringLiteral("largest"));
  // With no matching ids, MAX yields SQL NULL, which is returned here as none.
  if (!largest.isValid()) return std::nullopt;
  return largest.toLongLong();
}
