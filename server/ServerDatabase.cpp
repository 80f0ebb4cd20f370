/*
 * Wraps one SQLite connection and its prepared statements, turning each SQLite error into a
 * std::runtime_error carrying SQLite's message. A Statement is prepared on construction, bound by
 * position, stepped row by row and finalized in its destructor; scalar() and run() chain prepare,
 * bindAll and step for one-shot queries. A read-write open first makes the file owner-only; every
 * connection opens in SQLite's serialized mode with a five-second busy wait and foreign keys on.
 */
#include "server/ServerDatabase.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// With no connection there is no SQLite message to add, so the text says so instead.
[[noreturn]] void fail(sqlite3* db, const char* what) {
  throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

// The file holds sessions, secrets and live codes: it is made the owner's only before SQLite opens
// it, whatever the umask, and so are journal files an earlier run left; SQLite gives the journals
// it makes the database's mode. False when the file cannot be made.
bool makeOwnerOnly(const std::string& path) {
  // The 0600 mode given to open() applies only to a file it creates; fchmod also narrows a file
  // that already existed.
  const int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  // Results are ignored: a journal file that is not there has nothing to change.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) ::chmod((path + suffix).c_str(), 0600);
  return ok;
}

}  // namespace

ServerDatabase::Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
  if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
    fail(db_, "prepare");
  }
}

ServerDatabase::Statement::~Statement() { sqlite3_finalize(stmt_); }

ServerDatabase::Statement& ServerDatabase::Statement::bind(int index, qint64 value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

ServerDatabase::Statement& ServerDatabase::Statement::bind(int index, const QString& value) {
  const QByteArray utf8 = value.toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is destroyed when this method
  // returns.
  if (sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
    fail(db_, "bind");
  }
  return *this;
}

ServerDatabase::Statement& ServerDatabase::Statement::bindNull(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

bool ServerDatabase::Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // fail() never returns, so any result other than a row or done throws; callers only ever see
  // true or false.
  fail(db_, "step");
}

void ServerDatabase::Statement::exec() {
  // Any rows the statement yields are stepped past and dropped.
  while (step()) {}
}

qint64 ServerDatabase::Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

QString ServerDatabase::Statement::text(int column) const {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // A NULL column reads as a null QString.
  if (!bytes) return QString();
  // The byte count is read after sqlite3_column_text so it matches the UTF-8 text just returned.
  return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column));
}

QByteArray ServerDatabase::Statement::bytes(int column) const {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  if (!data) return QByteArray();
  return QByteArray(data, sqlite3_column_bytes(stmt_, column));
}

QByteArray ServerDatabase::Statement::bytesInPlace(int column) const {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  if (!data) return QByteArray();
  // No copy: the array points into SQLite's buffer, so a caller keeping the data past the next
  // step must copy it, as readAvatar does by decoding it.
  return QByteArray::fromRawData(data, sqlite3_column_bytes(stmt_, column));
}

bool ServerDatabase::Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

ServerDatabase::ServerDatabase(const QString& path, Access access) {
  const std::string file = path.toStdString();
  // A read-only connection skips this step because it must not create the file.
  if (access == Access::ReadWrite && !makeOwnerOnly(file)) {
    throw std::runtime_error("cannot open database " + file + ": " + std::strerror(errno));
  }
  // FULLMUTEX lets several threads use one connection, with SQLite serializing each call.
  const int flags = access == Access::ReadWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX
                                                : SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // SQLite may hand back a handle even when opening fails; it is closed here, because the
    // destructor never runs after a constructor throws.
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open database " + path.toStdString() + ": " + message);
  }
  // While another connection holds a lock, calls retry for up to 5000 ms before failing with
  // SQLITE_BUSY.
  sqlite3_busy_timeout(db_, 5000);
  // SQLite leaves foreign keys off on each new connection, so every open turns them on.
  execScript("PRAGMA foreign_keys = ON;");
}

ServerDatabase::~ServerDatabase() { sqlite3_close(db_); }

std::unique_ptr<ServerDatabase::Statement> ServerDatabase::prepare(const char* sql) {
  return std::make_unique<Statement>(db_, sql);
}

void ServerDatabase::execScript(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message ? message : "unknown error";
    sqlite3_free(message);
    throw std::runtime_error("sql: " + text);
  }
}

qint64 ServerDatabase::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int ServerDatabase::changes() const { return sqlite3_changes(db_); }

void ServerDatabase::bindAll(Statement& statement, std::initializer_list<QVariant> args) {
  int index = 1;
  for (const QVariant& value : args) {
    // An invalid QVariant and a null one both bind NULL; positions follow argument order from 1.
    if (!value.isValid() || value.isNull()) {
      statement.bindNull(index);
    } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int ||
               value.typeId() == QMetaType::Bool || value.typeId() == QMetaType::UInt ||
               value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::Long) {
      // A Bool binds as 1 or 0; any other type, a double included, binds as its toString() text.
      statement.bind(index, value.toLongLong());
    } else {
      statement.bind(index, value.toString());
    }
    ++index;
  }
}

std::optional<qint64> ServerDatabase::scalar(const char* sql, std::initializer_list<QVariant> args) {
  auto statement = prepare(sql);
  bindAll(*statement, args);
  if (!statement->step()) return std::nullopt;
  // Both no row and a NULL first column give nullopt, so a MAX(...) over no rows reads as none.
  if (statement->isNull(0)) return std::nullopt;
  return statement->integer(0);
}

void ServerDatabase::run(const char* sql, std::initializer_list<QVariant> args) {
  auto statement = prepare(sql);
  bindAll(*statement, args);
  statement->exec();
}
