// The platform's camera capture: the picture-file source on the run loop's clock, the session
// that feeds its preview and metadata outputs, and the output's queue, which must never be
// waited for by the main thread.
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/services/CameraCapture.h"
#include "platform/services/CaptureDeviceInput.h"
#include "platform/services/CaptureMetadataOutput.h"
#include "platform/services/CaptureVideoPreviewLayer.h"
#include "platform/services/CodeReader.h"
#include "platform/services/ImageFileFrameSource.h"
#include "platform/services/MediaLibrary.h"
#include "tests/earn/qr_support.h"

namespace {

using kit::CameraCapture;
using kit::CaptureDevice;
using kit::CaptureDeviceInput;
using kit::CaptureMetadataOutput;
using kit::ImageFileFrameSource;
using kit::MetadataObject;

// Records what its output tells it, and on which thread.
class Recorder : public kit::CaptureMetadataOutputObjectsDelegate {
public:
  std::function<void(const QString&)> onCode;

  void captureOutput(CaptureMetadataOutput& output, const std::vector<MetadataObject>& objects) override {
    {
      std::lock_guard lock(mu_);
      for (const auto& o : objects) texts_ << o.stringValue;
      onMain_ = onMain_ || kit::isMainThread();
      ++calls_;
    }
    if (onCode && !objects.empty()) onCode(objects.front().stringValue);
  }
  QStringList texts() const {
    std::lock_guard lock(mu_);
    return texts_;
  }
  int calls() const {
    std::lock_guard lock(mu_);
    return calls_;
  }
  bool calledOnMain() const {
    std::lock_guard lock(mu_);
    return onMain_;
  }

private:
  mutable std::mutex mu_;
  QStringList texts_;
  int calls_ = 0;
  bool onMain_ = false;
};

// A session on a device, with one QR output and a recorder on a serial queue.
struct Rig {
  std::shared_ptr<CaptureDevice> device;
  std::shared_ptr<CameraCapture> session = CameraCapture::make();
  std::shared_ptr<CaptureMetadataOutput> output = CaptureMetadataOutput::make();
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<kit::Queue> queue = kit::makeSerialQueue();
  std::vector<kit::Error> errors;

  explicit Rig(std::shared_ptr<CaptureDevice> d) : device(std::move(d)) {
    auto input = CaptureDeviceInput::make(device);
    EXPECT_TRUE(session->canAddInput(input));
    session->addInput(input);
    output->setMetadataObjectsDelegate(recorder, queue);
    session->addOutput(output);
    output->setMetadataObjectTypes({MetadataObject::TypeQRCode});
    session->setRuntimeErrorHandler([this](const kit::Error& e) { errors.push_back(e); });
  }
};

class QrCapture : public qrtest::ClockTest {
protected:
  QString folder() const { return home_.path() + QStringLiteral("/scanner"); }
  // A barrier on the output's queue, twice (a drain that ran may queue one more), then the main
  // queue: everything the session had in hand has reached the delegate and the handlers.
  static void drain(Rig& rig) {
    for (int round = 0; round < 2; ++round) {
      const auto reached = std::make_shared<std::atomic<bool>>(false);
      rig.queue->async([reached] { reached->store(true); });
      ASSERT_TRUE(waitFor([&] { return reached->load(); }));
      idle();
    }
  }
  // Runs the clock on a frame at a time, each tick's round on the source's worker finished before
  // the next tick, so that what a tick hands on does not depend on how fast the worker is.
  static void play(double seconds) {
    constexpr double kStep = 0.1;
    for (double left = seconds; left > 1e-9; left -= kStep) {
      advance(std::min(kStep, left));
      flowtest::settleReplies();
    }
  }
};

constexpr auto kThreadWait = flowtest::kThreadWaitLimit;

// Holds every decode turn of the shared picture budget, so that a decode started meanwhile (the
// picture source's worker in its round) waits inside it until the gate opens: a round the test
// can overtake.
class DecodeGate {
public:
  DecodeGate() {
    for (int i = 0; i < kit::PictureBudget::kDecodesAtOnce; ++i) {
      auto turn = kit::PictureBudget::shared().reserve(1);
      EXPECT_TRUE(turn.has_value());
      if (turn) held_.push_back(std::move(*turn));
    }
  }
  ~DecodeGate() { open(); }
  DecodeGate(const DecodeGate&) = delete;
  DecodeGate& operator=(const DecodeGate&) = delete;
  static bool decodeWaits() {
    return flowtest::waitUntil([] { return kit::PictureBudget::shared().waitingForATurnForTesting() > 0; });
  }
  void open() { held_.clear(); }

private:
  std::vector<kit::PictureBudget::Reservation> held_;
};

TEST_F(QrCapture, FileSourceShowsAPictureHeldUpInTheMiddle) {
  const QString file =
      qrtest::writePicture(folder(), QStringLiteral("a.png"), qrtest::codePicture(QStringLiteral("custom://frame")));
  auto source = ImageFileFrameSource::make(file);
  std::vector<kit::VideoFrame> frames;
  source->startDelivering([&](const kit::VideoFrame& f) { frames.push_back(f); }, nullptr);
  EXPECT_TRUE(frames.empty());  // made on the worker, not in the call
  flowtest::settleReplies();
  ASSERT_EQ(frames.size(), 1u);  // the first frame comes as soon as it is made
  play(1.0);
  EXPECT_EQ(frames.size(), 11u);  // then ten a second
  const QImage& frame = frames.back().image;
  EXPECT_EQ(frame.size(), QSize(720, 1280));
  EXPECT_EQ(frames.back().stillName, QStringLiteral("a.png"));
  EXPECT_EQ(QColor(frame.pixel(10, 10)), QColor(48, 48, 48));
  // The picture (white paper) fills 45 % of the width in the middle.
  EXPECT_EQ(QColor(frame.pixel(360 - 160, 640)), QColor(Qt::white));
  EXPECT_EQ(QColor(frame.pixel(360 - 170, 640)), QColor(48, 48, 48));
  const auto found = kit::CodeReader::read(frame, {MetadataObject::TypeQRCode});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].stringValue, QStringLiteral("custom://frame"));

  source->stopDelivering();
  const size_t count = frames.size();
  play(1.0);
  EXPECT_EQ(frames.size(), count);
  EXPECT_FALSE(source->isDelivering());
}

TEST_F(QrCapture, FolderPicturesTakeTurnsAndNewOnesShowUp) {
  qrtest::writePicture(folder(), QStringLiteral("1.png"), qrtest::codePicture(QStringLiteral("custom://one")));
  qrtest::writePicture(folder(), QStringLiteral("2.jpg"), qrtest::codePicture(QStringLiteral("custom://two")));
  auto source = ImageFileFrameSource::make(folder());
  EXPECT_EQ(source->pictureFiles().size(), 2);
  QStringList shown;
  source->startDelivering(
      [&](const kit::VideoFrame& f) {
        if (shown.isEmpty() || shown.back() != f.stillName) shown << f.stillName;
      },
      nullptr);
  flowtest::settleReplies();
  // A turn's picture shows from the tick after the one that asked for it.
  play(2.15);
  EXPECT_EQ(shown, (QStringList{"1.png", "2.jpg", "1.png"}));
  qrtest::writePicture(folder(), QStringLiteral("3.png"), qrtest::codePicture(QStringLiteral("custom://three")));
  play(2.0);
  EXPECT_TRUE(shown.contains(QStringLiteral("3.png")));
  source->stopDelivering();
}

// Broken files, an empty folder and a missing path are said once per start, by name; the good
// pictures keep coming.
TEST_F(QrCapture, FileSourceReportsBadFilesOncePerStart) {
  qrtest::writePicture(folder(), QStringLiteral("a_good.png"), qrtest::codePicture(QStringLiteral("custom://good")));
  {
    QFile junk(folder() + QStringLiteral("/b_junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
  }
  auto source =
      ImageFileFrameSource::make(folder(), ImageFileFrameSource::Options{kit::Size(360, 640), 0.1, 0.3, 0.45, 4});
  std::vector<kit::Error> errors;
  int frames = 0;
  auto start = [&] {
    source->startDelivering([&](const kit::VideoFrame&) { ++frames; },
                            [&](const kit::Error& e) { errors.push_back(e); });
  };
  start();
  play(3.0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, CaptureDevice::PictureUnreadable);
  EXPECT_TRUE(errors[0].description.contains(QStringLiteral("b_junk.png")));
  EXPECT_GT(frames, 10);
  source->stopDelivering();
  start();
  play(1.0);
  EXPECT_EQ(errors.size(), 2u);
  source->stopDelivering();

  for (const QString& path : {home_.path() + QStringLiteral("/empty"), home_.path() + QStringLiteral("/nowhere.png")}) {
    QDir().mkpath(home_.path() + QStringLiteral("/empty"));
    std::vector<kit::Error> seen;
    auto empty = ImageFileFrameSource::make(path);
    kit::Error error;
    EXPECT_TRUE(empty->openInput(&error));
    empty->startDelivering([](const kit::VideoFrame&) { FAIL() << "no frame expected"; },
                           [&](const kit::Error& e) { seen.push_back(e); });
    play(1.0);
    ASSERT_EQ(seen.size(), 1u) << path.toStdString();
    EXPECT_EQ(seen[0].code, CaptureDevice::NoPictures);
    // What to do, naming the folder or the file where the user finds it: its whole path on a line
    // of its own, written from "~" on under the user's home folder.
    const QString userHome = QDir::homePath();
    const QString shown =
        path.startsWith(userHome + QLatin1Char('/')) ? QStringLiteral("~") + path.mid(userHome.size()) : path;
    EXPECT_TRUE(seen[0].description.endsWith(QStringLiteral("\n") + shown)) << seen[0].description.toStdString();
    empty->stopDelivering();
  }
}

// The worker's round is overtaken: by the turn moving on, or by a stop and a new start. What it
// made then belongs to no frame that shows now.
TEST_F(QrCapture, APictureMadeAfterItsTurnEndedIsNotShown) {
  qrtest::writePicture(folder(), QStringLiteral("1.png"), qrtest::codePicture(QStringLiteral("custom://one")));
  qrtest::writePicture(folder(), QStringLiteral("2.png"), qrtest::codePicture(QStringLiteral("custom://two")));
  auto source = ImageFileFrameSource::make(folder());
  QStringList shown;
  DecodeGate gate;
  source->startDelivering([&](const kit::VideoFrame& f) { shown << f.stillName; }, nullptr);
  ASSERT_TRUE(gate.decodeWaits());  // 1.png is being made
  advance(1.0);                     // 2.png's turn now
  gate.open();
  flowtest::settleReplies();
  EXPECT_TRUE(shown.isEmpty()) << shown.join(u' ').toStdString();
  play(0.3);
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_EQ(shown.first(), QStringLiteral("2.png"));
  EXPECT_FALSE(shown.contains(QStringLiteral("1.png"))) << shown.join(u' ').toStdString();
  source->stopDelivering();
}

TEST_F(QrCapture, APictureMadeForAnEarlierStartIsNotShownInTheNext) {
  qrtest::writePicture(folder(), QStringLiteral("1.png"), qrtest::codePicture(QStringLiteral("custom://one")));
  qrtest::writePicture(folder(), QStringLiteral("2.png"), qrtest::codePicture(QStringLiteral("custom://two")));
  auto source = ImageFileFrameSource::make(folder());
  QStringList first;
  QStringList second;
  DecodeGate gate;
  source->startDelivering([&](const kit::VideoFrame& f) { first << f.stillName; }, nullptr);
  ASSERT_TRUE(gate.decodeWaits());  // the first start's round makes 1.png
  source->stopDelivering();
  ASSERT_TRUE(QFile::remove(folder() + QStringLiteral("/1.png")));
  source->startDelivering([&](const kit::VideoFrame& f) { second << f.stillName; }, nullptr);
  gate.open();
  flowtest::settleReplies();
  play(0.5);
  EXPECT_TRUE(first.isEmpty()) << first.join(u' ').toStdString();
  ASSERT_FALSE(second.isEmpty());
  EXPECT_FALSE(second.contains(QStringLiteral("1.png"))) << second.join(u' ').toStdString();
  source->stopDelivering();
}

// Large photos are decoded no larger than the frame shows them, few are kept while they take
// turns, and none once the source stops; the code still reads in the frame.
TEST_F(QrCapture, LargePhotosAreKeptAtTheSizeTheFrameNeeds) {
  const QString big = qrtest::writePicture(home_.path(), QStringLiteral("big.png"),
                                           qrtest::codePicture(QStringLiteral("custom://big"), 3000));
  ASSERT_TRUE(QDir().mkpath(folder()));
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(QFile::copy(big, folder() + QStringLiteral("/%1.png").arg(i)));
  }
  auto source =
      ImageFileFrameSource::make(folder(), ImageFileFrameSource::Options{kit::Size(720, 1280), 0.1, 0.1, 0.45, 4});
  const QSize limit = source->pictureSizeLimit(1);
  EXPECT_EQ(limit, QSize(324, 324));  // 45 % of 720
  EXPECT_EQ(source->pictureSizeLimit(4), QSize(1296, 1296));
  const qint64 onePicture = qint64(limit.width()) * limit.height() * 4;
  kit::PictureBudget& budget = kit::PictureBudget::shared();
  const qint64 before = budget.usedBytes();
  std::vector<kit::VideoFrame> frames;
  source->startDelivering([&](const kit::VideoFrame& f) { frames.push_back(f); }, nullptr);
  flowtest::settleReplies();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_LE(budget.usedBytes() - before, onePicture);
  const auto found = kit::CodeReader::read(frames.back().image, {MetadataObject::TypeQRCode});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].stringValue, QStringLiteral("custom://big"));

  qint64 most = 0;
  for (int tick = 0; tick < 8; ++tick) {
    play(0.1);
    most = std::max(most, budget.usedBytes() - before);
  }
  QSet<QString> names;
  for (const auto& f : frames) names.insert(f.stillName);
  EXPECT_GE(names.size(), 6);
  EXPECT_LT(most, 6 * onePicture);  // not every one of the folder
  source->stopDelivering();
  flowtest::settleReplies();
  // Other holders may have let pictures go meanwhile; the source's are gone.
  EXPECT_LE(budget.usedBytes(), before);
}

TEST_F(QrCapture, ZoomNeedsTheLockAndStaysWithinTheFormat) {
  auto source = ImageFileFrameSource::make(folder());
  flowtest::LogCapture log;
  source->setVideoZoomFactor(3);
  EXPECT_EQ(source->videoZoomFactor(), 1.0);
  EXPECT_TRUE(log.contains(QStringLiteral("without the configuration lock")));
  ASSERT_TRUE(source->lockForConfiguration());
  struct Case {
    double asked, got;
  };
  for (const Case c : {Case{2.5, 2.5}, Case{10, 4}, Case{0.2, 1}, Case{-3, 1}, Case{std::nan(""), 1}}) {
    source->setVideoZoomFactor(c.asked);
    EXPECT_EQ(source->videoZoomFactor(), c.got) << c.asked;
  }
  source->unlockForConfiguration();
  EXPECT_FALSE(source->isLockedForConfiguration());

  // Zoom makes the held-up picture larger in the frame.
  const QImage picture = qrtest::codePicture(QStringLiteral("custom://zoom"));
  const QImage near = source->composeFrame(picture);
  ASSERT_TRUE(source->lockForConfiguration());
  source->setVideoZoomFactor(2);
  const QImage nearer = source->composeFrame(picture);
  EXPECT_EQ(QColor(near.pixel(360 - 200, 640)), QColor(48, 48, 48));
  EXPECT_NE(QColor(nearer.pixel(360 - 200, 640)), QColor(48, 48, 48));
}

TEST_F(QrCapture, SessionReadsCodesOnTheOutputsQueue) {
  const QString file = qrtest::writePicture(folder(), QStringLiteral("code.png"),
                                            qrtest::codePicture(QStringLiteral("custom://session")));
  Rig rig(ImageFileFrameSource::make(file));
  EXPECT_EQ(rig.output->availableMetadataObjectTypes(), kit::CodeReader::availableTypes());
  auto preview = kit::CaptureVideoPreviewLayer::make(rig.session);
  rig.session->startRunning();
  EXPECT_TRUE(rig.session->isRunning());
  idle();
  ASSERT_TRUE(waitFor([&] { return rig.recorder->calls() > 0; }));
  EXPECT_EQ(rig.recorder->texts().first(), QStringLiteral("custom://session"));
  EXPECT_FALSE(rig.recorder->calledOnMain());
  idle();
  // The preview shows the newest frame.
  EXPECT_FALSE(preview->contents().isNull());
  EXPECT_EQ(preview->contents().pixelWidth(), 720);
  EXPECT_EQ(rig.session->latestFrame().size(), QSize(720, 1280));
  rig.session->stopRunning();
  EXPECT_TRUE(rig.errors.empty());
}

// After stopRunning no delegate call begins, even for frames read or queued before it.
TEST_F(QrCapture, StoppedRunsDeliverNothing) {
  auto device = std::make_shared<qrtest::HandDevice>();
  Rig rig(device);
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::atomic<int> entered{0};
  // The first call holds the queue so that more frames pile up behind it.
  rig.recorder->onCode = [&entered, released](const QString&) {
    if (entered.fetch_add(1) == 0) released.wait_for(kThreadWait);
  };
  rig.session->startRunning();
  ASSERT_TRUE(device->push(qrtest::cameraFrame(QStringLiteral("custom://first"))));
  ASSERT_TRUE(waitFor([&] { return entered.load() == 1; }));
  for (int i = 0; i < 5; ++i) device->push(qrtest::cameraFrame(QStringLiteral("custom://late")));
  rig.session->stopRunning();
  EXPECT_FALSE(device->push(qrtest::cameraFrame(QStringLiteral("custom://after"))));
  release.set_value();
  // Let the queue drain: what was waiting belongs to the stopped run.
  drain(rig);
  EXPECT_EQ(rig.recorder->texts(), QStringList{QStringLiteral("custom://first")});
  EXPECT_LE(rig.output->framesRead(), 2u);  // the late frames replaced each other
}

// The delegate waits for the main thread (as the scanner's result handler does) while the main
// thread stops the session: both finish.
TEST_F(QrCapture, StoppingWhileTheDelegateWaitsForTheMainThreadDoesNotDeadlock) {
  auto device = std::make_shared<qrtest::HandDevice>();
  Rig rig(device);
  std::promise<void> inside;
  std::future<void> insideReached = inside.get_future();
  std::atomic<bool> insideOnce{false};
  std::atomic<bool> finished{false};
  bool mainWorkRan = false;
  rig.recorder->onCode = [&](const QString&) {
    if (!insideOnce.exchange(true)) inside.set_value();
    kit::mainQueue().sync([&] { mainWorkRan = true; });
    finished.store(true);
  };
  rig.session->startRunning();
  ASSERT_TRUE(device->push(qrtest::cameraFrame(QStringLiteral("custom://sync"))));
  // Wait on the main thread without serving the main queue, so the delegate is stuck in sync.
  ASSERT_EQ(insideReached.wait_for(kThreadWait), std::future_status::ready);
  rig.session->stopRunning();  // must return at once
  EXPECT_FALSE(rig.session->isRunning());
  ASSERT_TRUE(waitFor([&] { return finished.load(); }));
  EXPECT_TRUE(mainWorkRan);
}

TEST_F(QrCapture, StillPicturesWithoutACodeAreReportedOncePerRun) {
  auto device = std::make_shared<qrtest::HandDevice>();
  Rig rig(device);
  rig.session->startRunning();
  for (int i = 0; i < 3; ++i) device->push(qrtest::landscapePicture(), QStringLiteral("hills.png"));
  ASSERT_TRUE(waitFor([&] { return !rig.errors.empty(); }));
  drain(rig);
  ASSERT_EQ(rig.errors.size(), 1u);
  EXPECT_EQ(rig.errors[0].code, kit::CodeReader::NoCodeFound);
  EXPECT_TRUE(rig.errors[0].description.contains(QStringLiteral("hills.png")));
  // A live camera's empty frames are normal, not a failure.
  device->push(qrtest::landscapePicture());
  // A device failure reaches the handler too.
  device->fail(kit::Error(CaptureDevice::ErrorDomain, CaptureDevice::Unavailable, QStringLiteral("unplugged")));
  drain(rig);
  ASSERT_EQ(rig.errors.size(), 2u);
  EXPECT_EQ(rig.errors[1].description, QStringLiteral("unplugged"));
  rig.session->stopRunning();
  rig.session->startRunning();
  device->push(qrtest::landscapePicture(), QStringLiteral("hills.png"));
  ASSERT_TRUE(waitFor([&] { return rig.errors.size() >= 3; }));
  EXPECT_EQ(rig.errors.size(), 3u);
}

TEST_F(QrCapture, PreviewConvertsBetweenLayerAndFrame) {
  auto device = std::make_shared<qrtest::HandDevice>();
  Rig rig(device);
  auto preview = kit::CaptureVideoPreviewLayer::make(rig.session);
  preview->setFrame(kit::Rect(0, 0, 375, 667));
  // Before any frame the device's 720 x 1280 is placed aspect-fit: 375 x 666.67, centred.
  const double shownHeight = 1280 * 375.0 / 720;
  const double top = (667 - shownHeight) / 2;
  const kit::Rect square(77.5, 223.5, 220, 220);
  const kit::Rect roi = preview->metadataOutputRectOfInterestForRect(square);
  EXPECT_NEAR(roi.x(), 77.5 / 375, 1e-9);
  EXPECT_NEAR(roi.y(), (223.5 - top) / shownHeight, 1e-9);
  EXPECT_NEAR(roi.width(), 220 / 375.0, 1e-9);
  EXPECT_NEAR(roi.height(), 220 / shownHeight, 1e-9);
  const kit::Rect back = preview->rectForMetadataOutputRectOfInterest(roi);
  EXPECT_NEAR(back.x(), square.x(), 1e-9);
  EXPECT_NEAR(back.y(), square.y(), 1e-9);
  // A landscape camera frame is letterboxed: the same square covers more of its height.
  rig.session->startRunning();
  QImage landscape(640, 480, QImage::Format_RGB32);
  landscape.fill(Qt::gray);
  device->push(landscape);
  idle();
  const kit::Rect wide = preview->metadataOutputRectOfInterestForRect(square);
  EXPECT_GT(wide.height(), roi.height());
  // Parts outside the frame are cut off.
  const kit::Rect cut = preview->metadataOutputRectOfInterestForRect(kit::Rect(-100, -100, 200, 1000));
  EXPECT_EQ(cut.x(), 0);
  EXPECT_EQ(cut.y(), 0);
  rig.session->stopRunning();
}

TEST_F(QrCapture, OutputsRectOfInterestAndTypes) {
  auto output = CaptureMetadataOutput::make();
  EXPECT_TRUE(output->availableMetadataObjectTypes().isEmpty());
  flowtest::LogCapture log;
  output->setMetadataObjectTypes({MetadataObject::TypeQRCode});
  EXPECT_TRUE(output->metadataObjectTypes().isEmpty());
  EXPECT_TRUE(log.contains(QStringLiteral("not available")));
  EXPECT_EQ(output->rectOfInterest(), kit::Rect(0, 0, 1, 1));
  output->setRectOfInterest(kit::Rect(0.5, -0.5, 1, 1));
  EXPECT_EQ(output->rectOfInterest(), kit::Rect(0.5, 0, 0.5, 0.5));
  output->setRectOfInterest(kit::Rect(0, 0, std::nan(""), 1));
  EXPECT_EQ(output->rectOfInterest(), kit::Rect(0, 0, 1, 1));

  auto session = CameraCapture::make();
  session->addOutput(output);
  EXPECT_FALSE(session->canAddOutput(output));
  output->setMetadataObjectTypes({MetadataObject::TypeQRCode, QStringLiteral("no.such"), MetadataObject::TypeQRCode});
  EXPECT_EQ(output->metadataObjectTypes(), QStringList{MetadataObject::TypeQRCode});
  auto device = std::make_shared<qrtest::HandDevice>();
  auto input = CaptureDeviceInput::make(device);
  session->addInput(input);
  EXPECT_FALSE(session->canAddInput(CaptureDeviceInput::make(std::make_shared<qrtest::HandDevice>())));
  EXPECT_FALSE(session->canAddInput(nullptr));
}

TEST_F(QrCapture, InputsAndTheDefaultDevice) {
  auto refusing = std::make_shared<qrtest::HandDevice>();
  refusing->inputFails = true;
  kit::Error error;
  EXPECT_EQ(CaptureDeviceInput::make(refusing, &error), nullptr);
  EXPECT_EQ(error.code, CaptureDevice::NotAuthorized);
  EXPECT_EQ(CaptureDeviceInput::make(nullptr, &error), nullptr);
  EXPECT_EQ(error.code, CaptureDevice::Unavailable);

  // Without a camera the default device shows pictures: from the variable, else the home's folder.
  if (!kit::MediaLibrary::hasCamera()) {
    const QByteArray previous = qgetenv("FLOWAPP_SCANNER_IMAGES");
    qputenv("FLOWAPP_SCANNER_IMAGES", "/some/where.png");
    auto chosen = std::dynamic_pointer_cast<ImageFileFrameSource>(CaptureDevice::defaultVideoDevice());
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->path(), QStringLiteral("/some/where.png"));
    qunsetenv("FLOWAPP_SCANNER_IMAGES");
    chosen = std::dynamic_pointer_cast<ImageFileFrameSource>(CaptureDevice::defaultVideoDevice());
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->path(), home_.path() + QStringLiteral("/scanner"));
    if (!previous.isEmpty()) qputenv("FLOWAPP_SCANNER_IMAGES", previous);
  }
  auto mine = std::make_shared<qrtest::HandDevice>();
  CaptureDevice::setDefaultVideoDeviceProviderForTesting([mine] { return mine; });
  EXPECT_EQ(CaptureDevice::defaultVideoDevice(), mine);
  CaptureDevice::setDefaultVideoDeviceProviderForTesting([] { return nullptr; });
  EXPECT_EQ(CaptureDevice::defaultVideoDevice(), nullptr);
}

}  // namespace
