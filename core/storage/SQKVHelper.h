#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/storage/SQKVItem.h"
#include "core/storage/SQLiteDatabase.h"

class SQLiteQueue;

// Values kept as JSON text in SQLite tables of one database file: each row keyed by a text id and
// stamped with the caller's time text. Every statement runs through one serial queue and is
// prepared with bound values; table names go into statements quoted, after the validity test.
// Any thread; each call returns when its statement has run.
class SQKVHelper {
public:
  // A store on "database.sqlite" in the documents folder, on a file name there, or on a full path.
  // A store whose file cannot be opened answers like a closed one.
  [[nodiscard]] static std::shared_ptr<SQKVHelper> make();
  [[nodiscard]] static std::shared_ptr<SQKVHelper> makeWithName(const QString& fileName);
  [[nodiscard]] static std::shared_ptr<SQKVHelper> makeWithPath(const QString& path);
  ~SQKVHelper();
  SQKVHelper(const SQKVHelper&) = delete;
  SQKVHelper& operator=(const SQKVHelper&) = delete;

  // Opens the queue again (closing the one held) on a file of the documents folder or a path.
  void initDBWithName(const QString& fileName);
  void initWithDBWithPath(const QString& path);
  // The queue; none once closed.
  [[nodiscard]] std::shared_ptr<SQLiteQueue> dbQueue() const;

  // A valid name is present, non-empty and holds no blank.
  [[nodiscard]] static bool checkTableName(const QString& tableName);

  bool createTableWithName(const QString& tableName);
  bool clearTable(const QString& tableName);

  // REPLACE: a second put under an id overwrites the first. Values must be a JSON object or
  // array; anything else (or a value with no JSON form) stores nothing and answers false.
  bool putObject(const QVariant& object, const QString& objectId, const QString& timeString, const QString& tableName);
  // Several puts in one transaction (one commit for the batch: the log database saves this way).
  // Each entry is (object, id, time text); an entry that putObject would refuse is skipped.
  // The number of rows written.
  struct Put {
    QVariant object;
    QString objectId;
    QString timeString;
  };
  int putObjects(const std::vector<Put>& puts, const QString& tableName);
  [[nodiscard]] std::optional<SQKVItem> getVeskKeyValueItemById(const QString& objectId, const QString& tableName);
  // The item's value; an invalid value for none.
  [[nodiscard]] QVariant getObjectById(const QString& objectId, const QString& tableName);
  // Kept wrapped in a one-element array; a missing string stores nothing.
  void putString(const std::optional<QString>& string, const QString& stringId, const QString& timeString,
                 const QString& tableName);
  // Element 0 of a stored array; invalid for anything else (an empty array included).
  [[nodiscard]] QVariant getStringById(const QString& stringId, const QString& tableName);
  void putNumber(const QVariant& number, const QString& numberId, const QString& timeString, const QString& tableName);
  [[nodiscard]] QVariant getNumberById(const QString& numberId, const QString& tableName);
  // Every row in SQLite's order; none for an invalid name, empty once closed.
  [[nodiscard]] std::optional<QList<SQKVItem>> getAllItemsFromTable(const QString& tableName);

  bool deleteObjectById(const QString& objectId, const QString& tableName);
  // Rows whose time text sorts before the given text.
  bool deleteObjectByTime(const QString& timeString, const QString& tableName);
  void deleteObjectsByIdArray(const QStringList& objectIds, const QString& tableName);
  // LIKE prefix: ASCII letters match without regard to case; "%" and "_" in the prefix are wildcards.
  void deleteObjectsByIdPrefix(const QString& objectIdPrefix, const QString& tableName);
  [[nodiscard]] quint64 getCountFromTable(const QString& tableName);
  // The largest id that reads as a whole number, or none for a table without one (the log
  // database numbers its records on from there).
  [[nodiscard]] std::optional<qint64> getLargestNumericIdFromTable(const QString& tableName);

  void close();

private:
  struct Key {};

public:
  // Made through make(), makeWithName() or makeWithPath().
  explicit SQKVHelper(Key) {}

private:
  // The statement with the quoted table name in place of %1.
  [[nodiscard]] static QString statement(const char* sql, const QString& tableName);
  bool run(const QString& sql, const QVariantList& arguments,
           SQLiteDatabase::Reuse reuse = SQLiteDatabase::Reuse::Keep);

  mutable std::mutex mutex_;
  std::shared_ptr<SQLiteQueue> queue_;
};
