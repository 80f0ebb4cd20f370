// System sounds: the scanner's "code read" chime and the vibration. Playing never fails; on a
// machine without audio the sound is logged and its completion comes after its length.
#include <QFile>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/services/SystemSound.h"
#include "tests/earn/qr_support.h"

namespace {

using kit::SystemSound;

// A PCM WAV file of the given length (mono, 16 bit, 8 kHz).
QByteArray wav(double seconds, quint16 format = 1, int bits = 16) {
  const quint32 rate = 8000;
  const quint32 data = quint32(seconds * rate) * (bits / 8);
  QByteArray bytes;
  auto u32 = [&](quint32 v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](quint16 v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
  bytes.append("RIFF");
  u32(36 + data);
  bytes.append("WAVE");
  bytes.append("LIST");  // an extra chunk first, as some tools write
  u32(3);
  bytes.append("abc");
  bytes.append('\0');  // padding to an even length
  bytes.append("fmt ");
  u32(16);
  u16(format);
  u16(1);
  u32(rate);
  u32(rate * (bits / 8));
  u16(bits / 8);
  u16(quint16(bits));
  bytes.append("data");
  u32(data);
  bytes.append(QByteArray(int(data), '\0'));
  return bytes;
}

QString writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

class QrSound : public qrtest::ClockTest {};

TEST_F(QrSound, TheBundledChimeIsAShortPcmWav) {
  const QString path = kit::Bundle::pathForResource(QStringLiteral("qrcode_checked"), QStringLiteral("wav"));
  ASSERT_FALSE(path.isEmpty());
  kit::Error error;
  auto sound = SystemSound::create(path, &error);
  ASSERT_NE(sound, nullptr) << error.description.toStdString();
  EXPECT_GT(sound->duration(), 0.1);
  EXPECT_LT(sound->duration(), 0.5);
}

TEST_F(QrSound, CreateRefusesWhatIsNoPcmWav) {
  struct Case {
    QString name;
    QByteArray bytes;
    long code;
  };
  const Case cases[] = {
      {QStringLiteral("text.wav"), QByteArray("hello"), SystemSound::NotPcmWav},
      {QStringLiteral("float.wav"), wav(0.2, 3, 32), SystemSound::NotPcmWav},
      {QStringLiteral("odd.wav"), wav(0.2, 1, 12), SystemSound::NotPcmWav},
      {QStringLiteral("headless.wav"), wav(0.2).left(40), SystemSound::NotPcmWav},
      {QStringLiteral("empty.wav"), QByteArray(), SystemSound::NotPcmWav},
  };
  for (const Case& c : cases) {
    kit::Error error;
    EXPECT_EQ(SystemSound::create(writeFile(home_.path() + "/" + c.name, c.bytes), &error), nullptr)
        << c.name.toStdString();
    EXPECT_EQ(error.code, c.code) << c.name.toStdString();
  }
  kit::Error error;
  EXPECT_EQ(SystemSound::create(home_.path() + QStringLiteral("/missing.wav"), &error), nullptr);
  EXPECT_EQ(error.code, SystemSound::FileUnreadable);
  EXPECT_EQ(SystemSound::create(QString(), &error), nullptr);

  auto fine = SystemSound::create(writeFile(home_.path() + QStringLiteral("/fine.wav"), wav(0.25)), &error);
  ASSERT_NE(fine, nullptr);
  EXPECT_DOUBLE_EQ(fine->duration(), 0.25);
}

TEST_F(QrSound, SilentPlayCompletesAfterTheSoundsLength) {
  flowtest::LogCapture log;
  auto sound = SystemSound::create(writeFile(home_.path() + QStringLiteral("/beep.wav"), wav(0.5)));
  ASSERT_NE(sound, nullptr);
  bool done = false;
  // From a worker thread, as the scanner plays it.
  kit::globalQueue().async([sound, &done] { sound->playAlert([&done] { done = true; }); });
  ASSERT_TRUE(waitFor([] { return SystemSound::alertsPlayed() == 1; }));
  EXPECT_FALSE(done);
  advance(0.45);
  EXPECT_FALSE(done);
  advance(0.1);
  EXPECT_TRUE(done);
  EXPECT_TRUE(log.contains(QStringLiteral("beep.wav")));
}

TEST_F(QrSound, DisposedSoundsPlayNothing) {
  auto sound = SystemSound::create(writeFile(home_.path() + QStringLiteral("/gone.wav"), wav(0.3)));
  ASSERT_NE(sound, nullptr);
  sound->dispose();
  EXPECT_TRUE(sound->isDisposed());
  bool done = false;
  sound->playAlert([&done] { done = true; });
  idle();
  EXPECT_TRUE(done);
  EXPECT_EQ(SystemSound::alertsPlayed(), 0);
}

TEST_F(QrSound, VibrationIsCountedAndLogged) {
  flowtest::LogCapture log;
  SystemSound::vibrate();
  SystemSound::vibrate();
  EXPECT_EQ(SystemSound::vibrations(), 2);
  EXPECT_TRUE(log.contains(QStringLiteral("vibrate")));
  EXPECT_FALSE(SystemSound::isAudible());
}

// A scanner's hit signal (the vibration, then the chime on the main queue) may still be on its way
// on a worker when its test ends. It ends with that test: the sounds the next test counts are its
// own.
TEST(QrSoundCounts, ASignalStillOnItsWayAtATestsEndIsNotCountedInTheNext) {
  struct Fixture : qrtest::ClockTest {
    void TestBody() override {}
    using ClockTest::SetUp;
    using ClockTest::TearDown;
  };
  const QString chime = kit::Bundle::pathForResource(QStringLiteral("qrcode_checked"), QStringLiteral("wav"));
  auto released = std::make_shared<std::atomic<bool>>(false);
  auto signalled = std::make_shared<std::atomic<bool>>(false);
  {
    Fixture first;
    first.SetUp();
    // The worker gets on once the main queue has served it, as the scanner's result handling does.
    kit::globalQueue().async([released, signalled, chime] {
      while (!released->load()) std::this_thread::yield();
      SystemSound::vibrate();
      if (auto sound = SystemSound::create(chime)) sound->playAlert();
      signalled->store(true);
    });
    kit::mainQueue().async([released] { released->store(true); });
    first.TearDown();
  }
  Fixture second;
  second.SetUp();
  released->store(true);
  ASSERT_TRUE(flowtest::waitUntil([&] { return signalled->load(); }, "the worker's signal"));
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(SystemSound::vibrations(), 0);
  EXPECT_EQ(SystemSound::alertsPlayed(), 0);
  second.TearDown();
}

}  // namespace
