// deps: kit_foundation
// What every server request pays in the platform layer: reading a typical reply as JSON, writing
// the parameter set pretty-printed, and hopping back to the main queue; also the regular
// expression test the sign-in screen runs on each phone number, and QJsonDocument on the same
// reply for comparison with our reader.
#include <QCoreApplication>
#include <QJsonDocument>
#include <QVariantList>
#include <QVariantMap>

#include <benchmark/benchmark.h>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/RunLoop.h"

namespace {

// Builds the reply once, outside any timed loop: ten list elements, each with a numeric-string id,
// a Chinese name, a price, a flow value and a timestamp, wrapped in the usual respCode/respDesc
// envelope with paging data, then written as JSON text by our writer.
QByteArray typicalReply() {
  QVariantList elements;
  for (int i = 0; i < 10; ++i) {
    elements.append(QVariantMap{{"id", QString::number(1000 + i)},
                                {"name", QString::fromUtf8("流量包 %1 元").arg(i)},
                                {"price", 5.5 + i},
                                {"flowValue", 100 * i},
                                {"createTime", "2016-03-05 07:08:09"}});
  }
  const QVariantMap reply{
      {"respCode", 0},
      {"respDesc", QString::fromUtf8("成功")},
      {"msgCount", 3},
      {"respScore", 0},
      {"data", QVariantMap{{"elements", elements}, {"pageNo", 1}, {"totalPages", 4}, {"totalCount", 37}}}};
  return *kit::json::write(reply);
}

// Times only our reader on the prepared text. Bytes processed are the reply length per iteration,
// so the reported throughput can be set directly beside the QJsonDocument run below.
void BM_JsonParseReply(benchmark::State& state) {
  const QByteArray text = typicalReply();
  for (auto _ : state) {
    benchmark::DoNotOptimize(kit::json::parse(text));
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_JsonParseReply);

// The document is turned into a QVariant tree as well, so both parsers end with the same kind of
// result and the comparison counts that conversion too.
void BM_QJsonDocumentParseReply(benchmark::State& state) {
  const QByteArray text = typicalReply();
  for (auto _ : state) {
    benchmark::DoNotOptimize(QJsonDocument::fromJson(text).toVariant());
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_QJsonDocumentParseReply);

// Fourteen fields of mixed ints and strings, like the common request parameters. No byte count is
// set here, so this run reports time per write only.
void BM_JsonWriteParametersPretty(benchmark::State& state) {
  const QVariantMap parameters{{"appVersion", 410},
                               {"osVersion", "12"},
                               {"clientType", 4},
                               {"phoneModel", "PC"},
                               {"accessToken", "000000000"},
                               {"pageNo", 1},
                               {"pageSize", 10},
                               {"mobile", "13912345678"},
                               {"ismi", ""},
                               {"imei", "0123456789ABCDEF0123456789ABCDEF"},
                               {"deviceId", "0123456789ABCDEF0123456789ABCDEF"},
                               {"channelCode", 0},
                               {"networkType", 1},
                               {"cmd", "Home"}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(kit::json::write(parameters, kit::json::Style::Pretty));
  }
}
BENCHMARK(BM_JsonWriteParametersPretty);

// The virtual clock is switched on before the loop. Each iteration posts 100 blocks and then
// drains them all with runUntilIdle, so no block outlives the iteration that captured counter by
// reference.
void BM_MainQueuePostAndDrain(benchmark::State& state) {
  kit::RunLoop::main().setVirtualClockForTesting(true);
  int counter = 0;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      kit::mainQueue().async([&counter] { ++counter; });
    }
    kit::RunLoop::main().runUntilIdle();
  }
  benchmark::DoNotOptimize(counter);
  // Items are the posted blocks, so the rate reads as blocks per second rather than drains.
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_MainQueuePostAndDrain);

// The pattern needs one or more leading 1s followed by ten digits; "13912345678" matches as a
// single 1 and then ten more digits, eleven in all.
void BM_RegexMobileNumber(benchmark::State& state) {
  for (auto _ : state) {
    // Built on every call, as the callers do.
    const kit::Regex regex(QStringLiteral("^[1]+\\d{10}"));
    benchmark::DoNotOptimize(regex.fullMatch(QStringLiteral("13912345678")));
  }
}
BENCHMARK(BM_RegexMobileNumber);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // The default console reporter is used, and no ratio line is printed for this file.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
