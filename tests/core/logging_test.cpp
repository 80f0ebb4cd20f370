// Logging: the line shape, level masks, secrets, the rolling file, and the database logger's
// batching (threshold, interval on the virtual clock, cap), record shape, ids and deletion.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <spdlog/common.h>
#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/sink.h>

#include "core/log/CustomDDLogFormatter.h"
#include "core/log/CustomDDLogger.h"
#include "core/log/CustomSQKVDDLogger.h"
#include "core/log/Logwright.h"
#include "core/log/LogwrightHelper.h"
#include "core/log/RollingFileSink.h"
#include "core/storage/SQKVHelper.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/ApplicationNotifications.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestHome.h"

namespace {

// Letter, date with milliseconds, " | ", message, final line feed. DotMatchesEverything lets the
// group run across line feeds, so on a whole file the pattern checks the first line's prefix and
// that the text ends with a line feed.
const QRegularExpression kLineShape(QStringLiteral(R"(^[EWIDV] \d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}:\d{3} \| (.*)\n$)"),
                                    QRegularExpression::DotMatchesEverythingOption);

// Flags 1, 2, 4, 8 and 16 map to E, W, I, D and V; the combined 3 and the empty 0 also print V,
// and 65 ms is padded to "065".
TEST(LogLines, LetterDateWithMillisecondsBarMessageLineFeed) {
  auto formatter = std::make_shared<CustomDDLogFormatter>();
  struct Case {
    unsigned flag;
    QChar letter;
  };
  for (const Case c :
       {Case{1, u'E'}, Case{2, u'W'}, Case{4, u'I'}, Case{8, u'D'}, Case{16, u'V'}, Case{3, u'V'}, Case{0, u'V'}}) {
    LogMessage message;
    message.flag = c.flag;
    message.message = QStringLiteral("订购 ok");
    message.timestamp = QDateTime(QDate(2016, 5, 31), QTime(9, 8, 7, 65));
    const QString line = formatter->formatLogMessage(message);
    EXPECT_EQ(line, QString(c.letter) + QStringLiteral(" 2016/05/31 09:08:07:065 | 订购 ok\n")) << c.flag;
  }
  // Serving several loggers, each thread dates with a formatter of its own: the same text.
  formatter->didAddToLogger();
  formatter->didAddToLogger();
  EXPECT_EQ(formatter->loggerCount(), 2);
  EXPECT_EQ(formatter->stringFromDate(QDateTime(QDate(2016, 1, 2), QTime(3, 4, 5, 6))),
            QStringLiteral("2016/01/02 03:04:05:006"));
  formatter->willRemoveFromLogger();
  EXPECT_EQ(formatter->loggerCount(), 1);
}

// Tests share the process-wide loggers and the main run loop, so each test starts and ends with no
// loggers and no pending timers.
class LoggingTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Timers on the virtual clock fire only when a test calls advance, so save intervals can be
    // stepped exactly.
    kit::RunLoop::main().setVirtualClockForTesting(true);
    kit::RunLoop::main().discardPending();
    Logwright::removeAllLoggers();
  }
  void TearDown() override {
    Logwright::removeAllLoggers();
    kit::RunLoop::main().discardPending();
  }

  // A database logger in the test home's db folder unless a folder is given, registered for every
  // level.
  std::shared_ptr<CustomSQKVDDLogger> databaseLogger(const QString& folder = QString()) {
    auto logger =
        CustomSQKVDDLogger::initWithLogDirectory(folder.isEmpty() ? home_.path() + QStringLiteral("/db") : folder);
    Logwright::addLogger(logger, Logwright::kLevelAll);
    return logger;
  }

  // Every line carries the same file, function and line number; only the numbered text differs.
  static void logMany(int count, unsigned flag = Logwright::FlagInfo) {
    for (int i = 0; i < count; ++i) Logwright::log(flag, QStringLiteral("line %1").arg(i), "core/x/File.cpp", "run", 7);
  }

  flowtest::TestHome home_;
};

// Only errors has a formatter, so its line has the full shape while the others receive the bare
// message; a warning (2) is outside both the Error mask and the Error|Info mask.
TEST_F(LoggingTest, LevelMasksChooseWhichLoggersSeeAMessage) {
  auto errors = std::make_shared<CustomDDLogger>();
  auto everything = std::make_shared<CustomDDLogger>();
  auto infoAndError = std::make_shared<CustomDDLogger>();
  Logwright::addLogger(errors, Logwright::FlagError, std::make_shared<CustomDDLogFormatter>());
  Logwright::addLogger(everything, Logwright::kLevelAll);
  Logwright::addLogger(infoAndError, Logwright::FlagError | Logwright::FlagInfo);

  Logwright::log(Logwright::FlagWarning, QStringLiteral("careful"));
  EXPECT_EQ(errors->lastLine(), QString());
  EXPECT_EQ(everything->lastLine(), QStringLiteral("careful"));
  EXPECT_EQ(infoAndError->lastLine(), QString());
  Logwright::log(Logwright::FlagError, QStringLiteral("broken"));
  EXPECT_TRUE(kLineShape.match(errors->lastLine()).hasMatch()) << errors->lastLine().toStdString();
  EXPECT_TRUE(errors->lastLine().startsWith(u'E'));
  EXPECT_EQ(infoAndError->lastLine(), QStringLiteral("broken"));
}

// Masking happens before any logger runs, so the text sink and the database logger both get the
// masked line.
TEST_F(LoggingTest, SecretsNeverReachALogger) {
  auto sink = std::make_shared<CustomDDLogger>();
  Logwright::addLogger(sink, Logwright::kLevelAll);
  auto database = databaseLogger();
  struct Case {
    QString line;
    QString logged;
  };
  // Values after the code phrases, under the secret key names in JSON, query strings or "key:
  // value" form, become ***; key matching ignores case (AccessToken), unquoted numbers and values
  // with escaped quotes are masked whole, while mobile numbers, null and empty values, and digits
  // with no code phrase stay.
  const Case cases[] = {
      {QStringLiteral("验证码:123456"), QStringLiteral("验证码:***")},
      {QStringLiteral("验证码： 123456"), QStringLiteral("验证码： ***")},
      {QStringLiteral("【雾岚星语站】您的验证码是123456,5分钟内有效。"),
       QStringLiteral("【雾岚星语站】您的验证码是***,5分钟内有效。")},
      {QStringLiteral("您的验证码是 123456"), QStringLiteral("您的验证码是 ***")},
      {QStringLiteral("验证码为 654321"), QStringLiteral("验证码为 ***")},
      {QStringLiteral(R"(reply {"accessToken":"tok-1","secret":"s-2","mobile":"13800138000"})"),
       QStringLiteral(R"(reply {"accessToken":"***","secret":"***","mobile":"13800138000"})")},
      {QStringLiteral(R"(reply { "AccessToken" : "tok-1", "vcode": 4321, "password":"p\"w" })"),
       QStringLiteral(R"(reply { "AccessToken" : "***", "vcode": ***, "password":"***" })")},
      {QStringLiteral("GET /play?accessToken=tok-1&secret=s-2&page=3"),
       QStringLiteral("GET /play?accessToken=***&secret=***&page=3")},
      {QStringLiteral("authCode: 998877, password = hunter2"), QStringLiteral("authCode: ***, password = ***")},
      {QStringLiteral(R"(params {accessToken: 'tok-1'})"), QStringLiteral(R"(params {accessToken: '***'})")},
      // Names that only contain a secret's name, and absent secrets, stay.
      {QStringLiteral(R"({"secretHint":"a","mySecret":"b","accessToken":null,"secret":""})"),
       QStringLiteral(R"({"secretHint":"a","mySecret":"b","accessToken":null,"secret":""})")},
      {QStringLiteral("验证码已发送,请注意查收"), QStringLiteral("验证码已发送,请注意查收")},
      {QStringLiteral("订购 2048M 流量包"), QStringLiteral("订购 2048M 流量包")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    Logwright::log(Logwright::FlagInfo, c.line);
    EXPECT_EQ(sink->lastLine().toStdString(), c.logged.toStdString());
  }
  // The log database keeps the masked lines only.
  database->saveOnSuspend();
  const QList<SQKVItem> items = database->getItemsFromSQKV();
  ASSERT_EQ(items.size(), qsizetype(std::size(cases)));
  QStringList saved;
  for (const SQKVItem& item : items) saved << item.itemObject.toMap().value(QStringLiteral("message")).toString();
  for (const Case& c : cases) EXPECT_TRUE(saved.contains(c.logged)) << c.logged.toStdString();
  // Besides holding the expected lines, no saved line may still contain any of the raw secret
  // values.
  for (const char* secret : {"123456", "654321", "tok-1", "s-2", "4321", "998877", "hunter2"}) {
    for (const QString& line : saved) EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
  }

  // The %@ argument is a map; it is turned into text first and then masked like any other line, so
  // the token goes while the mobile number stays.
  Logwright::logFormat(Logwright::FlagInfo, QStringLiteral("request parameter: %@"),
                       {QVariantMap{{QStringLiteral("accessToken"), QStringLiteral("tok-77")},
                                    {QStringLiteral("mobile"), QStringLiteral("13800138000")}}});
  EXPECT_FALSE(sink->lastLine().contains(QStringLiteral("tok-77"))) << sink->lastLine().toStdString();
  EXPECT_TRUE(sink->lastLine().contains(QStringLiteral("***")));
  EXPECT_TRUE(sink->lastLine().contains(QStringLiteral("13800138000")));
}

// A logger that fails as spdlog's file helper does when its file cannot be opened.
class ThrowingSink : public spdlog::sinks::sink {
public:
  void log(const spdlog::details::log_msg&) override {
    ++calls;
    throw spdlog::spdlog_ex("Failed opening file /nowhere/other.log for writing");
  }
  void flush() override { throw spdlog::spdlog_ex("Failed flushing"); }
  void set_pattern(const std::string&) override {}
  void set_formatter(std::unique_ptr<spdlog::formatter>) override {}
  int calls = 0;
};

// A plain file named blocked stands where the rolling file's folder has to be made, so that sink
// fails on every line as well.
TEST_F(LoggingTest, ALoggerThatFailsNeverStopsTheCallerOrTheOtherLoggers) {
  // A rolling file whose folder cannot be made (a plain file stands where it should be), and a
  // logger that throws outright.
  QFile blocker(home_.path() + QStringLiteral("/blocked"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  auto file = std::make_shared<RollingFileSink>(home_.path() + QStringLiteral("/blocked/Logs/app.log"),
                                                RollingFileSink::Options());
  auto throwing = std::make_shared<ThrowingSink>();
  auto after = std::make_shared<CustomDDLogger>();
  Logwright::addLogger(file, Logwright::kLevelAll, std::make_shared<CustomDDLogFormatter>());
  Logwright::addLogger(throwing, Logwright::kLevelAll);
  Logwright::addLogger(after, Logwright::kLevelAll);

  flowtest::LogCapture console;
  bool carriedOn = false;
  // The line goes through all three sinks in order; their exceptions must stay inside Logwright.
  EXPECT_NO_THROW({
    Logwright::log(Logwright::FlagError, QStringLiteral("first"));
    carriedOn = true;
  });
  EXPECT_TRUE(carriedOn);
  EXPECT_EQ(after->lastLine(), QStringLiteral("first")) << "the loggers after a failing one get the line";
  // The record made current while the sinks run must be cleared even when a sink threw.
  EXPECT_EQ(Logwright::currentMessage(), nullptr) << "no record is left current";
  EXPECT_NO_THROW(Logwright::log(Logwright::FlagError, QStringLiteral("second")));
  EXPECT_EQ(after->lastLine(), QStringLiteral("second"));
  // The throwing sink is not dropped after failing: it is called for both lines.
  EXPECT_EQ(throwing->calls, 2);
  EXPECT_NO_THROW(Logwright::flush());
  // Each failing logger is reported once on the console.
  EXPECT_EQ(console.count(QStringLiteral("blocked/Logs/app.log")), 1) << console.all().toStdString();
  // The blocked file and the throwing sink are each reported once on the console, although each
  // failed on two lines and again on flush.
  EXPECT_EQ(console.count(QStringLiteral("/nowhere/")), 1) << console.all().toStdString();
  EXPECT_NO_THROW(Logwright::removeAllLoggers());
}

// The save threshold is 500 pending messages: 499 wait, and the 500th saves all of them with no
// time passing.
TEST_F(LoggingTest, The500thMessageSavesAtOnce) {
  auto logger = databaseLogger();
  logMany(499);
  logger->flush();
  EXPECT_EQ(logger->getItemsFromSQKV().size(), 0);
  logMany(1);
  logger->flush();
  EXPECT_EQ(logger->getItemsFromSQKV().size(), 500) << "saved without any time passing";
  EXPECT_EQ(logger->pendingCount(), 0u);
}

// The 60 s interval counts from the first pending message, not the last: the one at 0 s and the
// 498 at 30 s are still unsaved at 59.5 s, and all 499 are saved at 60 s.
TEST_F(LoggingTest, FewerMessagesAreSavedOneIntervalAfterTheFirst) {
  auto logger = databaseLogger();
  logMany(1);
  kit::RunLoop::main().advance(30);
  logMany(498);
  kit::RunLoop::main().advance(29.5);
  logger->flush();
  EXPECT_EQ(logger->getItemsFromSQKV().size(), 0);
  kit::RunLoop::main().advance(0.5);
  logger->flush();
  EXPECT_EQ(logger->getItemsFromSQKV().size(), 499) << "60 s after the first message";
  // Nothing pending: the clock moving on starts no save, and the next message starts a new interval.
  logMany(1);
  // This message starts a new interval: 59 s later nothing is saved, and at 60 s the one message
  // is.
  kit::RunLoop::main().advance(59);
  logger->flush();
  EXPECT_EQ(logger->getItemsFromSQKV().size(), 499);
  kit::RunLoop::main().advance(1);
  logger->flush();
  EXPECT_EQ(logger->getItemsFromSQKV().size(), 500);
}

// The two records get ids "0" and "1" in logging order, and every value is stored as text, numbers
// included.
TEST_F(LoggingTest, RecordsHoldThirteenTextKeysAndNumberedIds) {
  auto logger = databaseLogger();
  Logwright::log(Logwright::FlagWarning, QStringLiteral("first"), "core/x/Some.cpp", "doIt", 42, 9);
  Logwright::log(Logwright::FlagError, QStringLiteral("second"));
  logger->saveOnSuspend();
  const QList<SQKVItem> items = logger->getItemsFromSQKV();
  ASSERT_EQ(items.size(), 2);
  std::map<QString, SQKVItem> byId;
  for (const SQKVItem& item : items) byId[item.itemId] = item;
  ASSERT_EQ(byId.count(QStringLiteral("0")), 1u);
  ASSERT_EQ(byId.count(QStringLiteral("1")), 1u);

  const QVariantMap first = byId[QStringLiteral("0")].itemObject.toMap();
  const QStringList keys = {"message", "level",   "flag",      "context",  "file",       "fileName",  "function",
                            "line",    "options", "timestamp", "threadID", "threadName", "queueLabel"};
  EXPECT_EQ(first.keys().size(), 13);
  for (const QString& key : keys) {
    ASSERT_TRUE(first.contains(key)) << key.toStdString();
    EXPECT_EQ(first.value(key).typeId(), QMetaType::QString) << key.toStdString();
  }
  EXPECT_FALSE(first.contains(QStringLiteral("id")));
  EXPECT_EQ(first.value(QStringLiteral("message")), QVariant(QStringLiteral("first")));
  // flag is the warning's own flag, 2; the level text "31" equals the five single flags 1+2+4+8+16
  // added together.
  EXPECT_EQ(first.value(QStringLiteral("flag")), QVariant(QStringLiteral("2")));
  EXPECT_EQ(first.value(QStringLiteral("level")), QVariant(QStringLiteral("31")));
  // context is the sixth argument of the first log call, 9, and line is 42.
  EXPECT_EQ(first.value(QStringLiteral("context")), QVariant(QStringLiteral("9")));
  EXPECT_EQ(first.value(QStringLiteral("line")), QVariant(QStringLiteral("42")));
  // fileName drops both the folders and the extension of "core/x/Some.cpp".
  EXPECT_EQ(first.value(QStringLiteral("fileName")), QVariant(QStringLiteral("Some")));
  EXPECT_EQ(first.value(QStringLiteral("function")), QVariant(QStringLiteral("doIt")));
  // Logged from the test's own thread, the record names the queue "main".
  EXPECT_EQ(first.value(QStringLiteral("queueLabel")), QVariant(QStringLiteral("main")));
  const QString stamp = first.value(QStringLiteral("timestamp")).toString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$)")).match(stamp).hasMatch())
      << stamp.toStdString();
  // The row's stored time is the record's own timestamp text, which deletion by age compares
  // against.
  EXPECT_EQ(byId[QStringLiteral("0")].createdTime, stamp);
  // The device's time zone: read back as local time, the stamp is now (a UTC text would be hours off
  // wherever the zone is not UTC).
  const auto stored = kit::DateFormatter(QStringLiteral("yyyy-MM-dd HH:mm:ss")).dateFromString(stamp);
  ASSERT_TRUE(stored.has_value());
  // Parsed as local time, the stamp must lie within two minutes of now.
  EXPECT_LT(std::abs(stored->secsTo(QDateTime::currentDateTime())), 120);

  // A record read back holds the stored texts.
  QVariantMap row = first;
  row.insert(QStringLiteral("id"), QStringLiteral("0"));
  // initWithLogDic takes the row's id as keyId and keeps the other values as the stored texts.
  const SQKVLogEntry entry = SQKVLogEntry::initWithLogDic(row);
  EXPECT_EQ(entry.keyId, QStringLiteral("0"));
  EXPECT_EQ(entry.line, QVariant(QStringLiteral("42")));
  EXPECT_EQ(entry.timestamp, QVariant(stamp));
}

// Threshold and interval are set out of reach, so nothing saves while logging; pending stops at
// 2001 of the 2500, and saveOnSuspend writes exactly those.
TEST_F(LoggingTest, AtMost2001MessagesWait) {
  auto logger = databaseLogger();
  auto settings = logger->settings();
  settings.saveThreshold = 100000;
  settings.saveInterval = 100000;
  logger->setSettings(settings);
  logMany(2500);
  EXPECT_EQ(logger->pendingCount(), 2001u);
  logger->saveOnSuspend();
  EXPECT_EQ(logger->getItemsFromSQKV().size(), 2001);
  EXPECT_EQ(logger->pendingCount(), 0u);
}

// The shared logger is process-wide and may already hold rows, so counts are compared with the
// starting number.
TEST_F(LoggingTest, LeavingTheForegroundSavesTheSharedLogger) {
  auto shared = CustomSQKVDDLogger::sharedInstance();
  Logwright::addLogger(shared, Logwright::kLevelAll);
  const qsizetype before = shared->getItemsFromSQKV().size();
  logMany(3);
  shared->flush();
  EXPECT_EQ(shared->getItemsFromSQKV().size(), before);
  // The window host posts this one when the window loses the focus.
  kit::NotificationCenter::defaultCenter().post(kit::ApplicationWillResignActiveNotification);
  // Posting the resign-active notification saves the three pending messages at once, without the
  // clock moving.
  EXPECT_EQ(shared->getItemsFromSQKV().size(), before + 3);
  // Leaves nothing pending in the shared logger for later tests.
  shared->saveOnSuspend();
}

// Two rows dated eight days back are written straight into the log table beside one logged
// message; deletion is then tried with a maximum age of 0 and then of 604800 s, seven days.
TEST_F(LoggingTest, OldRecordsGoEveryDeleteIntervalUnlessTheMaximumAgeIsZero) {
  const QString folder = home_.path() + QStringLiteral("/aged");
  auto logger = databaseLogger(folder);
  auto store = SQKVHelper::makeWithPath(folder + QStringLiteral("/log.sqlite"));
  const QString eightDaysAgo = QDateTime::currentDateTime().addDays(-8).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  ASSERT_TRUE(store->putObject(QVariantMap{{QStringLiteral("message"), QStringLiteral("old")}}, QStringLiteral("0"),
                               eightDaysAgo, CustomSQKVDDLogger::kTableName));
  ASSERT_TRUE(store->putObject(QVariantMap{{QStringLiteral("message"), QStringLiteral("old too")}}, QStringLiteral("1"),
                               eightDaysAgo, CustomSQKVDDLogger::kTableName));
  logMany(1);
  logger->saveOnSuspend();
  ASSERT_EQ(logger->getItemsFromSQKV().size(), 3);

  auto settings = logger->settings();
  settings.maxAge = 0;
  logger->setSettings(settings);
  // With a maximum age of 0, 300 s pass and the old rows stay.
  kit::RunLoop::main().advance(300);
  EXPECT_EQ(logger->getItemsFromSQKV().size(), 3) << "a maximum age of 0 deletes nothing";

  settings.maxAge = 604800;
  logger->setSettings(settings);
  // With seven days, the pass within these 300 s removes both eight-day-old rows, leaving only the
  // logged record "2".
  kit::RunLoop::main().advance(300);
  const QList<SQKVItem> left = logger->getItemsFromSQKV();
  ASSERT_EQ(left.size(), 1);
  EXPECT_EQ(left.first().itemId, QStringLiteral("2"));

  // With two rows gone, the row count (1) is an id still in use: the next record must not take it.
  logMany(1);
  logger->saveOnSuspend();
  QStringList ids;
  for (const SQKVItem& item : logger->getItemsFromSQKV()) ids << item.itemId;
  ids.sort();
  // The new record gets "3", one past the highest id left, not an id taken from the row count of
  // 1.
  EXPECT_EQ(ids, QStringList({"2", "3"}));
}

// A plain file where the folder should be leaves the logger with no directory and no database.
TEST_F(LoggingTest, WithoutAFolderMessagesAreCollectedAndDiscarded) {
  const QString blocked = home_.path() + QStringLiteral("/blocked");
  QFile file(blocked);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  auto logger = databaseLogger(blocked);
  EXPECT_TRUE(logger->logDirectory().isEmpty());
  EXPECT_FALSE(logger->hasDatabase());
  logMany(600);
  logger->flush();
  // At 500 pending the threshold still empties the list although nothing is written, so of 600
  // messages the last 100 remain.
  EXPECT_EQ(logger->pendingCount(), 100u) << "the first 500 were 'saved' into nothing";
  EXPECT_TRUE(logger->getItemsFromSQKV().isEmpty());
}

// The database folder is SQLiteLogger under the test home; the file may not be readable by group
// or others, and the folder neither readable by them nor enterable by others.
TEST_F(LoggingTest, TheDatabaseLivesUnderTheHomeOwnerOnly) {
  auto logger = databaseLogger(CustomSQKVDDLogger::applicationFilesDirectory());
  logMany(1);
  logger->saveOnSuspend();
  logger->flush();
  const QFileInfo folder(CustomSQKVDDLogger::applicationFilesDirectory());
  EXPECT_TRUE(folder.absoluteFilePath().startsWith(home_.path()));
  EXPECT_EQ(folder.fileName(), QStringLiteral("SQLiteLogger"));
  const QFileInfo database(folder.absoluteFilePath() + QStringLiteral("/log.sqlite"));
  ASSERT_TRUE(database.exists());
  EXPECT_EQ(database.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
  EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
}

// log_msg keeps only a view of its text, so the text lives in a static string; each call
// overwrites it, so a message must be logged before the next call.
spdlog::details::log_msg messageAt(std::chrono::system_clock::time_point time, const std::string& text) {
  static std::string keep;
  keep = text;
  return spdlog::details::log_msg(time, spdlog::source_loc{}, "flow", spdlog::level::info, keep);
}

// Each formatted line is 49 bytes (28 of prefix, 20 letters, one line feed), so at most four fit
// under the 200-byte limit and the 40 lines fill several files, of which only three are kept.
TEST_F(LoggingTest, RollingFilesRollBySizeAndByAgeAndKeepTheirNumber) {
  RollingFileSink::Options options;
  options.maximumFileSize = 200;
  options.rollingFrequencySeconds = 86400;
  options.maximumNumberOfLogFiles = 3;
  const QString path = home_.path() + QStringLiteral("/Logs/test.log");
  auto sink = std::make_shared<RollingFileSink>(path, options);
  sink->set_formatter(std::make_shared<CustomDDLogFormatter>()->spdlogFormatter());
  const auto start = std::chrono::system_clock::now();
  for (int i = 0; i < 40; ++i) sink->log(messageAt(start, std::string(20, char('a' + i % 26))));
  sink->flush();
  // fileAt(0) is the current file; index 3 must not exist once the count is capped at three.
  EXPECT_TRUE(QFileInfo::exists(sink->fileAt(0)));
  EXPECT_TRUE(QFileInfo::exists(sink->fileAt(1)));
  EXPECT_TRUE(QFileInfo::exists(sink->fileAt(2)));
  EXPECT_FALSE(QFileInfo::exists(sink->fileAt(3))) << "at most three files";
  for (size_t i = 0; i < 3; ++i) {
    const QFileInfo file(sink->fileAt(i));
    EXPECT_LE(file.size(), 200) << i;
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
  }

  // A day after the file was opened, the next line starts a new file however small the old one is.
  RollingFileSink daily(home_.path() + QStringLiteral("/Logs/daily.log"), options);
  daily.set_formatter(std::make_shared<CustomDDLogFormatter>()->spdlogFormatter());
  daily.log(messageAt(start, "one"));
  daily.log(messageAt(start + std::chrono::hours(23), "two"));
  daily.flush();
  EXPECT_FALSE(QFileInfo::exists(daily.fileAt(1)));
  daily.log(messageAt(start + std::chrono::hours(24), "three"));
  daily.flush();
  ASSERT_TRUE(QFileInfo::exists(daily.fileAt(1)));
  QFile current(daily.fileAt(0));
  ASSERT_TRUE(current.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(current.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("three")));
  // The current file starts with "three"; "one" went with the file that was rolled away.
  EXPECT_FALSE(text.contains(QStringLiteral("one")));
  EXPECT_TRUE(kLineShape.match(text).hasMatch()) << text.toStdString();
}

// The older files lie beside the current one, whatever the folder's name holds.
TEST_F(LoggingTest, OlderFilesAreNumberedBesideTheCurrentOne) {
  // ".1" goes before the last extension, or at the end when there is none; "%1" and "%2" in the
  // folder or file name are kept as literal text.
  const struct {
    const char* path;
    const char* second;
  } cases[] = {{"/Logs/test.log", "/Logs/test.1.log"},
               {"/Logs%1/test.log", "/Logs%1/test.1.log"},
               {"/Logs/a%2b.log", "/Logs/a%2b.1.log"},
               {"/Logs/plain", "/Logs/plain.1"}};
  for (const auto& c : cases) {
    RollingFileSink sink(home_.path() + QString::fromLatin1(c.path), RollingFileSink::Options());
    EXPECT_EQ(sink.fileAt(1), home_.path() + QString::fromLatin1(c.second)) << c.path;
  }
}

TEST_F(LoggingTest, ArrangementsInstallTheirLoggers) {
  // Suite 2 leaves one logger, which writes flowapp.log in the logs folder under the test home.
  LogwrightHelper::configureLoggingForSuite2();
  EXPECT_EQ(Logwright::loggerCount(), 1);
  Logwright::log(Logwright::FlagDebug, QStringLiteral("into the file"));
  Logwright::flush();
  QFile file(LogwrightHelper::logsDirectory() + QStringLiteral("/flowapp.log"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("into the file")));
  EXPECT_TRUE(QFileInfo(file).absoluteFilePath().startsWith(home_.path()));

  // The counts after each arrangement are 2, then 3, then 2 for the database arrangement, which
  // must therefore remove loggers as well as add them.
  LogwrightHelper::configureLoggingForSuite1();
  EXPECT_EQ(Logwright::loggerCount(), 2);
  LogwrightHelper::configureLoggingForSuite3();
  EXPECT_EQ(Logwright::loggerCount(), 3);
  LogwrightHelper::configCustomSQKVLoogger();
  EXPECT_EQ(Logwright::loggerCount(), 2);
  LogwrightHelper::addLogger();
  EXPECT_EQ(Logwright::loggerCount(), 4) << "adds the console and a file, removes nothing";
  // The file logger keeps four files of at most 1048576 bytes (1 MiB) each.
  EXPECT_EQ(LogwrightHelper::fileLogger()->options().maximumNumberOfLogFiles, 4u);
  EXPECT_EQ(LogwrightHelper::fileLogger()->options().maximumFileSize, 1048576u);
}

}  // namespace
