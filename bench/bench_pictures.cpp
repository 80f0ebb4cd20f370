// deps: interface_server_lib
// The stand-in server's demo pictures drawn and encoded as a first request of their name draws
// them (later requests come from its cache): a campaign banner as PNG, a package icon as PNG, a
// discount product as JPEG and a share picture as GIF (our own palette and LZW). Goal: each under
// 50 ms in a release build, so a screen's first pictures come without a visible wait.

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include "server/MediaFactory.h"
#include "server/PictureArt.h"

namespace {

// Names the cache has not seen: every iteration draws and encodes anew.
void drawAndEncode(benchmark::State& state, const char* stem, const char* extension) {
  long round = 0;
  for (auto _ : state) {
    // The same drawing under a new name each time ("banner_sign" and "banner_sign_0" differ only
    // in their words, which an unlisted name has none of); the listed name is drawn directly.
    const QString name = QStringLiteral("%1_%2.%3").arg(QLatin1String(stem)).arg(++round).arg(QLatin1String(extension));
    benchmark::DoNotOptimize(MediaFactory::imageNamed(name));
  }
}

void BM_BannerPng(benchmark::State& state) { drawAndEncode(state, "banner_x", "png"); }
void BM_PackageIconPng(benchmark::State& state) { drawAndEncode(state, "pkg", "png"); }
void BM_ProductJpeg(benchmark::State& state) { drawAndEncode(state, "agio_x", "jpg"); }
void BM_ShareGif(benchmark::State& state) { drawAndEncode(state, "share_x", "gif"); }

// A listed picture with its words, drawn without encoding.
void BM_DrawListedBanner(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PictureArt::draw(QStringLiteral("banner_sign")));
}

}  // namespace

BENCHMARK(BM_BannerPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackageIconPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShareGif)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawListedBanner)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
