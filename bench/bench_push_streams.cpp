// deps: core interface_server_lib
// The stand-in server under open push streams: one "Home" command through the server client (from
// the call until its callback runs on the request queue) while 0, 8, 16 and 64 push streams stay
// open on the same server, each on a channel of its own. The streams must not take the workers that
// answer commands: the time with 64 open should stay close to the time with none (goal: the
// ratio printed at the end under 1.5).
//
// Run with stderr sent elsewhere (2>/dev/null): the client's console lines go there.
#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/config/Settings.h"
#include "core/profile/UserProfile.h"
#include "core/service/HttpTransport.h"
#include "core/service/WebService.h"
#include "platform/foundation/Json.h"
#include "server/InterfaceServer.h"

namespace {

using Clock = std::chrono::steady_clock;

InterfaceServer* gServer = nullptr;

// One open push stream, read on a thread of its own until the server ends it.
class Stream {
public:
  Stream(int port, const QString& channel, const QString& token) : channel_(channel), client_("127.0.0.1", port) {
    client_.set_read_timeout(600, 0);
    const httplib::Headers headers{{"Authorization", ("Bearer " + token).toStdString()}};
    const std::string path = "/push/stream?channel=" + channel.toStdString();
    thread_ = std::thread([this, headers, path] {
      client_.Get(path, headers, [this](const char*, size_t) {
        {
          std::lock_guard lock(mutex_);
          open_ = true;
        }
        opened_.notify_all();
        return true;
      });
      std::lock_guard lock(mutex_);
      ended_ = true;
      opened_.notify_all();
    });
  }
  ~Stream() {
    gServer->dropPushStreams(channel_);
    if (thread_.joinable()) thread_.join();
  }
  bool waitUntilOpen() {
    std::unique_lock lock(mutex_);
    return opened_.wait_for(lock, std::chrono::seconds(20), [this] { return open_ || ended_; }) && open_;
  }

private:
  QString channel_;
  httplib::Client client_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  bool ended_ = false;
};

std::vector<std::unique_ptr<Stream>> gStreams;

// Opens or ends streams until `count` are open.
bool keepStreamsOpen(size_t count) {
  while (gStreams.size() > count) gStreams.pop_back();
  httplib::Client http("127.0.0.1", gServer->port());
  const QString key = gServer->settings().platformKey(QStringLiteral("pushApiKey"));
  while (gStreams.size() < count) {
    const QString device = QStringLiteral("%1").arg(gStreams.size() + 1, 64, 16, QLatin1Char('0'));
    const QByteArray body =
        kit::json::write(QVariantMap{{QStringLiteral("apiKey"), key}, {QStringLiteral("deviceToken"), device}})
            .value_or("{}");
    const auto bound = http.Post("/push/bind", body.toStdString(), "application/json");
    if (!bound || bound->status != 200) return false;
    const QVariantMap reply = kit::json::parse(QByteArray::fromStdString(bound->body)).toMap();
    gStreams.push_back(std::make_unique<Stream>(gServer->port(), reply.value(QStringLiteral("channelId")).toString(),
                                                reply.value(QStringLiteral("streamToken")).toString()));
    if (!gStreams.back()->waitUntilOpen()) return false;
  }
  return gServer->pushStreams() == int(count);
}

// One "Home" through the client; false when it failed. Its end is when the callback runs.
bool home(Clock::time_point* ended) {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool ok = false;
  auto finish = [&](bool success) {
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(mutex);
    *ended = now;
    ok = success;
    finished = true;
    done.notify_one();
  };
  WebService::sharedInstance().asyncHomePageWithisNew(
      0, [&](const homeModel& model) { finish(!model.giftUrl.isEmpty()); }, [&](const kit::Error&) { finish(false); });
  std::unique_lock lock(mutex);
  // Far longer than any answer takes; a server whose workers all hold streams never answers.
  if (!done.wait_for(lock, std::chrono::seconds(30), [&] { return finished; })) return false;
  return ok;
}

void BM_HomeWithOpenStreams(benchmark::State& state) {
  if (!keepStreamsOpen(size_t(state.range(0)))) {
    state.SkipWithError("the streams did not open");
    return;
  }
  for (auto _ : state) {
    Clock::time_point ended;
    const auto started = Clock::now();
    if (!home(&ended)) {
      state.SkipWithError("Home was not answered");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(ended - started).count());
  }
  state.counters["streams"] = double(gServer->pushStreams());
}
BENCHMARK(BM_HomeWithOpenStreams)->Arg(0)->Arg(8)->Arg(16)->Arg(64)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Keeps the median of each argument's runs (or its single run's time).
class StreamsReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string key = run.run_name.args;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[key] = run.GetAdjustedRealTime();
      } else if (run.run_type == Run::RT_Iteration && !medians_.count(key)) {
        medians_[key] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  [[nodiscard]] double time(const std::string& streams) const {
    const auto found = medians_.find(streams);
    return found == medians_.end() ? 0.0 : found->second;
  }

private:
  std::map<std::string, double> medians_;
};

bool signIn(InterfaceServer& server) {
  WebService& ws = WebService::sharedInstance();
  std::mutex mutex;
  std::condition_variable done;
  int step = 0;
  auto next = [&] {
    std::lock_guard lock(mutex);
    ++step;
    done.notify_one();
  };
  const QString mobile = QStringLiteral("13800138000");
  ws.asyncGetVcode(
      mobile, 1, [&](const QVariant&) { next(); }, [&](const kit::Error&) { next(); });
  {
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return step == 1; });
  }
  UserProfile::sharedInstance().setMobile(mobile);
  ws.asyncLoginWithvcode(
      server.lastSmsCode(mobile).value_or(QString()), QString(), [&](const LoginResponse&) { next(); },
      [&](const kit::Error&) { next(); });
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return step == 2; });
  return UserProfile::sharedInstance().accessToken().has_value();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  InterfaceServer server(InterfaceServer::Options{});
  QString error;
  if (!server.start(&error)) {
    std::fprintf(stderr, "cannot start the stand-in server: %s\n", qPrintable(error));
    return 1;
  }
  gServer = &server;
  WebService::sharedInstance().setServerAddress(server.baseUrl());
  if (!signIn(server)) {
    std::fprintf(stderr, "sign-in failed\n");
    return 1;
  }

  // Five repetitions of each, reported as their aggregates, unless the command line says otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  if (argc == 1) args.insert(args.end(), {repetitions.data(), aggregates.data()});
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  StreamsReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double none = reporter.time("0");
  const double many = reporter.time("64");
  if (none > 0 && many > 0) {
    std::printf("Home with 64 open streams / with none = %.3f (medians; goal < 1.5)\n", many / none);
  }
  gStreams.clear();
  HttpTransport::closeIdleConnections();
  server.stop();
  return 0;
}
