// deps: core interface_server_lib
// The whole path of one command through the server client (parameters, envelope, HTTP POST to the
// stand-in server on loopback, decipher, parse, map onto the reply model, callback on a worker)
// next to a bare libcurl POST of the same envelope bytes to the same server. Both keep their
// connection open between requests. Prints the ratio of ours to the bare round trip; goal < 1.10.
//
// Run with stderr sent elsewhere (2>/dev/null): the client's console lines go there, written on a
// queue of their own while the requests go on.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <curl/curl.h>
#include <map>
#include <memory>
#include <mutex>

#include "core/profile/UserProfile.h"
#include "core/service/HttpTransport.h"
#include "core/service/WebService.h"
#include "server/InterfaceServer.h"

namespace {

InterfaceServer* gServer = nullptr;
QByteArray gEnvelope;  // one "Home" request exactly as the client sent it

// One request through WebService, waited for on this thread.
bool homeThroughClient() {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool ok = false;
  auto finish = [&](bool success) {
    std::lock_guard lock(mutex);
    ok = success;
    finished = true;
    done.notify_one();
  };
  WebService::sharedInstance().asyncHomePageWithisNew(
      0, [&](const homeModel& model) { finish(!model.giftUrl.isEmpty()); }, [&](const kit::Error&) { finish(false); });
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return finished; });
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

void BM_WebServiceHome(benchmark::State& state) {
  for (auto _ : state) {
    if (!homeThroughClient()) {
      state.SkipWithError("request failed");
      break;
    }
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

// Both, one after the other in every iteration, so that a machine whose load changes during the
// run weighs on both alike; the counters give each one's mean and their ratio.
void BM_Interleaved(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  BarePost bare;
  double bareSeconds = 0;
  double clientSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const bool bareOk = bare.run();
    const auto t1 = Clock::now();
    const bool clientOk = homeThroughClient();
    const auto t2 = Clock::now();
    if (!bareOk || !clientOk) {
      state.SkipWithError("request failed");
      break;
    }
    bareSeconds += std::chrono::duration<double>(t1 - t0).count();
    clientSeconds += std::chrono::duration<double>(t2 - t1).count();
    if (state.iterations() % 500 == 0) gServer->control().clearRequests();
  }
  const double n = double(state.iterations());
  if (n > 0) {
    state.counters["bare_us"] = bareSeconds / n * 1e6;
    state.counters["client_us"] = clientSeconds / n * 1e6;
    state.counters["ratio"] = bareSeconds > 0 ? clientSeconds / bareSeconds : 0;
  }
}

// The common parameters of one request: the profile's token and number, and the device identifier,
// which is read from the keychain for every request.
void BM_CommonParam(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(WebService::sharedInstance().commonParam());
}

BENCHMARK(BM_CommonParam);
BENCHMARK(BM_BareCurlPost)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_WebServiceHome)->UseRealTime()->MinTime(3.0);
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

private:
  std::map<std::string, double> times_;
  double interleavedRatio_ = 0;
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
    std::printf("client round trip / bare libcurl POST = %.3f (interleaved; goal < 1.10)\n",
                reporter.interleavedRatio());
  }
  benchmark::Shutdown();
  HttpTransport::closeIdleConnections();
  server.stop();
  return 0;
}
