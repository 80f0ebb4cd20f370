#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/storage/SQLiteDatabase.h"

// A serial queue over one SQLite connection: inDatabase() runs one block at a time on the calling
// thread, which waits its turn, so a store can be used from any thread. After close() no block runs.
class SQLiteQueue {
public:
  // None when the file cannot be opened (the reason in *error).
  static std::shared_ptr<SQLiteQueue> open(const QString& path, QString* error = nullptr);

  // Runs the block with the connection and answers true, or answers false without running it
  // once the queue is closed.
  bool inDatabase(const std::function<void(SQLiteDatabase& db)>& block);
  // Waits for a running block, then closes the connection.
  void close();
  [[nodiscard]] bool isOpen() const;
  [[nodiscard]] const QString& path() const { return path_; }

  explicit SQLiteQueue(QString path, SQLiteDatabase db) : path_(std::move(path)), db_(std::move(db)) {}

private:
  QString path_;
  mutable std::mutex mutex_;
  std::optional<SQLiteDatabase> db_;
};
