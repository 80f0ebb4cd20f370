// deps: core
// 10,000 REPLACEs of a small record through the key-value store (one serial queue, prepared
// statements, JSON written per put) next to the same statement on bare sqlite3 with the same
// file settings; prints the ratio (goal under 1.2).
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QVariantMap>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "bench/MedianReporter.h"
#include "core/storage/SQKVHelper.h"
#include "platform/foundation/Json.h"

namespace {

// Each iteration of both benchmarks writes this many rows, and the items-processed count is scaled
// by it, so the rate is per row.
constexpr int kPuts = 10000;
// Every row gets the same creation time, and both benchmarks bind this same text.
const QString kTime = QStringLiteral("2016-05-31 12:00:00");

// The line field cycles every 400 records, so record 801 has line "1".
QVariantMap record(int i) {
  return QVariantMap{{QStringLiteral("message"), QStringLiteral("order %1 placed").arg(i)},
                     {QStringLiteral("flag"), QStringLiteral("4")},
                     {QStringLiteral("line"), QString::number(i % 400)}};
}

// One temporary folder serves both benchmarks and lasts for the whole process; every round writes
// its own file inside it.
QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// Each round opens a fresh file, store-0, store-1 and so on, so every REPLACE inserts into an
// empty table rather than overwriting the rows of an earlier round. Opening, creating the table
// and closing are paused, so only the puts are timed.
void BM_StoreReplace(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString path = folder().filePath(QStringLiteral("store-%1.sqlite").arg(round++));
    auto store = SQKVHelper::makeWithPath(path);
    store->createTableWithName(QStringLiteral("logs"));
    state.ResumeTiming();
    // The key is the decimal index, so all ids within a round are distinct.
    for (int i = 0; i < kPuts; ++i) store->putObject(record(i), QString::number(i), kTime, QStringLiteral("logs"));
    state.PauseTiming();
    store->close();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPuts);
}

void BM_BareSqliteReplace(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = folder().filePath(QStringLiteral("bare-%1.sqlite").arg(round++)).toStdString();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // WAL with synchronous=NORMAL avoids a full sync on each commit; these are the same settings
    // the store's file uses.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE IF NOT EXISTS \"logs\" ( id TEXT NOT NULL, json TEXT NOT NULL, createdTime TEXT NOT "
                 "NULL, PRIMARY KEY(id)) ",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "REPLACE INTO \"logs\" (id, json, createdTime) values (?, ?, ?)", -1, &statement, nullptr);
    const QByteArray time = kTime.toUtf8();
    state.ResumeTiming();
    for (int i = 0; i < kPuts; ++i) {
      // The same JSON text the store writes, made the same way.
      const QByteArray json = *kit::json::write(record(i));
      const QByteArray id = QByteArray::number(i);
      sqlite3_reset(statement);
      // SQLITE_TRANSIENT makes sqlite copy the bytes, so the per-row id and json arrays may be
      // freed after the step.
      sqlite3_bind_text(statement, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(statement, 2, json.constData(), int(json.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(statement, 3, time.constData(), int(time.size()), SQLITE_TRANSIENT);
      sqlite3_step(statement);
    }
    state.PauseTiming();
    sqlite3_finalize(statement);
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPuts);
}

BENCHMARK(BM_StoreReplace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqliteReplace)->Unit(benchmark::kMillisecond);

}  // namespace

// Compares the median times; for example 120 ms against 100 ms prints 1.20. A false result from
// runWithMedians ends the run with exit code 1.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  flowbench::MedianReporter reporter;
  if (!flowbench::runWithMedians(argc, argv, reporter)) return 1;
  const double ours = reporter.time("BM_StoreReplace");
  const double bare = reporter.time("BM_BareSqliteReplace");
  if (ours > 0 && bare > 0) std::printf("store REPLACE / bare sqlite3 REPLACE = %.2f (goal < 1.2)\n", ours / bare);
  benchmark::Shutdown();
  return 0;
}
