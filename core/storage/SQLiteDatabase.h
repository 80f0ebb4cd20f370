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

  // Whether a statement's prepared form is kept for the next run: the fixed statements are; one
  // built for its arguments (a placeholder per id of a list) is made, run and let go.
  enum class Reuse { Keep, Once };

  // Runs a statement that returns no rows; false on any error (logged).
  bool execute(const QString& sql, const QVariantList& arguments = {}, Reuse reuse = Reuse::Keep);
  // Every row of a query; none on error.
  [[nodiscard]] std::optional<std::vector<Row>> query(const QString& sql, const QVariantList& arguments = {});
  // The first column of the first row as an integer; none on error or without a row.
  [[nodiscard]] std::optional<qint64> integerForQuery(const QString& sql, const QVariantList& arguments = {});
  // The last error's text.
  [[nodiscard]] QString lastError() const;
  // How many prepared statements the connection keeps for reuse.
  [[nodiscard]] size_t keptStatementCount() const { return statements_.size(); }

private:
  explicit SQLiteDatabase(sqlite3* handle) : db_(handle) {}
  sqlite3_stmt* prepared(const QString& sql, Reuse reuse);
  bool bind(sqlite3_stmt* statement, const QVariantList& arguments);
  void closeHandle();

  sqlite3* db_ = nullptr;
  std::map<QString, sqlite3_stmt*> statements_;
};
