#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace kit {

// What Qt's decoder of a format allocates for the first picture of a file, so that a decode is
// counted before it runs. The reader's reported size says less than the decoder allocates for
// some files (measured with Qt 6.4): a GIF is decoded into its whole logical screen, while its
// reader reports the first frame's size when the screen is ten times larger; an icon decodes an
// embedded PNG whole, while its reader reports the directory entry's size; a JPEG that is not
// decoded scan by scan (progressive) keeps every coefficient of the picture while it reads, even
// when it is read at an eighth of its size. Those come from the file's own header here.
struct DecoderFootprint {
  // The picture the decoder makes, before any scaling of ours.
  QSize pixels;
  // Its format; Invalid when not known (counted at 32 bits).
  QImage::Format format = QImage::Format_Invalid;
  // What the decoder holds beside that picture while it reads.
  qint64 workingBytes = 0;

  // For the data of a picture whose reader (by its name, lower case: "gif", "jpeg", "ico", ...) reported
  // `reported` pixels in `reportedFormat`. Nothing when the header shows no picture to make (the
  // decoder would fail): a GIF with no frame before its end, a screen of no size.
  [[nodiscard]] static std::optional<DecoderFootprint> of(const QByteArray& format, const QByteArray& data,
                                                          QSize reported, QImage::Format reportedFormat);
};

}  // namespace kit
