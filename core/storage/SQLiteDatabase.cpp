#include "core/storage/SQLiteDatabase.h"

#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Log.h"

namespace {

constexpr int kBusyTimeoutMs = 5000;

// The file exists with mode 0600 before SQLite opens it; its journal files take the same mode.
bool makeOwnerOnly(const QByteArray& path) {
  // open() applies its 0600 mode only when it creates the file, so fchmod() also sets 0600 on a
  // file that was already there. O_CLOEXEC keeps the descriptor out of child processes.
  const int fd = ::open(path.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

std::optional<SQLiteDatabase> SQLiteDatabase::open(const QString& path, QString* error) {
  const QByteArray file = path.toUtf8();
  if (!makeOwnerOnly(file)) {
    if (error) *error = QStringLiteral("cannot create %1").arg(path);
    return std::nullopt;
  }
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(file.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // sqlite3_open_v2 can hand back a handle even when it fails. The message then comes from that
    // handle, or from the code when there is none. The handle is closed either way, and closing
    // null does nothing.
    if (error) *error = QString::fromUtf8(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc));
    sqlite3_close(handle);
    return std::nullopt;
  }
  sqlite3_busy_timeout(handle, kBusyTimeoutMs);
  SQLiteDatabase db(handle);
  // The write-ahead log lets a reader and a writer of another connection go on together, and a
  // commit needs no sync of the whole file.
  db.execute(QStringLiteral("PRAGMA journal_mode=WAL"));
  db.execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
  return db;
}

SQLiteDatabase::SQLiteDatabase(SQLiteDatabase&& other) noexcept
    : db_(other.db_), statements_(std::move(other.statements_)) {
  other.db_ = nullptr;
  other.statements_.clear();
}

SQLiteDatabase& SQLiteDatabase::operator=(SQLiteDatabase&& other) noexcept {
  if (this != &other) {
    closeHandle();
    db_ = other.db_;
    statements_ = std::move(other.statements_);
    other.db_ = nullptr;
    other.statements_.clear();
  }
  return *this;
}

SQLiteDatabase::~SQLiteDatabase() { closeHandle(); }

void SQLiteDatabase::closeHandle() {
  // Statements are finalized first because sqlite3_close leaves a connection open while it still
  // has live statements.
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  statements_.clear();
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

QString SQLiteDatabase::lastError() const { return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString(); }

// A cached statement is returned whatever reuse asks. Only a new statement under Reuse::Once stays
// out of the cache, and the caller must then finalize it. A failed prepare is logged and gives
// null.
sqlite3_stmt* SQLiteDatabase::prepared(const QString& sql, Reuse reuse) {
  if (!db_) return nullptr;
  if (const auto found = statements_.find(sql); found != statements_.end()) return found->second;
  sqlite3_stmt* statement = nullptr;
  const QByteArray text = sql.toUtf8();
  if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
    kit::log(QStringLiteral("sqlite: cannot prepare \"%1\": %2").arg(sql, lastError()));
    return nullptr;
  }
  if (reuse == Reuse::Keep) statements_.emplace(sql, statement);
  return statement;
}

bool SQLiteDatabase::bind(sqlite3_stmt* statement, const QVariantList& arguments) {
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  // Resetting first lets a statement left mid-run be bound again. A wrong argument count gives
  // false with every binding cleared. SQLite numbers its parameters from 1.
  if (arguments.size() != sqlite3_bind_parameter_count(statement)) return false;
  for (int i = 0; i < arguments.size(); ++i) {
    const QVariant& value = arguments[i];
    int rc = SQLITE_OK;
    // Invalid and null values bind NULL, integer types and bool bind int64, floating types bind
    // double and byte arrays bind a blob. Anything else binds its toString() text.
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which die with the local array.
    switch (value.typeId()) {
      case QMetaType::UnknownType:
      case QMetaType::Nullptr: rc = sqlite3_bind_null(statement, i + 1); break;
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::Long:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
      case QMetaType::Bool: rc = sqlite3_bind_int64(statement, i + 1, value.toLongLong()); break;
      case QMetaType::Double:
      case QMetaType::Float: rc = sqlite3_bind_double(statement, i + 1, value.toDouble()); break;
      case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        rc = sqlite3_bind_blob64(statement, i + 1, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        break;
      }
      default: {
        const QByteArray text = value.toString().toUtf8();
        rc = sqlite3_bind_text64(statement, i + 1, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
        break;
      }
    }
    if (rc != SQLITE_OK) return false;
  }
  return true;
}

bool SQLiteDatabase::execute(const QString& sql, const QVariantList& arguments, Reuse reuse) {
  // This is checked before prepared(). An SQL text that is already cached runs with the cached
  // statement, which must not be finalized even under Once.
  const bool forThisRun = reuse == Reuse::Once && !statements_.contains(sql);
  sqlite3_stmt* statement = prepared(sql, reuse);
  if (!statement) return false;
  // A statement made for this run only goes however the run ends.
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> once(forThisRun ? statement : nullptr, sqlite3_finalize);
  if (!bind(statement, arguments)) return false;
  int rc = sqlite3_step(statement);
  while (rc == SQLITE_ROW) rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  if (rc != SQLITE_DONE) {
    kit::log(QStringLiteral("sqlite: \"%1\" failed: %2").arg(sql, lastError()));
    return false;
  }
  return true;
}

std::optional<std::vector<SQLiteDatabase::Row>> SQLiteDatabase::query(const QString& sql,
                                                                      const QVariantList& arguments) {
  sqlite3_stmt* statement = prepared(sql, Reuse::Keep);
  if (!statement || !bind(statement, arguments)) return std::nullopt;
  std::vector<Row> rows;
  int rc = SQLITE_ROW;
  // Each column is stored under its name, so when two columns share a name only the last one stays
  // in the row.
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    Row row;
    const int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c) {
      const QString name = QString::fromUtf8(sqlite3_column_name(statement, c));
      switch (sqlite3_column_type(statement, c)) {
        case SQLITE_NULL: row[name] = QVariant(); break;
        case SQLITE_INTEGER: row[name] = QVariant(qint64(sqlite3_column_int64(statement, c))); break;
        case SQLITE_FLOAT: row[name] = sqlite3_column_double(statement, c); break;
        // The default case takes both text and blob columns, so a blob comes back as its bytes
        // read as UTF-8.
        default: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
          row[name] = QString::fromUtf8(text, sqlite3_column_bytes(statement, c));
        }
      }
    }
    rows.push_back(std::move(row));
  }
  sqlite3_reset(statement);
  // An error after some rows gives none, not the rows read so far.
  if (rc != SQLITE_DONE) {
    kit::log(QStringLiteral("sqlite: \"%1\" failed: %2").arg(sql, lastError()));
    return std::nullopt;
  }
  return rows;
}

// Only the first row's first column is read, and neither an error nor an empty result is logged. A
// NULL there reads as 0, so a MAX over an empty table gives 0, not none.
std::optional<qint64> SQLiteDatabase::integerForQuery(const QString& sql, const QVariantList& arguments) {
  sqlite3_stmt* statement = prepared(sql, Reuse::Keep);
  if (!statement || !bind(statement, arguments)) return std::nullopt;
  std::optional<qint64> value;
  if (sqlite3_step(statement) == SQLITE_ROW) value = sqlite3_column_int64(statement, 0);
  sqlite3_reset(statement);
  return value;
}
