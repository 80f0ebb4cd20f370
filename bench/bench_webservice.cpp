// deps: core interface_server_lib CURL::libcurl
// The whole path of one command through the server client (parameters, envelope, HTTP POST to the
// stand-in server on loopback, decipher, parse, map onto the reply model, callback on a worker)
// next to a bare libcurl POST of the same envelope bytes to the same server. Both keep their
// connection open between requests (and both lose it when the server closes it after a few).
// A command is timed from the call until its callback runs on the request queue; the bare POST
// until curl_easy_perform returns with the reply. Prints the ratio of ours to the bare round trip;
// goal < 1.10.
//
// Run with stderr sent elsewhere (2>/dev/null): the client's console lines go there, written by a
// thread of their own while the requests go on.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <curl/curl.h>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <vector>

#include "core/profile/UserProfile.h"
#include "core/service/HttpTransport.h"
#include "core/service/WebService.h"
#include "server/InterfaceServer.h"

namespace {

InterfaceServer* gServer = nullptr;
QByteArray gEnvelope;  // one "Home" request exactly as the client sent it

using Clock = std::chrono::steady_clock;

// One "Home" request through WebService. The command ends when its callback runs on the request
// queue (the client's contract); that moment goes to *ended. *resumed is when this thread, waiting
// for it, runs again.
bool homeThroughClient(Clock::time_point* ended = nullptr, Clock::time_point* resumed = nullptr) {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool ok = false;
  Clock::time_point end;
  auto finish = [&](bool success) {
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(mutex);
    end = now;
    ok = success;
    finished = true;
    done.notify_one();
  };
  WebService::sharedInstance().asyncHomePageWithisNew(
      0, [&](const homeModel& model) { finish(!model.giftUrl.isEmpty()); }, [&](const kit::Error&) { finish(false); });
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return finished; });
  if (ended) *ended = end;
  if (resumed) *resumed = Clock::now();
  return ok;
}

size_t appendTo(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// A bare libcurl POST of the captured envelope on one easy handle that keeps its connection.
class BarePost {
public:
  BarePost() : curl_(curl_easy_init()) {
    url_ = WebService::sharedInstance().spiUrl().toStdString();
    headers_ = curl_slist_append(nullptr, "Content-Type: text/xml");
    headers_ = curl_slist_append(headers_, "Expect:");
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, gEnvelope.constData());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(gEnvelope.size()));
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &appendTo);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply_);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  }
  ~BarePost() {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(curl_);
  }
  bool run() {
    reply_.clear();
    const bool ok = curl_easy_perform(curl_) == CURLE_OK && !reply_.empty();
    benchmark::DoNotOptimize(reply_.data());
    return ok;
  }

private:
  CURL* curl_;
  curl_slist* headers_ = nullptr;
  std::string url_;
  std::string reply_;
};

// Timed from the call to the callback (manual time).
void BM_WebServiceHome(benchmark::State& state) {
  for (auto _ : state) {
    Clock::time_point ended;
    const auto started = Clock::now();
    if (!homeThroughClient(&ended)) {
      state.SkipWithError("request failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(ended - started).count());
    if (state.iterations() % 500 == 0) gServer->control().clearRequests();
  }
}

void BM_BareCurlPost(benchmark::State& state) {
  BarePost bare;
  for (auto _ : state) {
    if (!bare.run()) {
      state.SkipWithError("bare POST failed");
      break;
    }
    if (state.iterations() % 500 == 0) gServer->control().clearRequests();
  }
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

double mean(const std::vector<double>& values) {
  return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

// Both, one after the other in every iteration, taking turns at going first, so that a machine
// whose load changes during the run, and whatever one leaves behind for the next, weigh on both
// alike. The counters give each one's median and mean; "ratio" is the ratio of the medians, which
// the other builds of a busy machine disturb least. "resumed_us" is the client's time until the
// waiting thread runs again, one thread wake-up after the callback.
void BM_Interleaved(benchmark::State& state) {
  BarePost bare;
  std::vector<double> bareUs, clientUs, resumedUs;
  bool clientFirst = false;
  auto seconds = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
  };
  auto runBare = [&] {
    const auto t0 = Clock::now();
    const bool ok = bare.run();
    bareUs.push_back(seconds(t0, Clock::now()));
    return ok;
  };
  auto runClient = [&] {
    Clock::time_point ended, resumed;
    const auto t0 = Clock::now();
    const bool ok = homeThroughClient(&ended, &resumed);
    clientUs.push_back(seconds(t0, ended));
    resumedUs.push_back(seconds(t0, resumed));
    return ok;
  };
  for (auto _ : state) {
    const bool ok = clientFirst ? (runClient() && runBare()) : (runBare() && runClient());
    if (!ok) {
      state.SkipWithError("request failed");
      break;
    }
    clientFirst = !clientFirst;
    if (state.iterations() % 500 == 0) gServer->control().clearRequests();
  }
  if (!bareUs.empty() && bareUs.size() == clientUs.size()) {
    state.counters["bare_us"] = median(bareUs);
    state.counters["client_us"] = median(clientUs);
    state.counters["resumed_us"] = median(resumedUs);
    state.counters["ratio"] = median(clientUs) / median(bareUs);
    state.counters["ratio_mean"] = mean(clientUs) / mean(bareUs);
  }
}

// The common parameters of one request: the profile's token and number, and the device identifier,
// which is read from the keychain for every request.
void BM_CommonParam(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(WebService::sharedInstance().commonParam());
}

BENCHMARK(BM_CommonParam);
BENCHMARK(BM_BareCurlPost)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_WebServiceHome)->UseManualTime()->MinTime(3.0);
BENCHMARK(BM_Interleaved)->UseRealTime()->MinTime(6.0);

// Keeps each benchmark's time per iteration so that the ratio can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions, the mean stands for the benchmark; the other aggregates are skipped.
      if (run.error_occurred || !(run.aggregate_name.empty() || run.aggregate_name == "mean")) continue;
      const std::string name = run.run_name.function_name;
      times_[name] = run.GetAdjustedRealTime();
      if (auto it = run.counters.find("ratio"); it != run.counters.end()) interleavedRatio_ = it->second.value;
      if (auto it = run.counters.find("ratio_mean"); it != run.counters.end()) interleavedMeanRatio_ = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  [[nodiscard]] double time(const std::string& prefix) const {
    for (const auto& [name, value] : times_) {
      if (name.rfind(prefix, 0) == 0) return value;
    }
    return 0;
  }

  [[nodiscard]] double interleavedRatio() const { return interleavedRatio_; }
  [[nodiscard]] double interleavedMeanRatio() const { return interleavedMeanRatio_; }

private:
  std::map<std::string, double> times_;
  double interleavedRatio_ = 0;
  double interleavedMeanRatio_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("FLOWAPP_HOME", home.path().toUtf8());
  if (qEnvironmentVariableIsEmpty("FLOWAPP_CONFIG")) qputenv("FLOWAPP_CONFIG", FLOW_SOURCE_DIR "/config/app.json");
  QCoreApplication app(argc, argv);

  InterfaceServer::Options options;
  // The request log gives the envelope the bare POST sends.
  options.testControl = true;
  InterfaceServer server(options);
  QString error;
  if (!server.start(&error)) {
    std::fprintf(stderr, "cannot start the stand-in server: %s\n", qPrintable(error));
    return 1;
  }
  gServer = &server;
  WebService::sharedInstance().setServerAddress(server.baseUrl());

  // Sign in, so that "Home" runs as it does in the app, and keep one request's envelope.
  WebService& ws = WebService::sharedInstance();
  {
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
  }
  if (!UserProfile::sharedInstance().accessToken() || !homeThroughClient()) {
    std::fprintf(stderr, "sign-in or the first request failed\n");
    return 1;
  }
  gEnvelope = server.control().requests(QStringLiteral("Home")).back().rawBody;
  // Measured as the server runs without test control.
  server.control().setRecording(false);

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double bare = reporter.time("BM_BareCurlPost");
  const double ours = reporter.time("BM_WebServiceHome");
  if (bare > 0 && ours > 0) {
    std::printf("client round trip / bare libcurl POST = %.3f (separate runs)\n", ours / bare);
  }
  if (reporter.interleavedRatio() > 0) {
    std::printf("client round trip / bare libcurl POST = %.3f (interleaved, medians; goal < 1.10)\n",
                reporter.interleavedRatio());
    std::printf("client round trip / bare libcurl POST = %.3f (interleaved, means)\n", reporter.interleavedMeanRatio());
  }
  benchmark::Shutdown();
  HttpTransport::closeIdleConnections();
  server.stop();
  return 0;
}
