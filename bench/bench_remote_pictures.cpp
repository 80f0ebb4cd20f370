// deps: kit_ui httplib::httplib
// Hostile picture sets through the image loader, one format at a time: 47 addresses of a loopback
// host, all serving the same hostile file, set at once into 47 image views at the device screen
// (375 x 667 points at scale 2) that keep what they get, as a screen full of server pictures would.
// Each set runs in a process of its own (this program again, `--hostile FILE` or
// `--hostile-unsized`), whose peak resident memory is the figure (`peak_rss_mib`, as
// `/usr/bin/time -v` gives it for that process), with the pictures shown and refused and the
// seconds until every load ended. The files are made beforehand (`--write-hostile DIR` writes them
// as DIR/FORMAT.bin), so that making them costs the set nothing. The formats:
//   png               a PNG of about 4 KB declaring 5790 x 5790 pixels at one bit each
//   gif               a GIF of a 1 x 1 frame on a logical screen of 5790 x 5790
//   animated-gif      the same screen, three frames, the first 1 x 1
//   ico               an icon whose 16-pixel entry holds a PNG of 4000 x 4000 with alpha
//   pgm               a raw PGM of 5000 x 5000 (a 25 MB body)
//   progressive-jpeg  a progressive JPEG of 5790 x 5790 (its coefficients alone take 100 MB)
//   unsized           a body of zeros without a length that does not end (40 MB are sent)
//   ordinary          a banner of 700 x 400, for comparison
// Goal: under 300 MB each.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <httplib.h>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCache.h"
#include "platform/graphics/Screen.h"
#include "platform/host/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "tests/platform/images/HostilePictures.h"

namespace {

constexpr int kPictures = 47;

const std::vector<std::string> kFormats = {"png",     "gif",     "animated-gif", "ico", "pgm", "progressive-jpeg",
                                           "unsized", "ordinary"};

// The hostile files, by format ("unsized" has none: its body is made as it is sent).
QByteArray fileOf(const std::string& format) {
  using namespace hostile;
  if (format == "png") return encoded(filled(5790, 5790, QImage::Format_Mono), "PNG");
  if (format == "gif") return gif({5790, 5790}, {QRect(0, 0, 1, 1)});
  if (format == "animated-gif")
    return gif({5790, 5790}, {QRect(0, 0, 1, 1), QRect(0, 0, 64, 64), QRect(100, 100, 64, 64)});
  if (format == "ico") return iconHolding(encoded(filled(4000, 4000, QImage::Format_ARGB32), "PNG"), 16);
  if (format == "pgm") return pgm(5000, 5000);
  if (format == "progressive-jpeg") return encoded(filled(5790, 5790), "JPEG", true);
  if (format == "ordinary") return encoded(filled(700, 400), "JPEG");
  return {};
}

bool writeFiles(const QString& folder) {
  for (const std::string& format : kFormats) {
    if (format == "unsized") continue;
    QFile file(QDir(folder).filePath(QString::fromStdString(format) + QStringLiteral(".bin")));
    if (!file.open(QIODevice::WriteOnly) || file.write(fileOf(format)) <= 0) return false;
  }
  return true;
}

// An endless body: these bytes, then zeros, without a length, up to this many in all.
const QByteArray kUnsizedStart("\x89PNG\r\n\x1A\n", 8);
constexpr qint64 kUnsizedBytes = 40LL * 1024 * 1024;

// This process's own peak (VmHWM): getrusage's figure would hold the parent's size at the fork.
double peakRssMib() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  }
  return -1;
}

// One set, in this process, of the file's bytes (none: the endless body): prints "peak_rss_mib
// shown refused seconds"; false when it could not run.
bool runSet(const QString& path) {
  kit::Screen::main().setSize(kit::Size(375, 667));
  kit::Screen::main().setScale(2);
  QByteArray bytes;
  if (!path.isEmpty()) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || (bytes = file.readAll()).isEmpty()) {
      std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
      return false;
    }
  }
  httplib::Server host;
  // Every answer sent from the one copy of the bytes, as a server sending a file would.
  host.Get(R"(/hostile/\d+)", [&bytes](const httplib::Request&, httplib::Response& response) {
    if (!bytes.isEmpty()) {
      response.set_content_provider(size_t(bytes.size()), "image/png",
                                    [&bytes](size_t offset, size_t length, httplib::DataSink& sink) {
                                      return sink.write(bytes.constData() + offset, length);
                                    });
      return;
    }
    response.set_content_provider("image/png", [](size_t offset, httplib::DataSink& sink) {
      if (qint64(offset) >= kUnsizedBytes) {
        sink.done();
        return true;
      }
      QByteArray chunk = offset == 0 ? kUnsizedStart : QByteArray();
      chunk.append(QByteArray(64 * 1024 - chunk.size(), '\0'));
      return sink.write(chunk.constData(), size_t(chunk.size()));
    });
  });
  const int port = host.bind_to_any_port("127.0.0.1");
  std::thread serving([&host] { host.listen_after_bind(); });
  const auto startBound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!host.is_running() && std::chrono::steady_clock::now() < startBound) std::this_thread::yield();
  bool ran = host.is_running();

  QTemporaryDir folder;
  int shown = 0;
  int refused = 0;
  const auto started = std::chrono::steady_clock::now();
  if (ran) {
    kit::ImageCache cache(folder.path() + QStringLiteral("/pictures"));
    kit::ImageLoader loader(cache);
    std::vector<std::shared_ptr<kit::ImageView>> views;
    int done = 0;
    for (int i = 0; i < kPictures; ++i) {
      views.push_back(std::make_shared<kit::ImageView>(kit::Rect(0, 0, 375, 375)));
      loader.setImage(views.back(), QStringLiteral("http://127.0.0.1:%1/hostile/%2").arg(port).arg(i),
                      QStringLiteral("errortips_default"), [&](const kit::ImageLoader::Result& result) {
                        ++done;
                        ++(result.image.isNull() ? refused : shown);
                      });
    }
    ran = kit::RunLoop::main().runUntil([&] { return done == kPictures; }, 600);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  host.stop();
  serving.join();
  if (!ran) return false;
  std::printf("%.1f %d %d %.2f\n", peakRssMib(), shown, refused, seconds);
  return true;
}

void BM_HostilePictureSet(benchmark::State& state) {
  const std::string& format = kFormats.at(size_t(state.range(0)));
  state.SetLabel(format);
  static QTemporaryDir folder;
  static const bool written = folder.isValid() && writeFiles(folder.path());
  if (!written) {
    state.SkipWithError("the hostile files could not be written");
    return;
  }
  const QStringList arguments =
      format == "unsized"
          ? QStringList{QStringLiteral("--hostile-unsized")}
          : QStringList{QStringLiteral("--hostile"),
                        QDir(folder.path()).filePath(QString::fromStdString(format) + QStringLiteral(".bin"))};
  double peak = 0;
  double shown = 0;
  double refused = 0;
  double seconds = 0;
  for (auto _ : state) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(700'000) || child.exitCode() != 0) {
      state.SkipWithError("the set did not run to its end");
      break;
    }
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 4) {
      state.SkipWithError("the set printed no figures");
      break;
    }
    peak = figures[0].toDouble();
    shown = figures[1].toDouble();
    refused = figures[2].toDouble();
    seconds = figures[3].toDouble();
  }
  state.counters["peak_rss_mib"] = peak;
  state.counters["shown"] = shown;
  state.counters["refused"] = refused;
  state.counters["seconds"] = seconds;
}

}  // namespace

BENCHMARK(BM_HostilePictureSet)->DenseRange(0, int(kFormats.size()) - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The application object as the app makes it (how the process keeps its memory among the rest).
  kit::Application app(argc, argv, true);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc == 3 && mode == "--hostile") return runSet(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
  if (argc == 2 && mode == "--hostile-unsized") return runSet(QString()) ? 0 : 1;
  if (argc == 3 && mode == "--write-hostile") return writeFiles(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
