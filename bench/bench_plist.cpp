// deps: kit_foundation
// The stored files: a keychain of a dozen items and a user profile, read and written as binary
// and as XML property lists (the keychain and profile files are XML; keychain values are binary).
#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include <benchmark/benchmark.h>

#include "platform/foundation/PropertyList.h"

namespace {

// Builds twelve items, each with the same service and account string and 64 bytes of data made of
// one letter ('a' for item 0 through 'l' for item 11), so the keychain carries both strings and
// binary blobs.
QVariantMap keychain() {
  QVariantList items;
  for (int i = 0; i < 12; ++i) {
    items.append(QVariantMap{{"class", "genp"},
                             {"service", QStringLiteral("com.example.item%1").arg(i)},
                             {"account", QStringLiteral("com.example.item%1").arg(i)},
                             {"accessible", "afterFirstUnlock"},
                             {"data", QByteArray(64, static_cast<char>('a' + i))}});
  }
  return {{"items", items}, {"version", 1}};
}

// Mixes the value types a profile holds: nested maps, a list of five maps, an integer, a double, a
// bool, a date and non-ASCII text, so the encoders cover each kind.
QVariantMap profile() {
  QVariantList backgrounds;
  for (int i = 0; i < 5; ++i) backgrounds.append(QVariantMap{{"url", QStringLiteral("http://bg/%1.png").arg(i)}});
  return {{"version", 4},
          {"userInfo", QVariantMap{{"mobile", "13912345678"}, {"nickName", QString::fromUtf8("小明")}, {"score", 120}}},
          {"accessToken", "tok-123"},
          {"mobiPrefix", "134,135,136,137,138,139"},
          {"installDate", QDateTime::fromSecsSinceEpoch(1433147415, Qt::UTC)},
          {"loadBg", backgrounds},
          {"expValue", 11.5},
          {"isFirstLaunch", false}};
}

// Encodes the value once before the loop, so only parsing is timed; the byte counter is iterations
// times the encoded size, giving throughput.
void read(benchmark::State& state, const QVariantMap& value, bool binary) {
  const QByteArray bytes = binary ? *kit::PropertyList::toBinary(value) : *kit::PropertyList::toXml(value);
  for (auto _ : state) benchmark::DoNotOptimize(kit::PropertyList::fromData(bytes));
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Each iteration encodes the whole map anew, and the result is kept alive so the encoding is not
// optimised away.
void write(benchmark::State& state, const QVariantMap& value, bool binary) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(binary ? kit::PropertyList::toBinary(value) : kit::PropertyList::toXml(value));
  }
}

// The value is built before read or write starts its loop, so building it is never timed.
void BM_ReadKeychainBinary(benchmark::State& state) { read(state, keychain(), true); }
void BM_ReadKeychainXml(benchmark::State& state) { read(state, keychain(), false); }
void BM_WriteKeychainBinary(benchmark::State& state) { write(state, keychain(), true); }
void BM_WriteKeychainXml(benchmark::State& state) { write(state, keychain(), false); }
void BM_ReadProfileBinary(benchmark::State& state) { read(state, profile(), true); }
void BM_WriteProfileBinary(benchmark::State& state) { write(state, profile(), true); }
BENCHMARK(BM_ReadKeychainBinary);
BENCHMARK(BM_ReadKeychainXml);
BENCHMARK(BM_WriteKeychainBinary);
BENCHMARK(BM_WriteKeychainXml);
BENCHMARK(BM_ReadProfileBinary);
BENCHMARK(BM_WriteProfileBinary);

}  // namespace

// The library's macro supplies main, which parses the benchmark flags and runs every registered
// benchmark.
BENCHMARK_MAIN();
