#pragma once

// Photos as a camera held sideways writes them, for the tests and benchmarks of pictures that stand
// upright.

#include <QByteArray>

#include <initializer_list>

namespace flowtest {

// The JPEG with an orientation mark (EXIF) put in after its start marker, saying the camera was
// turned a quarter clockwise: a viewer turns the picture a quarter clockwise to show it upright.
inline QByteArray withQuarterTurnMark(QByteArray jpeg) {
  QByteArray entry;
  const auto u16 = [&entry](int v) {
    entry.append(char(v & 0xFF));
    entry.append(char(v >> 8));
  };
  // One entry: the orientation (0x0112), a short, one value, 6; then no further directory.
  for (const int v : {1, 0x0112, 3, 1, 0, 6, 0, 0, 0}) u16(v);
  const QByteArray payload = QByteArray("Exif\0\0II*\0\x08\0\0\0", 14) + entry;
  QByteArray segment("\xFF\xE1", 2);
  segment.append(char((payload.size() + 2) >> 8));
  segment.append(char((payload.size() + 2) & 0xFF));
  jpeg.insert(2, segment + payload);
  return jpeg;
}

}  // namespace flowtest
