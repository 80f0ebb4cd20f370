// deps: core
// 10,000 log lines through the console-off set-up of a rolling file and the log database (the
// lines formatted, written and stored in batches, the database's queue drained at the end), next to
// spdlog's bare rotating file sink writing the same lines; prints lines per second of each.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <spdlog/logger.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <string>
#include <vector>

#include "bench/MedianReporter.h"
#include "core/log/CustomDDLogFormatter.h"
#include "core/log/CustomSQKVDDLogger.h"
#include "core/log/Logwright.h"
#include "core/log/RollingFileSink.h"
#include "platform/foundation/RunLoop.h"

namespace {

constexpr int kLines = 10000;

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

QString line(int i) { return QStringLiteral("request parameter: pageNo=%1 cmd=FlowList 流量包").arg(i); }

void BM_FileAndDatabase(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Logwright::removeAllLoggers();
    const QString dir = folder().filePath(QStringLiteral("set-%1").arg(round++));
    auto database = CustomSQKVDDLogger::initWithLogDirectory(dir + QStringLiteral("/SQLiteLogger"));
    RollingFileSink::Options options;
    auto file = std::make_shared<RollingFileSink>(dir + QStringLiteral("/Logs/flowapp.log"), options);
    Logwright::addLogger(file, Logwright::kLevelAll, std::make_shared<CustomDDLogFormatter>());
    Logwright::addLogger(database, Logwright::kLevelAll);
    state.ResumeTiming();
    for (int i = 0; i < kLines; ++i) Logwright::log(Logwright::FlagInfo, line(i), __FILE__, __func__, __LINE__);
    Logwright::flush();
    database->flush();  // the batches of 500 are stored by now
    state.PauseTiming();
    Logwright::removeAllLoggers();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_BareRotatingFileSink(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = folder().filePath(QStringLiteral("bare-%1.log").arg(round++)).toStdString();
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, 1024 * 1024, 4);
    spdlog::logger logger("bare", sink);
    logger.set_level(spdlog::level::trace);
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) lines.push_back(line(i).toStdString());
    state.ResumeTiming();
    for (const std::string& text : lines) logger.info(text);
    logger.flush();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

BENCHMARK(BM_FileAndDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRotatingFileSink)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  kit::RunLoop::main().setVirtualClockForTesting(true);  // no 60 s save timer fires during a run
  flowbench::MedianReporter reporter;
  if (!flowbench::runWithMedians(argc, argv, reporter)) return 1;
  const double ours = reporter.time("BM_FileAndDatabase");  // milliseconds per 10,000 lines
  const double bare = reporter.time("BM_BareRotatingFileSink");
  if (ours > 0 && bare > 0) {
    std::printf("file+database: %.0f lines/s; bare rotating file: %.0f lines/s; ratio %.2f\n", kLines / (ours / 1e3),
                kLines / (bare / 1e3), ours / bare);
  }
  benchmark::Shutdown();
  return 0;
}
