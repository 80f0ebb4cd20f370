/*
 * Guards one SQLiteDatabase with a mutex, so blocks run one at a time. close() drops the
 * connection under the same lock, after which nothing runs.
 */
#include "core/storage/SQLiteQueue.h"

std::shared_ptr<SQLiteQueue> SQLiteQueue::open(const QString& path, QString* error) {
  auto db = SQLiteDatabase::open(path, error);
  if (!db) return nullptr;
  return std::make_shared<SQLiteQueue>(path, std::move(*db));
}

bool SQLiteQueue::inDatabase(const std::function<void(SQLiteDatabase& db)>& block) {
  std::lock_guard lock(mutex_);
  if (!db_) return false;
  // The lock is held while the block runs, so a block that calls inDatabase on this queue
  // deadlocks.
  block(*db_);
  return true;
}

void SQLiteQueue::close() {
  std::lock_guard lock(mutex_);
  db_.reset();
}

bool SQLiteQueue::isOpen() const {
  std::lock_guard lock(mutex_);
  return db_.has_value();
}
