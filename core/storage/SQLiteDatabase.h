#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <map>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One open SQLite connection with prepared statements kept for reuse; every value travels as a
// bound argument. Not thread-safe: SQLiteQueue runs its blocks one at a time.
class SQLiteDatabase {
public:
  // One result row: column name to value (texts as QString, integers as qint64, NULL invalid).
  using Row = std::map<QString, QVariant>;

  // Opens (creating) the file, owner-only, in write-ahead-log mode; none with the reason on failure.
  static std::optional<SQLiteDatabase> open(const QString& path, QString* error = nullptr);
  SQLiteDatabase(SQLiteDatabase&& other) noexcept;
  SQLiteDatabase& operator=(SQLiteDatabase&& other) noexcept;
  SQLiteDatabase(const SQLiteDatabase&) = delete;
  SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;
  ~SQLiteDatabase();

  // Runs a statement that returns no rows; false on any error (logged).
  bool execute(const QString& sql, const QVariantList& arguments = {});
  // Every row of a query; none on error.
  [[nodiscard]] std::optional<std::vector<Row>> query(const QString& sql, const QVariantList& arguments = {});
  // The first column of the first row as an integer; none on error or without a row.
  [[nodiscard]] std::optional<qint64> integerForQuery(const QString& sql, const QVariantList& arguments = {});
  // The last error's text.
  [[nodiscard]] QString lastError() const;

private:
  explicit SQLiteDatabase(sqlite3* handle) : db_(handle) {}
  sqlite3_stmt* prepared(const QString& sql);
  bool bind(sqlite3_stmt* statement, const QVariantList& arguments);
  void closeHandle();

  sqlite3* db_ = nullptr;
  std::map<QString, sqlite3_stmt*> statements_;
};
