/*
 * Stores log entries in the key-value table "logs" in batches. db_log adds entries to a pending
 * list on the logger queue. db_save numbers them past the stored rows and commits them together.
 * db_delete removes rows older than maxAge. The shared instance registers for the app's
 * resign-active notification and queues a save each time it fires. When the folder or table cannot
 * be made, the logger has no database: saves then only clear the pending list.
 */
#include "core/log/CustomSQKVDDLogger.h"

#include <QDir>
#include <QFileInfo>

#include "core/storage/SQKVHelper.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/services/ApplicationNotifications.h"

namespace {

DatabaseLogger::Settings sharedSettings() {
  DatabaseLogger::Settings settings;
  settings.saveThreshold = 500;
  settings.saveInterval = 60.0;
  // maxAge is read in seconds by db_delete: 604800 seconds is 7 days.
  settings.maxAge = 604800.0;
  settings.deleteInterval = 300.0;
  settings.deleteOnEverySave = false;
  return settings;
}

}  // namespace

std::shared_ptr<CustomSQKVDDLogger> CustomSQKVDDLogger::sharedInstance() {
  // The lambda runs once, on first use. The observer holds a weak pointer, so it does not keep the
  // logger alive itself.
  static const std::shared_ptr<CustomSQKVDDLogger> shared = [] {
    auto logger = initWithLogDirectory(applicationFilesDirectory());
    std::weak_ptr<CustomSQKVDDLogger> weak = logger;
    logger->suspendObserver_ = kit::NotificationCenter::defaultCenter().observe(
        kit::ApplicationWillResignActiveNotification, [weak](const kit::Notification&) {
          if (auto self = weak.lock()) self->saveOnSuspend();
        });
    return logger;
  }();
  return shared;
}

QString CustomSQKVDDLogger::applicationFilesDirectory() {
  QString base = kit::Paths::documents();
  // An empty documents path falls back to the temporary folder.
  if (base.isEmpty()) base = QDir::tempPath();
  return base + QStringLiteral("/SQLiteLogger");
}

std::shared_ptr<CustomSQKVDDLogger> CustomSQKVDDLogger::initWithLogDirectory(const QString& logDirectory) {
  auto logger = std::make_shared<CustomSQKVDDLogger>(Key{}, logDirectory);
  logger->setSettings(sharedSettings());
  return logger;
}

CustomSQKVDDLogger::CustomSQKVDDLogger(Key, QString logDirectory)
    : logDirectory_(std::move(logDirectory)), dateFormatter_(std::make_unique<kit::DateFormatter>(kDateFormat)) {
  pendingLogEntries_.reserve(sharedSettings().saveThreshold);
  initLogDirectory();
  initDatabaseHelper();
}

CustomSQKVDDLogger::~CustomSQKVDDLogger() {
  if (dbHelper_) dbHelper_->close();
}

// An empty logDirectory_ after this step means there is no usable folder; initDatabaseHelper then
// makes no database.
void CustomSQKVDDLogger::initLogDirectory() {
  const QFileInfo info(logDirectory_);
  if (info.exists()) {
    if (!info.isDir()) logDirectory_.clear();  // a file stands where the folder should be
    return;
  }
  if (!kit::Paths::ensurePrivateDirectory(logDirectory_)) logDirectory_.clear();
}

void CustomSQKVDDLogger::initDatabaseHelper() {
  if (logDirectory_.isEmpty()) return;
  dbHelper_ = SQKVHelper::makeWithPath(logDirectory_ + QStringLiteral("/log.sqlite"));
  // If the table cannot be made, the helper is dropped, so hasDatabase() reports false.
  if (!dbHelper_->createTableWithName(kTableName)) {
    kit::log(QStringLiteral("log database: cannot make the table \"logs\" in %1").arg(logDirectory_));
    dbHelper_->close();
    dbHelper_.reset();
  }
}

QString CustomSQKVDDLogger::getSafelyValue(const QVariant& value) {
  if (!value.isValid()) return QStringLiteral("");
  return kit::text::describe(value);
}

QList<SQKVItem> CustomSQKVDDLogger::getItemsFromSQKV() {
  // The flush comes first, so a save already queued is in the table before it is read.
  flush();
  if (!dbHelper_) return {};
  return dbHelper_->getAllItemsFromTable(kTableName).value_or(QList<SQKVItem>());
}

void CustomSQKVDDLogger::saveOnSuspend() {
  // The block holds a shared pointer, so the logger outlives the queued save.
  auto self = std::static_pointer_cast<CustomSQKVDDLogger>(shared_from_this());
  onLoggerQueue([self] { self->db_save(); });
}

size_t CustomSQKVDDLogger::pendingCount() {
  size_t count = 0;
  auto self = std::static_pointer_cast<CustomSQKVDDLogger>(shared_from_this());
  // The pending list belongs to the logger queue, so it is read there. flush() waits for that
  // block, so count is set before it is returned.
  onLoggerQueue([self, &count] { count = self->pendingLogEntries_.size(); });
  flush();
  return count;
}

bool CustomSQKVDDLogger::db_log(const SQKVLogEntry& entry) {
  // Up to 2000 waiting take one more: the list holds at most 2001.
  if (pendingLogEntries_.size() <= size_t(kMaxPendingBeforeDrop)) pendingLogEntries_.push_back(entry);
  return true;
}

QVariantMap CustomSQKVDDLogger::rowOf(const SQKVLogEntry& entry) const {
  // A timestamp that does not convert to a valid date is stored as "".
  const QDateTime time = entry.timestamp.toDateTime();
  return QVariantMap{
      {QStringLiteral("message"), getSafelyValue(entry.message)},
      {QStringLiteral("level"), getSafelyValue(entry.level)},
      {QStringLiteral("flag"), getSafelyValue(entry.flag)},
      {QStringLiteral("context"), getSafelyValue(entry.context)},
      {QStringLiteral("file"), getSafelyValue(entry.file)},
      {QStringLiteral("fileName"), getSafelyValue(entry.fileName)},
      {QStringLiteral("function"), getSafelyValue(entry.function)},
      {QStringLiteral("line"), getSafelyValue(entry.line)},
      {QStringLiteral("options"), getSafelyValue(entry.options)},
      {QStringLiteral("timestamp"), time.isValid() ? dateFormatter_->stringFromDate(time) : QStringLiteral("")},
      {QStringLiteral("threadID"), getSafelyValue(entry.threadID)},
      {QStringLiteral("threadName"), getSafelyValue(entry.threadName)},
      {QStringLiteral("queueLabel"), getSafelyValue(entry.queueLabel)},
  };
}

void CustomSQKVDDLogger::db_save() {
  if (pendingLogEntries_.empty()) return;
  if (dbHelper_) {
    // Numbered on from the row count, and past the largest id still stored, so that a record
    // never overwrites a newer one once old records were deleted.
    qint64 next = qint64(dbHelper_->getCountFromTable(kTableName));
    // For example, after deletions leave ids 5 to 14, the count is 10 but the next id is 15.
    // Numbering from 10 would reuse ids 10 to 14.
    if (const auto largest = dbHelper_->getLargestNumericIdFromTable(kTableName)) next = std::max(next, *largest + 1);
    std::vector<SQKVHelper::Put> puts;
    puts.reserve(pendingLogEntries_.size());
    for (SQKVLogEntry& entry : pendingLogEntries_) {
      entry.keyId = QString::number(next++);
      QVariantMap row = rowOf(entry);
      const QString time = row.value(QStringLiteral("timestamp")).toString();
      // The timestamp text goes with each put as the row's time, which db_delete later compares
      // against.
      puts.push_back({std::move(row), entry.keyId, time});
    }
    // One commit for the batch.
    dbHelper_->putObjects(puts, kTableName);
  }
  pendingLogEntries_.clear();  // stored or not: a failed row is not retried
}

void CustomSQKVDDLogger::db_delete() {
  const double maxAge = settings().maxAge;
  if (maxAge <= 0 || !dbHelper_) return;
  // The cutoff is now minus maxAge: 604800 seconds becomes 604800000 ms, which is 7 days earlier.
  const QDateTime oldest = QDateTime::currentDateTime().addMSecs(-qint64(maxAge * 1000));
  dbHelper_->deleteObjectByTime(dateFormatter_->stringFromDate(oldest), kTableName);
}

void CustomSQKVDDLogger::db_saveAndDelete() {
  // Old rows are deleted before saving, so db_save's count and largest id come from the table
  // after the deletion.
  db_delete();
  db_save();
}
