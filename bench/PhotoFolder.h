#pragma once

// Camera-like photos for the benchmarks that show a folder of the user's pictures.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/graphics/PictureBudget.h"
#include "tests/support/OrientationMark.h"

namespace benchphotos {

inline constexpr int kDistinctPhotos = 10;

// A camera-like photo: a sky and a ground of colour gradients with sensor noise, which is what
// makes a 12-megapixel JPEG weigh its 3 MB and more.
inline QByteArray photo(int which) {
  QImage pixels(4000, 3000, QImage::Format_RGB32);
  quint32 random = 2654435761u * quint32(which + 1);
  for (int y = 0; y < pixels.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(pixels.scanLine(y));
    const bool sky = y < 1400 + which * 40;
    for (int x = 0; x < pixels.width(); ++x) {
      random = random * 1664525u + 1013904223u;
      const int noise = int((random >> 27) * 5 / 8) - 10;
      const int r = sky ? 90 + y / 30 : 70 + x / 60 + which * 8;
      const int g = sky ? 140 + y / 40 : 110 + y / 50;
      const int b = sky ? 220 - y / 25 : 40 + x / 100;
      row[x] = qRgb(std::clamp(r + noise, 0, 255), std::clamp(g + noise, 0, 255), std::clamp(b + noise, 0, 255));
    }
  }
  QPainter painter(&pixels);
  painter.setBrush(QColor(240, 200, 60));
  painter.drawEllipse(QPoint(600 + which * 250, 700), 260, 260);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  pixels.save(&buffer, "JPEG", 92);
  return which % 5 == 4 ? flowtest::withQuarterTurnMark(bytes) : bytes;
}

// The folder: a few distinct photos, each under many names (links to one file, so that the run
// does not write gigabytes; each is read and decoded as a file of its own).
inline bool makeFolder(const QString& folder, int count, qint64* photoBytes) {
  if (!QDir().mkpath(folder)) return false;
  QStringList distinct;
  for (int i = 0; i < kDistinctPhotos; ++i) {
    const QString path = QDir(folder).filePath(QStringLiteral(".source-%1.jpeg.bin").arg(i));
    QFile file(path);
    const QByteArray bytes = photo(i);
    *photoBytes = bytes.size();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
    distinct << path;
  }
  for (int i = 0; i < count; ++i) {
    const QString name = QDir(folder).filePath(QStringLiteral("IMG_%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0')));
    if (::link(QFile::encodeName(distinct[i % kDistinctPhotos]).constData(), QFile::encodeName(name).constData()) !=
        0) {
      return false;
    }
  }
  return true;
}

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double peakRssMib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// What a run over the folder held: the photos, the process's peak and the picture budget's peak
// (the larger of the run's and what it started from).
inline void countMemory(benchmark::State& state, int count, qint64 photoBytes, qint64 budgetBefore) {
  state.counters["photos"] = count;
  state.counters["photo_mib"] = double(photoBytes) / (1024.0 * 1024.0);
  state.counters["peak_rss_mib"] = peakRssMib();
  state.counters["budget_peak_mib"] =
      double(std::max(budgetBefore, kit::PictureBudget::shared().peakBytes())) / (1024.0 * 1024.0);
}

}  // namespace benchphotos
