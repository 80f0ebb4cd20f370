#pragma once

// Shared pieces of the scanner tests: the virtual clock, code pictures, a device the test feeds
// by hand, and the default-device switch.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <source_location>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/services/CaptureDevice.h"
#include "platform/services/QRCodeGenerator.h"
#include "platform/services/SystemSound.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Settle.h"
#include "tests/support/TestHome.h"
#include "tests/support/VirtualClockTest.h"
#include "tests/support/Wait.h"

namespace qrtest {

// Time moves only when the test moves it, sounds are never played for real, and nothing one
// test scheduled or installed reaches the next.
class ClockTest : public flowtest::VirtualClockTest {
protected:
  void SetUp() override {
    VirtualClockTest::SetUp();
    kit::SystemSound::setAudioOutputEnabledForTesting(false);
    kit::SystemSound::resetCounters();
  }
  void TearDown() override {
    kit::CaptureDevice::setDefaultVideoDeviceProviderForTesting(nullptr);
    // What the test set going on the workers (a frame being read, a hit's vibration and chime on
    // their way) ends here, the main queue served meanwhile, so that none of it is counted in the
    // next test, whether this test failed or not.
    {
      const flowtest::CleanupWaits cleanup;
      flowtest::settleReplies();
    }
    VirtualClockTest::TearDown();
  }
  // Runs main-queue work until the condition holds (worker threads report through it), however
  // long that takes.
  static bool waitFor(const std::function<bool()>& done, std::source_location where = std::source_location::current()) {
    return flowtest::waitUntil(done, where);
  }

  flowtest::TestHome home_;
};

// A QR code on white paper: `side` pixels square, the code in the middle with a quiet zone.
inline QImage codePicture(const QString& text, int side = 360) {
  const QImage modules = kit::QRCodeGenerator::modules(text.toUtf8());
  QImage picture(side, side, QImage::Format_RGB32);
  picture.fill(Qt::white);
  if (modules.isNull()) return picture;
  const int module = std::max(1, int(side * 0.8) / modules.width());
  const int drawn = module * modules.width();
  QPainter painter(&picture);
  painter.drawImage(QRect((side - drawn) / 2, (side - drawn) / 2, drawn, drawn), modules);
  return picture;
}

// A picture with no code in it: sky, hills and a sun.
inline QImage landscapePicture(int side = 360) {
  QImage picture(side, side, QImage::Format_RGB32);
  picture.fill(QColor(0x9F, 0xD8, 0xF7));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xF8, 0x98, 0x00));
  painter.drawEllipse(QPointF(side * 0.72, side * 0.28), side * 0.1, side * 0.1);
  painter.setBrush(QColor(0x4C, 0xAF, 0x50));
  painter.drawEllipse(QPointF(side * 0.25, side * 1.05), side * 0.6, side * 0.45);
  painter.setBrush(QColor(0x38, 0x8E, 0x3C));
  painter.drawEllipse(QPointF(side * 0.85, side * 1.1), side * 0.55, side * 0.45);
  return picture;
}

inline QString writePicture(const QString& folder, const QString& name, const QImage& picture) {
  QDir().mkpath(folder);
  const QString path = QDir(folder).filePath(name);
  EXPECT_TRUE(picture.save(path)) << path.toStdString();
  return path;
}

// A capture device the test drives: frames are pushed by hand (from any thread), and input,
// locking and zoom limits are set up front.
class HandDevice : public kit::CaptureDevice {
public:
  bool inputFails = false;
  bool lockRefused = false;
  double maxZoom = 4.0;
  kit::Size dimensions = kit::Size(720, 1280);

  [[nodiscard]] QString localizedName() const override { return QStringLiteral("hand device"); }
  [[nodiscard]] kit::Size activeFormatDimensions() const override { return dimensions; }
  [[nodiscard]] double maxVideoZoomFactor() const override { return maxZoom; }
  [[nodiscard]] bool isFocusModeSupported(FocusMode mode) const override {
    return mode == FocusMode::ContinuousAutoFocus;
  }
  bool openInput(kit::Error* error) override {
    if (inputFails && error) *error = kit::Error(ErrorDomain, NotAuthorized, QStringLiteral("not allowed"));
    return !inputFails;
  }
  void startDelivering(FrameSink frames, ErrorSink errors) override {
    std::lock_guard lock(mu_);
    frames_ = std::move(frames);
    errors_ = std::move(errors);
    starts_.fetch_add(1);
  }
  void stopDelivering() override {
    std::lock_guard lock(mu_);
    frames_ = nullptr;
    errors_ = nullptr;
  }
  [[nodiscard]] bool isDelivering() const override {
    std::lock_guard lock(mu_);
    return bool(frames_);
  }
  // Hands a frame to the session; false while the device is not running.
  bool push(const QImage& image, const QString& stillName = QString()) {
    FrameSink sink;
    {
      std::lock_guard lock(mu_);
      sink = frames_;
    }
    if (!sink) return false;
    sink(kit::VideoFrame{image, stillName});
    return true;
  }
  void fail(const kit::Error& error) {
    ErrorSink sink;
    {
      std::lock_guard lock(mu_);
      sink = errors_;
    }
    if (sink) sink(error);
  }
  [[nodiscard]] int starts() const { return starts_.load(); }

protected:
  bool canLockForConfiguration(kit::Error* error) override { return !lockRefused; }

private:
  mutable std::mutex mu_;
  FrameSink frames_;
  ErrorSink errors_;
  std::atomic<int> starts_{0};
};

// A frame as a phone camera would see a code held up in the middle of the screen.
inline QImage cameraFrame(const QString& text, kit::Size size = kit::Size(720, 1280)) {
  QImage frame(int(size.width), int(size.height), QImage::Format_RGB32);
  frame.fill(QColor(48, 48, 48));
  const QImage code = codePicture(text, int(size.width * 0.45));
  QPainter painter(&frame);
  painter.drawImage(QPoint((frame.width() - code.width()) / 2, (frame.height() - code.height()) / 2), code);
  return frame;
}

}  // namespace qrtest
