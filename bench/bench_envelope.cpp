// deps: core_protocol
// The cost of one request envelope and one reply for a 1 KB parameter set, next to the bare
// OpenSSL work the same exchange cannot avoid (AES-128-ECB of the same bytes, the two MD5 runs of
// the request and the one of the reply key). Prints the ratio of ours to that floor; goal < 1.5.
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <openssl/evp.h>
#include <string>
#include <vector>

#include "core/config/Settings.h"
#include "core/crypto/EnvelopeCipher.h"
#include "core/crypto/ServerEnvelope.h"

namespace {

const Settings& benchSettings() {
  static const Settings settings = [] {
    QString error;
    auto loaded = Settings::fromFile(QStringLiteral(FLOW_SOURCE_DIR "/config/app.json"), &error);
    if (!loaded) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      std::abort();
    }
    return *loaded;
  }();
  return settings;
}

const QByteArray kToken = "3fa85f64e5b94c2a9e1d7b6a5c4d3e2f1a0b9c8d";

// A parameter set shaped like the app's (common parameters, command word, caller's values),
// pretty-printed, grown to about 1 KB.
QByteArray parameterSet() {
  QJsonObject params{{"appVersion", 410},
                     {"osVersion", "12"},
                     {"clientType", 4},
                     {"phoneModel", "Linux"},
                     {"accessToken", QString(kToken)},
                     {"pageNo", 1},
                     {"pageSize", 10},
                     {"mobile", "13800138000"},
                     {"ismi", ""},
                     {"imei", "6F9619FF8B86D011B42D00C04FC964FF"},
                     {"deviceId", "6F9619FF8B86D011B42D00C04FC964FF"},
                     {"channelCode", 0},
                     {"networkType", 1},
                     {"cmd", "FlowPackageList"}};
  for (int i = 0; QJsonDocument(params).toJson().size() < 1024; ++i) {
    params.insert(QStringLiteral("field%1").arg(i), QStringLiteral("流量 value %1").arg(i));
  }
  return QJsonDocument(params).toJson(QJsonDocument::Indented);
}

const QByteArray& body() {
  static const QByteArray value = parameterSet();
  return value;
}

const QByteArray& sealedReply() {
  static const QByteArray value = sealReplyEnvelope(body(), kToken, benchSettings());
  return value;
}

void BM_OurEnvelopeExchange(benchmark::State& state) {
  const Settings& settings = benchSettings();
  const QByteArray& reply = sealedReply();
  for (auto _ : state) {
    auto envelope = encryptRequestEnvelope(kToken, body(), settings);
    auto plain = decryptReplyText(kToken, reply, settings.envelope());
    benchmark::DoNotOptimize(envelope);
    benchmark::DoNotOptimize(plain);
  }
  state.SetBytesProcessed(state.iterations() * body().size() * 2);
}

// --- The floor: the same cryptographic work with the bare library, contexts reused.

struct CipherCtx {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cipher{EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
  const EVP_CIPHER* aes = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
  const EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
};

void floorMd5(CipherCtx& c, const QByteArray& data, unsigned char* out) {
  unsigned int length = 0;
  EVP_DigestInit_ex2(c.digest.get(), c.md5, nullptr);
  EVP_DigestUpdate(c.digest.get(), data.constData(), static_cast<size_t>(data.size()));
  EVP_DigestFinal_ex(c.digest.get(), out, &length);
}

int floorAes(CipherCtx& c, bool encrypt, const unsigned char* key, const QByteArray& in, unsigned char* out) {
  int written = 0;
  int tail = 0;
  EVP_CipherInit_ex2(c.cipher.get(), c.aes, key, nullptr, encrypt ? 1 : 0, nullptr);
  EVP_CIPHER_CTX_set_padding(c.cipher.get(), encrypt ? 1 : 0);
  EVP_CipherUpdate(c.cipher.get(), out, &written, reinterpret_cast<const unsigned char*>(in.constData()),
                   static_cast<int>(in.size()));
  EVP_CipherFinal_ex(c.cipher.get(), out + written, &tail);
  return written + tail;
}

void BM_OpenSslFloor(benchmark::State& state) {
  const Settings::EnvelopeKeys& keys = benchSettings().envelope();
  CipherCtx c;
  const QByteArray headerText = envelopeHeaderText(4, 410, 7, kToken);
  const QByteArray requestKeyInput = keys.salt + kToken + "400410";
  const QByteArray replyKeyInput = kToken + keys.salt;
  // Same sizes as the real H + B + L and the real reply ciphertext.
  const auto envelope = composeRequestEnvelope(kToken, body(), 7, 410, benchSettings());
  const QByteArray signedPart(envelope->text.size() - 32, 'A');
  const QByteArray replyCipher = QByteArray::fromBase64(sealedReply()).chopped(1);
  QByteArray out(body().size() + 64, Qt::Uninitialized);
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  unsigned char digest[16];
  const auto* key = reinterpret_cast<const unsigned char*>("0123456789ABCDEF");
  for (auto _ : state) {
    floorMd5(c, requestKeyInput, digest);
    benchmark::DoNotOptimize(floorAes(c, true, key, headerText, o));
    benchmark::DoNotOptimize(floorAes(c, true, digest, body(), o));
    floorMd5(c, signedPart, digest);
    floorMd5(c, replyKeyInput, digest);
    benchmark::DoNotOptimize(floorAes(c, false, digest, replyCipher, o));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * body().size() * 2);
}

BENCHMARK(BM_OurEnvelopeExchange);
BENCHMARK(BM_OpenSslFloor);

// Console output plus a record of each benchmark's median time (plain time without repetitions),
// for the ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        continue;
      }
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
      } else if (run.run_type == Run::RT_Iteration) {
        plain_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  [[nodiscard]] double time(const std::string& name) const {
    if (const auto it = medians_.find(name); it != medians_.end()) {
      return it->second;
    }
    const auto it = plain_.find(name);
    return it == plain_.end() ? 0.0 : it->second;
  }

private:
  std::map<std::string, double> medians_;
  std::map<std::string, double> plain_;
};

}  // namespace

int main(int argc, char** argv) {
  // By default the two are run interleaved several times and compared by their medians, so that
  // a busy machine slows both alike; any flag given on the command line replaces these.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=7";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  if (argc == 1) {
    args.insert(args.end(), {repetitions.data(), interleave.data(), aggregates.data()});
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
    return 1;
  }
  std::printf("parameter set: %lld bytes of JSON; reply: %lld bytes of Base64\n", static_cast<long long>(body().size()),
              static_cast<long long>(sealedReply().size()));
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ours = reporter.time("BM_OurEnvelopeExchange");
  const double floor = reporter.time("BM_OpenSslFloor");
  if (ours > 0 && floor > 0) {
    std::printf("envelope exchange / OpenSSL floor = %.2f (goal < 1.5)\n", ours / floor);
  }
  benchmark::Shutdown();
  return 0;
}
