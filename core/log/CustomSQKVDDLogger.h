#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

#include "core/log/DatabaseLogger.h"
#include "core/storage/SQKVItem.h"
#include "platform/foundation/ObserverHandle.h"

class SQKVHelper;
namespace kit {
class DateFormatter;
}

// The database logger: batches messages into the table "logs" of "SQLiteLogger/log.sqlite" in the
// documents folder, through the key-value store. A row's id is the record's number (the first is
// 0), its JSON the 13 text fields, its time "yyyy-MM-dd HH:mm:ss". At most 2001 messages wait in
// memory; further ones are dropped until the next save. Records older than 7 days are deleted.
class CustomSQKVDDLogger final : public DatabaseLogger {
public:
  static inline const QString kTableName = QStringLiteral("logs");
  static inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
  static constexpr int kMaxPendingBeforeDrop = 2000;

  // Made once per process on the app home of its first use; saves when the app goes to the background.
  static std::shared_ptr<CustomSQKVDDLogger> sharedInstance();
  // Documents (else the temporary folder) + "SQLiteLogger".
  [[nodiscard]] static QString applicationFilesDirectory();
  // A logger on its own folder with the shared instance's settings (tests, tools).
  [[nodiscard]] static std::shared_ptr<CustomSQKVDDLogger> initWithLogDirectory(const QString& logDirectory);
  ~CustomSQKVDDLogger() override;

  // Every row of "logs" (waits for the logger's queue first).
  [[nodiscard]] QList<SQKVItem> getItemsFromSQKV();
  // Queues a save on the logger's queue and returns.
  void saveOnSuspend();
  // "%@" of the value, "" for none.
  [[nodiscard]] static QString getSafelyValue(const QVariant& value);

  // --- State (tests) ---
  [[nodiscard]] QString logDirectory() const { return logDirectory_; }
  [[nodiscard]] bool hasDatabase() const { return dbHelper_ != nullptr; }
  [[nodiscard]] size_t pendingCount();

protected:
  bool db_log(const SQKVLogEntry& entry) override;
  void db_save() override;
  void db_delete() override;
  void db_saveAndDelete() override;

private:
  struct Key {};

public:
  CustomSQKVDDLogger(Key, QString logDirectory);

private:
  void initLogDirectory();
  void initDatabaseHelper();
  [[nodiscard]] QVariantMap rowOf(const SQKVLogEntry& entry) const;

  QString logDirectory_;
  std::vector<SQKVLogEntry> pendingLogEntries_;  // logger queue only
  std::shared_ptr<SQKVHelper> dbHelper_;
  std::unique_ptr<kit::DateFormatter> dateFormatter_;
  kit::ObserverHandle suspendObserver_;
};
