// deps: kit_ui httplib::httplib
// A hostile picture set through the image loader: 47 addresses of a loopback host, each a PNG
// of about 4 KB declaring 5790 x 5790 pixels at one bit each, set at once into 47 image views at
// the device screen (375 x 667 points at scale 2) that keep what they get, as a screen full of
// server pictures would. Reports the process's peak resident memory once every load has ended
// (`peak_rss_mib`; one iteration, as the peak is the process's), with the pictures shown and
// refused. Goal: the peak stays under 300 MB (the stand-in's own pictures during a whole tour).

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <httplib.h>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCache.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"

namespace {

constexpr int kPictures = 47;

QByteArray hostilePng() {
  QImage pixels(5790, 5790, QImage::Format_Mono);
  pixels.fill(0);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  pixels.save(&buffer, "PNG");
  return bytes;
}

double peakRssMib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void BM_HostilePictureSet(benchmark::State& state) {
  kit::Screen::main().setSize(kit::Size(375, 667));
  kit::Screen::main().setScale(2);
  const std::string body = hostilePng().toStdString();
  httplib::Server host;
  host.Get(R"(/hostile/\d+\.png)",
           [&body](const httplib::Request&, httplib::Response& response) { response.set_content(body, "image/png"); });
  const int port = host.bind_to_any_port("127.0.0.1");
  std::thread serving([&host] { host.listen_after_bind(); });
  const auto startBound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!host.is_running() && std::chrono::steady_clock::now() < startBound) std::this_thread::yield();
  if (!host.is_running()) {
    state.SkipWithError("the picture host did not start within 10 s");
    host.stop();
    serving.join();
    return;
  }

  QTemporaryDir folder;
  int shown = 0;
  int refused = 0;
  for (auto _ : state) {
    kit::ImageCache cache(folder.path() + QStringLiteral("/pictures"));
    kit::ImageLoader loader(cache);
    std::vector<std::shared_ptr<kit::ImageView>> views;
    int done = 0;
    for (int i = 0; i < kPictures; ++i) {
      views.push_back(std::make_shared<kit::ImageView>(kit::Rect(0, 0, 375, 375)));
      loader.setImage(views.back(), QStringLiteral("http://127.0.0.1:%1/hostile/%2.png").arg(port).arg(i),
                      QStringLiteral("errortips_default"), [&](const kit::ImageLoader::Result& result) {
                        ++done;
                        ++(result.image.isNull() ? refused : shown);
                      });
    }
    if (!kit::RunLoop::main().runUntil([&] { return done == kPictures; }, 600)) {
      state.SkipWithError("the pictures did not all come within 600 s");
      break;
    }
  }
  state.counters["peak_rss_mib"] = peakRssMib();
  state.counters["shown"] = shown;
  state.counters["refused"] = refused;
  host.stop();
  serving.join();
}

}  // namespace

BENCHMARK(BM_HostilePictureSet)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
