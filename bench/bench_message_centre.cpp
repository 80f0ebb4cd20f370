// deps: shell flow_base flow_ui kit_ui
// One scroll step of the message centre holding 1,000 messages, at the device screen (375 x 667
// points at scale 2): the real screen on a navigation controller in a window, filled page by page
// (100 pages of 10, half single and half group messages, a third of the group ones read on this
// phone and a few deleted), each row filled by the message row (which reads the saved read list
// every time it is filled) and drawn with its icon, texts and dashed line. Each step scrolls the
// table by about one flick's step, fills the rows that come into view and draws the window.
// Goal: under 4 ms a frame.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

#include "core/model/AccountModels.h"
#include "core/service/WebService.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Screen.h"
#include "platform/host/Driver.h"
#include "platform/ui/LayerRenderer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/MessageStatus.h"
#include "shell/Message_ViewController.h"
#include "ui/ProDragTableView.h"

namespace {

constexpr double kWidth = 375;
constexpr double kHeight = 667;
constexpr double kScale = 2;
constexpr int kPages = 100;
constexpr int kPageSize = 10;

MessageListModel page(int number) {
  MessageListModel model;
  model.pageNo = number;
  model.pageSize = kPageSize;
  model.totalPages = kPages;
  model.totalCount = kPages * kPageSize;
  for (int i = 0; i < kPageSize; ++i) {
    const int n = (number - 1) * kPageSize + i;
    MessageListElements m;
    m.id = 100000 + n;
    m.msgType = 1;
    m.redirectType = 1 + n % 9;
    m.sendType = n % 2 == 0 ? 1 : 2;
    m.status = n % 3 == 0 ? 1 : 0;
    m.title = QStringLiteral("流量活动通知第%1期:订购流量包送智慧豆").arg(n);
    m.content = QStringLiteral("活动期间订购任意流量包即送智慧豆,邀请好友还可再得%1智慧豆。").arg(n % 50 + 10);
    m.createTime = QStringLiteral("2026-03-%1 10:20:30").arg(n % 28 + 1, 2, 10, QLatin1Char('0'));
    model.elements.push_back(m);
  }
  return model;
}

// A bitmap of the device screen, reused by every frame the way a window's backing store is.
class Frame {
public:
  Frame() : pixels_(int(kWidth * kScale), int(kHeight * kScale), QImage::Format_ARGB32_Premultiplied) {}
  void draw(kit::View& root) {
    kit::LayerRenderer::prepare(root);
    pixels_.fill(Qt::white);
    QPainter painter(&pixels_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(kScale, kScale);
    kit::LayerRenderer::render(*root.layer(), painter, kit::RunLoop::main().now());
  }
  [[nodiscard]] const QImage& pixels() const { return pixels_; }

private:
  QImage pixels_;
};

void BM_ScrollMessageCentre1000Messages(benchmark::State& state) {
  kit::UserDefaults::resetForTesting();
  // The phone's own lists: every sixth message read here (the group ones of them count), a few deleted.
  QStringList read;
  QStringList deleted;
  for (int n = 1; n < kPages * kPageSize; n += 6) read << QString::number(100000 + n);
  for (int n = 7; n < kPages * kPageSize; n += 200) deleted << QString::number(100000 + n);
  MessageStatus::saveList(MessageStatus::kReadArrayKey, read);
  MessageStatus::saveList(MessageStatus::kDeleteArrayKey, deleted);

  kit::testing::Driver driver(kit::Size(kWidth, kHeight), kScale);
  auto centre = std::make_shared<Message_ViewController>();
  driver.setRootViewController(kit::NavigationController::make(centre));
  // No server answers here: the screen's own first request fails before the pages come.
  kit::RunLoop::main().runUntil([&] { return !centre->isload(); }, 20);
  centre->firstPageArrived(page(1));
  for (int p = 2; p <= kPages; ++p) centre->nextPageArrived(page(p));
  driver.advance(1);  // the toasts and the inserted rows' fades end
  driver.settle();

  const auto& table = centre->tableView();
  Frame frame;
  frame.draw(driver.window());
  const double maxOffset = table->maximumContentOffset().y;
  double offset = 0;
  for (auto _ : state) {
    offset += 23;  // about one finger flick's step per frame
    if (offset > maxOffset) offset = 0;
    table->setContentOffset(kit::Point(0, offset));
    frame.draw(driver.window());
    benchmark::DoNotOptimize(frame.pixels().constBits());
  }
  state.counters["rows"] = double(table->numberOfRows(0));
  state.counters["visible_cells"] = double(table->visibleCells().size());
  state.counters["unread_groups"] = double(centre->WeiDuMsgCount());
  if (!qEnvironmentVariableIsEmpty("FLOW_BENCH_PNG")) {
    frame.pixels().save(qEnvironmentVariable("FLOW_BENCH_PNG") + QStringLiteral("/message_centre.png"));
  }
}
BENCHMARK(BM_ScrollMessageCentre1000Messages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The user defaults live in the app home: a private one for the run.
  QTemporaryDir home;
  qputenv("FLOWAPP_HOME", home.path().toUtf8());
  if (qEnvironmentVariableIsEmpty("FLOW_SOURCE_DIR")) qputenv("FLOW_SOURCE_DIR", FLOW_SOURCE_DIR);
  if (qEnvironmentVariableIsEmpty("FLOWAPP_CONFIG")) qputenv("FLOWAPP_CONFIG", FLOW_SOURCE_DIR "/config/app.json");
  QApplication app(argc, argv);
  // A closed port: the screen's own request fails at once.
  WebService::sharedInstance().setServerAddress(QStringLiteral("http://127.0.0.1:9"));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
