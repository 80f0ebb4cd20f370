// The floor of bench_webpage: a bare QWebEngineView (the engine's default profile, nothing of
// ours) that loads the page at the address, of the size and zoom the app's web view has, and
// prints "cold MS" when its first painted frame shows the page (flowbench::showsActivityPage on
// a grab of the view, looked at whenever the view's drawing widget paints, as the app's web view
// does, and every 50 ms besides). Then the view goes, and a second one loads the same page:
// "warm MS". Each counts from just before its view is made. The engine's libraries are mapped
// when the program starts, as any program linking them has them; the engine itself starts with
// the first view.
//
//   webpage_floor URL WIDTH HEIGHT ZOOM      (WIDTH x HEIGHT in pixels)
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "bench/PageFrame.h"

namespace {

// Notes a paint of any widget inside the view (the engine's drawing widget comes and goes).
class PaintSpy : public QObject {
public:
  QPointer<QWidget> view;
  bool painted = false;
  bool grabbing = false;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !grabbing && view && watched->isWidgetType() &&
        (watched == view || view->isAncestorOf(static_cast<QWidget*>(watched)))) {
      painted = true;
    }
    return false;
  }
};

// Milliseconds from the view's making to its first frame showing the page; -1 after 30 s.
double firstFrame(const QUrl& url, const QSize& pixels, double zoom, PaintSpy& spy) {
  QElapsedTimer clock;
  clock.start();
  auto* view = new QWebEngineView;
  spy.view = view;
  spy.painted = false;
  view->resize(pixels);
  view->setZoomFactor(zoom);
  view->show();
  view->load(url);
  double shownMs = -1;
  qint64 lastLook = 0;
  // As the app's wait does: the engine's events are handled as they come, and the view is looked
  // at after it painted (not for the look's own grab), else every 50 ms.
  QEventLoop loop;
  QTimer look;
  look.setInterval(1);
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (!spy.painted && clock.elapsed() - lastLook < 50) return;
    lastLook = clock.elapsed();
    spy.grabbing = true;
    const QImage frame = view->grab().toImage();
    spy.grabbing = false;
    spy.painted = false;
    if (!flowbench::showsActivityPage(frame)) return;
    shownMs = double(clock.nsecsElapsed()) / 1e6;
    const QString keep = qEnvironmentVariable("FLOW_BENCH_PNG");
    if (!keep.isEmpty()) frame.save(keep + QStringLiteral("/webpage_floor.png"));
    loop.quit();
  });
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  look.start();
  loop.exec();
  view->close();
  view->deleteLater();
  spy.view = nullptr;
  // The view's teardown and the engine's reply to it, before anything else is timed.
  QElapsedTimer rest;
  rest.start();
  while (rest.elapsed() < 1000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::usleep(2000);
  }
  return shownMs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: webpage_floor URL WIDTH HEIGHT ZOOM\n");
    return 2;
  }
  // What every program with the engine needs (the engine refuses its sandbox as root).
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  const QUrl url(QString::fromLocal8Bit(argv[1]));
  const QSize pixels(std::atoi(argv[2]), std::atoi(argv[3]));
  const double zoom = std::atof(argv[4]);
  PaintSpy spy;
  application.installEventFilter(&spy);
  for (const char* name : {"cold", "warm"}) {
    const double ms = firstFrame(url, pixels, zoom, spy);
    if (ms < 0) {
      std::printf("%s timeout\n", name);
      return 1;
    }
    std::printf("%s %.2f\n", name, ms);
    std::fflush(stdout);
  }
  return 0;
}
