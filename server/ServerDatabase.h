#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// The server's SQLite file behind a thin wrapper: every query is a prepared statement with bound values,
// so no request text ever becomes part of SQL.
class ServerDatabase {
public:
  // One prepared statement; values are bound by 1-based position.
  class Statement {
  public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, qint64 value);
    Statement& bind(int index, int value) { return bind(index, static_cast<qint64>(value)); }
    Statement& bind(int index, const QString& value);
    Statement& bind(int index, const char* value) { return bind(index, QString::fromUtf8(value)); }
    Statement& bindNull(int index);

    // Advances to the next row; false when there is none (a failed step throws).
    bool step();
    // Runs a statement that returns no rows.
    void exec();

    [[nodiscard]] qint64 integer(int column) const;
    [[nodiscard]] QString text(int column) const;
    // The column's bytes as stored (a text's UTF-8), without conversion.
    [[nodiscard]] QByteArray bytes(int column) const;
    // The same without a copy: valid until the statement steps again or goes.
    [[nodiscard]] QByteArray bytesInPlace(int column) const;
    [[nodiscard]] bool isNull(int column) const;

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
  };

  enum class Access {
    // Creates the file if needed.
    ReadWrite,
    // An existing file, read only: a connection of its own beside the one that writes.
    ReadOnly,
  };
  // Opens the file; throws std::runtime_error with SQLite's message on failure.
  explicit ServerDatabase(const QString& path, Access access = Access::ReadWrite);
  ~ServerDatabase();
  ServerDatabase(const ServerDatabase&) = delete;
  ServerDatabase& operator=(const ServerDatabase&) = delete;

  [[nodiscard]] std::unique_ptr<Statement> prepare(const char* sql);
  // Runs fixed SQL text (schema, transactions); never used with request data.
  void execScript(const char* sql);
  [[nodiscard]] qint64 lastInsertId() const;
  [[nodiscard]] int changes() const;

  // A single integer answer, or none when the query yields no row.
  std::optional<qint64> scalar(const char* sql, std::initializer_list<QVariant> args = {});

  // Binds QVariant arguments in order: integers as integers, everything else as text, null as NULL.
  static void bindAll(Statement& statement, std::initializer_list<QVariant> args);
  void run(const char* sql, std::initializer_list<QVariant> args = {});

private:
  sqlite3* db_ = nullptr;
};
